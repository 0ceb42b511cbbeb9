#pragma once
#include "config/store/ControlStructureTemplates.h"
#include "config/store/EditorSettings.h"
#include "config/store/UMLSettings.h"
#include "platform/Colors.h"
#include "platform/StringList.h"

#include <QFont>
#include <QString>

// Every field of the settings catalogue; names as the rest of the program uses them. The areas
// with structs of their own (the class diagrams, the source editor) are its bases.
struct TSettingsFields : TUMLSettings, TEditorSettings {
  // [Program]
  QString Sourcepath;
  bool WindowStateMaximized = true;
  QString TempDir;                 // absolute, with trailing "/"
  QString TempDirWithUsername;     // as stored (may hold "%USERNAME%")
  // fonts
  QFont EditFont, StructogramFont, SequenceFont; // the UML font is TUMLSettings::UMLFont
  // [Editor]: TEditorSettings
  // [Templates]: Program, Frame, Dialog, Applet, JFrame, JDialog, JApplet, Application,
  // Controlstructures, Class, Mindstorms, TestClass
  QString Templates[13];          // 1 to 12 as the keys are numbered
  // Built by the hook MakeControlStructureTemplates after every read of [Templates].
  TControlStructureTemplates ControlStructureTemplates;
  // [Code]
  bool TooltipWithKey = true;
  // [Browser]
  QString BrowserOpenKeys;
  QString BrowserProgramm;         // found at the first read of a run, never stored
  QString BrowserTitel;
  // [Printer]
  int RandLinks = 20, RandOben = 20, RandRechts = 20, RandUnten = 20;
  QString Kopfzeile, Fusszeile;
  bool MitZeilennummern = false;
  bool ZeilennummernImRand = true;
  bool PrintColored = true;
  QString SelectedPrinter;         // the printer in use; [Printer] "Printer"
  // [Comment]
  QString JavaAutor;
  QString MethodComment;
  // [Colors]
  QString GUIStyle = QStringLiteral("Windows");
  QString EditorStyle = QStringLiteral("Default");
  bool NoActiveLineColor = true;
  TColor ActiveLineColor = clNone;
  bool NoSyntaxHighlighting = false;
  // [Options]
  bool BAKDateienAnlegen = true;
  bool DateienLaden = true;
  bool AcceptDefaultname = false;
  bool CheckAge = true;
  QString FileFilter;
  int Schriftgroesse = 9;
  int MaxFileHistory = 10;
  QString Languagefile;            // the language file in use (may not exist; empty: German)
  bool LanguagefileChanged = false;
  // [Pascal] (machine-wide)
  bool BlockedInternet = false;
  bool LockedStructogram = false;
  // [Associations]
  QString AdditionalAssociations;
  // [Logfiles]
  QString LogfileExceptions;       // absolute
  QString LogfileExceptionsWithUsername; // as stored
  bool LogfileExceptionsOK = false;
  // [Panel]
  int RightDockPanelWidth = 150;
  int BottomDockPanelHeight = 150;
  // structogram words (section StructogramS) and [Structogram]
  QString StructogramS, SequencediagramS;
  QString Algorithm, Input, Output, While, Repeat, for_, Yes, No, Other;
  int GeneratePascalAsProgram = 1;
  QString StructoDatatype = QStringLiteral("double");
  bool SwitchWithCaseLine = false;
  int CaseCount = 4;
  int StructogramShadowWidth = 3;
  int StructogramShadowIntensity = 8;
  // sequence-diagram words and options (section SequencediagramS)
  QString SDObject, SDNew, SDClose;
  TColor SDFillingcolor = 65535;
  bool SDNoFilling = false;
  bool SDShowMainCall = false;
  bool SDShowParameter = true;
  bool SDShowReturn = true;
  // class path and class lookup (not stored)
  QString JavaClasspathUser;
  QString JavaCache;               // the class cache folder, without trailing "/"
  QString JavaManual;
  QString JDKFolder;
  StringList ImportCache;          // "simple=full", sorted, case-sensitive, duplicates ignored
  bool FixImports = false;         // a finished background parse leaves the file due again; nothing sets it
};
