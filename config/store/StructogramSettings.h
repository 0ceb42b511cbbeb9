#pragma once
// The structograms' settings as stored: the words (their section follows the language file) and
// section "Structogram", each with its default; the catalogue rows stand beside the struct
// (StructogramSettings.cpp) and take their defaults from it. The words' defaults are the
// language's texts.
#include <QList>
#include <QString>

struct TSettingDescriptor;

struct TStoredStructogramSettings {
  QString Algorithm, Input, Output, While, Repeat, for_, Yes, No, Other;
  int GeneratePascalAsProgram = 1; // 0 a procedure, 1 a console program
  static constexpr const char *DefaultDatatype = "double";
  QString StructoDatatype = QString::fromUtf8(DefaultDatatype);
  bool SwitchWithCaseLine = false;
  int CaseCount = 4;
  int StructogramShadowWidth = 3;
  int StructogramShadowIntensity = 8;
};

// The catalogue rows of the area, in the order of the read.
QList<TSettingDescriptor> StructogramSettingRows();

// The Pascal type of a stored data type: older settings offered C's "int" and "float", which
// no Pascal compiler knows; they read as integer and real.
QString PascalDatatype(const QString &stored);

// A word of the installed settings as the structograms use it: the stored one, or the built-in
// German one while it is empty (settings never read, or an empty word stored).
QString StructogramWord(QString TStoredStructogramSettings::*word);
