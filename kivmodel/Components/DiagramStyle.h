#pragma once
// Colours and settings that the class-diagram drawing takes from the outside: the active GUI
// style (system style: white background, black lines; any other: the style's panel colour and
// its inactive-tab text colour) and the "UML" section of the settings. The configuration
// installs its own style object; until then a light system style applies.
#include "config/store/Settings.h"
#include "config/store/UMLSettings.h"
#include "platform/Colors.h"
#include <QColor>
#include <QFont>

class IDiagramStyle {
public:
  virtual ~IDiagramStyle() = default;
  // True while the system style (no GUI style) is active.
  virtual bool IsSystemStyle() const = 0;
  // The style's panel colour and its font colour for inactive tab text.
  virtual TColor PanelColor() const = 0;
  virtual TColor TabTextInactiveColor() const = 0;
};

// Installs the style (nullptr restores the light default). Not owned.
void SetDiagramStyle(IDiagramStyle *style);
IDiagramStyle &DiagramStyle();

// Background and foreground of diagrams under the active style.
struct TStyleColors {
  TColor BG = clWhite;
  TColor FG = clBlack;
};
TStyleColors DiagramColors();

// The diagrams read the "UML" settings through UMLSettings() of the installed settings.
