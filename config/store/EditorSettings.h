#pragma once
// The source editor's settings, section "Editor", each with its default; the catalogue rows that
// read and write them stand beside the struct (EditorSettings.cpp) and take their defaults from it.
#include <QList>
#include <QString>

struct TSettingDescriptor;

struct TEditorSettings {
  int TabWidth = 2;
  int Indent = 2;
  bool AutomaticIndent = true;
  bool CursorBehindLine = true;
  bool IndentHelp = true;
  bool ShowBracketPair = true;
  bool CommentClosingBrackets = true;
  bool StructureColoring = true;
  bool StructureColoringPlane = false;
  int StructureColorIntensity = 5;
  bool GUICodeFolding = true;
  bool EightyColumnLine = true;
  bool IndentSourcecode = true;
  bool LineNumbering = true;
  QString KeyboardFile;    // none
  int DefaultEncoding = 1; // 0 ANSI, 1 UTF-8, 2 UTF-16: new files are UTF-8 here

  // The encoding of new files as the editor names it: "ANSI", "UTF-8" or "UTF-16".
  QString DefaultEncodingName() const;
};

// The catalogue rows of the section, in the order of the read.
QList<TSettingDescriptor> EditorSettingRows();
