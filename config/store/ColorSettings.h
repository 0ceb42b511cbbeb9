#pragma once
// The styles and the active line, section "Colors", each with its default; the catalogue rows
// stand beside the struct (ColorSettings.cpp) and take their defaults from it. The editor's
// highlighter colours are the settings model's own (ReadUserColors).
#include "platform/Colors.h"

#include <QList>
#include <QString>

struct TSettingDescriptor;

struct TColorSettings {
  static constexpr const char *DefaultGUIStyle = "Windows";
  static constexpr const char *DefaultEditorStyle = "Default";
  QString GUIStyle = QString::fromUtf8(DefaultGUIStyle);
  QString EditorStyle = QString::fromUtf8(DefaultEditorStyle);
  bool NoActiveLineColor = true;
  // clNone while NoActiveLineColor; the stored colour otherwise.
  static constexpr TColor DefaultActiveLineColor = 255;
  TColor ActiveLineColor = clNone;
  bool NoSyntaxHighlighting = false;
};

// The catalogue rows of the section, in the order of the read.
QList<TSettingDescriptor> ColorSettingRows();
