#pragma once
// Colours and settings that the class-diagram drawing takes from the outside: the active GUI
// style (system style: white background, black lines; any other: the style's panel colour and
// its inactive-tab text colour) and the "UML" section of the configuration. The configuration
// installs its own style object and copies its fields into UMLSettings() whenever it reads them;
// until then a light system style and the settings' defaults apply.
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

// The diagram's "UML" settings, each with its default.
struct TUMLSettings {
  int ShadowWidth = 3;
  int ShadowIntensity = 8;
  int ClassHead = 0;
  int ObjectHead = 1;
  int ObjectFooter = 1;
  TColor ObjectColor = 0x00FFFF;
  TColor InvalidClassColor = 0xFF00FF;
  TColor CommentColor = 0xF0CAA6;
  bool ShowEmptyRects = false;
  bool ShowObjectsWithMethods = false;
  bool ObjectsWithoutVisibility = true;
  bool ShowClassparameterSeparately = false;
  bool RelationshipAttributesBold = true;
  bool ConstructorWithVisibility = false;
  bool StartWithDatatype = false;
  bool UseVoid = false;
  bool IntegerInsteadofInt = false;
  int ObjectCaption = 0;
  bool ObjectUnderline = true;
  bool RoleHidesAttribute = false;
  bool PrivateAttributEditable = false;
  // Display defaults of new diagrams.
  int DiVisibilityFilter = 0;
  int DiShowParameter = 4;
  int DiSortOrder = 0;
  int DiShowIcons = 1;
  QFont UMLFont = QFont(QStringLiteral("Segoe UI"), 11);
};
TUMLSettings &UMLSettings();
