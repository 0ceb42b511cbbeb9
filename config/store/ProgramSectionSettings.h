#pragma once
// The program's own settings, section "Program", each with its default; the catalogue rows stand
// beside the struct (ProgramSectionSettings.cpp). The source and temporary folders' defaults
// depend on the installation, so their rows read them.
#include <QList>
#include <QString>

struct TSettingDescriptor;

struct TProgramSectionSettings {
  QString Sourcepath;
  bool WindowStateMaximized = true;
  QString TempDir;             // absolute, with trailing "/"
  QString TempDirWithUsername; // as stored (may hold "%USERNAME%")

  // The folder source files are chosen from: Sourcepath, else the user's documents folder.
  QString SourceFolder() const;
};

// The catalogue rows of the section, in the order of the read.
QList<TSettingDescriptor> ProgramSectionSettingRows();
