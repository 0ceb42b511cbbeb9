#pragma once
// The editor's and the diagrams' fonts, each in its own section ("Font", "UML", "Structogram",
// "SequenceDiagram"), written with the workspace; the catalogue rows stand beside the struct
// (FontSettings.cpp) and take their defaults from it.
#include <QFont>
#include <QList>

struct TSettingDescriptor;

struct TFontSettings {
  // The source editors' font: the first fixed-pitch family of a short list that this system has,
  // else the system's own fixed-pitch font.
  static const char *DefaultEditFontName();
  static constexpr const char *DefaultDiagramFontName = "Segoe UI";
  static constexpr int DefaultFontSize = 12;
  // The configuration sets them to the defaults at its construction; the read follows.
  QFont EditFont, StructogramFont, SequenceFont; // the UML font is TUMLSettings::UMLFont
};

// The catalogue rows of the fonts, the UML font's among them, in the order of the read.
QList<TSettingDescriptor> FontSettingRows();
