#pragma once
#include "config/store/AssociationSettings.h"
#include "config/store/BrowserSettings.h"
#include "config/store/CodeSettings.h"
#include "config/store/CommentSettings.h"
#include "config/store/ColorSettings.h"
#include "config/store/ControlStructureTemplates.h"
#include "config/store/EditorSettings.h"
#include "config/store/FontSettings.h"
#include "config/store/LogfileSettings.h"
#include "config/store/OptionSettings.h"
#include "config/store/PanelSettings.h"
#include "config/store/PascalSettings.h"
#include "config/store/PrinterSettings.h"
#include "config/store/ProgramSectionSettings.h"
#include "config/store/SequenceDiagramSettings.h"
#include "config/store/StructogramSettings.h"
#include "config/store/UMLSettings.h"
#include "platform/Colors.h"
#include "platform/StringList.h"

#include <QFont>
#include <QString>

// Every field of the settings catalogue; names as the rest of the program uses them. The areas
// with structs of their own are its bases, so that every field keeps its one name.
struct TSettingsFields : TUMLSettings,
                         TEditorSettings,
                         TStoredStructogramSettings,
                         TPrinterSettings,
                         TOptionSettings,
                         TSequenceDiagramSettings,
                         TColorSettings,
                         TBrowserSettings,
                         TProgramSectionSettings,
                         TCodeSettings,
                         TCommentSettings,
                         TPascalSettings,
                         TAssociationSettings,
                         TLogfileSettings,
                         TPanelSettings,
                         TFontSettings {
  // [Program]: TProgramSectionSettings
  // fonts: TFontSettings
  // [Editor]: TEditorSettings
  // [Templates]: Program, Frame, Dialog, Applet, JFrame, JDialog, JApplet, Application,
  // Controlstructures, Class, Mindstorms, TestClass
  QString Templates[13]; // 1 to 12 as the keys are numbered
  // Built by the hook MakeControlStructureTemplates after every read of [Templates].
  TControlStructureTemplates ControlStructureTemplates;
  // [Code]: TCodeSettings
  // [Browser]: TBrowserSettings
  // [Printer]: TPrinterSettings
  // [Comment]: TCommentSettings
  // [Colors]: TColorSettings
  // [Options]: TOptionSettings
  // [Pascal] (machine-wide): TPascalSettings
  // [Associations]: TAssociationSettings
  // [Logfiles]: TLogfileSettings
  // [Panel]: TPanelSettings
  // the structogram words' and the sequence diagrams' sections, after the language file
  QString StructogramS, SequencediagramS;
  // structogram words and [Structogram]: TStoredStructogramSettings
  // sequence-diagram words and options: TSequenceDiagramSettings
  // class path and class lookup (not stored)
  QString JavaClasspathUser;
  QString JavaCache; // the class cache folder, without trailing "/"
  QString JavaManual;
  QString JDKFolder;
  StringList ImportCache;  // "simple=full", sorted, case-sensitive, duplicates ignored
  bool FixImports = false; // a finished background parse leaves the file due again; nothing sets it
};
