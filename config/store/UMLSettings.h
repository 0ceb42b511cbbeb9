#pragma once
// The class diagrams' settings, section "UML", each with its default; the catalogue rows that
// read and write them stand beside the struct (UMLSettings.cpp) and take their defaults from it.
// The diagram components read the installed settings' struct (config/store/Settings.h).
#include "config/store/FontSettings.h"
#include "platform/Colors.h"

#include <QFont>
#include <QList>

struct TSettingDescriptor;

struct TUMLSettings {
  TColor ValidClassColor = 16777215;   // white; only the configuration dialog shows it
  TColor InvalidClassColor = 16711935; // magenta
  int ClassHead = 0;                   // 0 rectangular, 1 rounded
  int ShadowWidth = 3;
  int ShadowIntensity = 8;    // 0 to 10
  TColor ObjectColor = 65535; // yellow
  int ObjectHead = 1;
  int ObjectFooter = 1;
  int ObjectCaption = 0;
  bool ObjectUnderline = true;
  TColor CommentColor = 15780518; // light blue
  // Display defaults of new diagrams.
  int DiVisibilityFilter = 0;
  int DiSortOrder = 0;
  int DiShowParameter = 4;
  int DiShowIcons = 1;
  bool PrivateAttributEditable = true;
  bool ShowEmptyRects = false;
  bool ConstructorWithVisibility = false;
  bool ShowPublicOnly = false;
  bool DefaultModifiers = true;
  bool ShowObjectsWithMethods = false;
  bool AttributesAParametersP = false;
  bool UseVoid = false;
  bool IntegerInsteadofInt = false;
  bool ObjectsWithoutVisibility = true;
  bool RelationshipAttributesBold = true;
  bool StartWithDatatype = false;
  bool SetterWithoutThis = true;
  bool ShowClassparameterSeparately = false;
  bool RoleHidesAttribute = false;
  bool ShowAlways = true; // not stored: off while a class diagram adds a file
  // The diagram font; section "UML" too, written with the workspace.
  QFont UMLFont = QFont(QString::fromLatin1(TFontSettings::DefaultDiagramFontName), TFontSettings::DefaultFontSize);
};

// The catalogue rows of the section, in the order of the read.
QList<TSettingDescriptor> UMLSettingRows();
