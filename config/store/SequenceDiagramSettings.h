#pragma once
// The sequence diagrams' settings as stored, in the section whose name follows the language
// file, each with its default; the catalogue rows stand beside the struct
// (SequenceDiagramSettings.cpp) and take their defaults from it. The words' defaults are the
// language's texts.
#include "platform/Colors.h"

#include <QList>
#include <QString>

struct TSettingDescriptor;

struct TSequenceDiagramSettings {
  QString SDObject, SDNew, SDClose;
  TColor SDFillingcolor = 65535;
  bool SDNoFilling = false;
  bool SDShowMainCall = false;
  bool SDShowParameter = true;
  bool SDShowReturn = true;
};

// The catalogue rows of the area, in the order of the read.
QList<TSettingDescriptor> SequenceDiagramSettingRows();

// A word of the installed settings as the sequence diagrams use it: the stored one, or the
// built-in German one while it is empty (settings never read, or an empty word stored).
QString SequenceDiagramWord(QString TSequenceDiagramSettings::*word);
