#pragma once
// The program's options, section "Options", each with its default; the catalogue rows stand
// beside the struct (OptionSettings.cpp) and take their defaults from it.
#include <QList>
#include <QString>

struct TSettingDescriptor;

struct TOptionSettings {
  bool BAKDateienAnlegen = true;
  bool DateienLaden = true;
  bool AcceptDefaultname = false;
  bool CheckAge = true;
  QString FileFilter;
  int Schriftgroesse = 9;
  int MaxFileHistory = 10;
  QString Languagefile;             // the language file in use (may not exist; empty: German)
  bool LanguagefileChanged = false; // not stored
};

// The catalogue rows of the section, in the order of the read.
QList<TSettingDescriptor> OptionSettingRows();
