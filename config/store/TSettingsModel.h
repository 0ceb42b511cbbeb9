#pragma once
// The program-wide settings as fields, the configuration texts, and the two passes that move all
// settings between the store and the fields (RegistryToModel reads, ModelToRegistry writes).
// Headless: what a pass hands on to windows goes through the hooks below, which the main window
// and the configuration window fill in.
#include "config/store/HighlighterColors.h"
#include "config/store/Settings.h"
#include "config/store/TSettingsFields.h"
#include "config/store/TSettingsStore.h"
#include "platform/Colors.h"
#include "platform/StringList.h"

#include <QFont>
#include <QList>
#include <functional>

// The configuration texts: German defaults, replaced by keys of the same name in the language
// file (section "Configuration" or "Common").
struct TConfigTexts {
  QString LNGMacroFile, LNGMacroPath, LNGMacroDate, LNGMacroTime, LNGMacroPageCount, LNGMacroPageNum, LNGMacroName,
      LNGMacroAuthor;
  QString LNGBrackets, LNGPreprocessor, LNGIdentifier, LNGAttribute, LNGComment, LNGSpace, LNGReservedWord, LNGTag,
      LNGString, LNGSymbol, LNGNumber, LNGEscape, LNGText, LNGUnknownWord, LNGValue;
  QString LNGFileNotFound, LNGErrorCreateConfiguration, LNGFile, LNGFileAlreadyExists, LNGFileAlreadyOpen,
      LNGDoesNotExist, LNGAll, LNGEncoding, LNGAllFiles, LNGStructogram, LNGSequenceDiagram, LNGInvalidFileFormat,
      LNGTooManyDiagrams, LNGTooDeep, LNGUnknownWords, LNGNothingToTranslate, LNGDifferentNumberOfLines,
      LNGSectionNotSynchron, LNGNew;
  QString LNGAlgorithm, LNGInput, LNGOutput, LNGWhile, LNGRepeat, LNGFor, LNGYes, LNGNo, LNGOther, LNGSDObject,
      LNGSDNew, LNGSDClose;

  TConfigTexts() { SetDefaults(); }
  void SetDefaults();
  // Each text takes the list's value of the key of its name when that value is not empty.
  void ApplyFrom(const StringList &lines);
  // The key of a text in the language file ("LNGAlgorithm").
  static QString KeyOf(QString TConfigTexts::*text);
};

// The open documents' window records as the main window builds them at exit: the state and
// type tag of each, and its absolute path.
struct TWindowRecord {
  QString StateAndTag;
  QString Path;
};
struct TWindowRecords {
  QList<TWindowRecord> Records; // in the order of the document list
  bool HasCurrent = false;
  TWindowRecord Current;  // the active document
  bool Cancelled = false; // the user cancelled a Save As: the shutdown stops
};
// The main window's place and the state of its tool bar and open dialog.
struct TMainWindowPlace {
  int Left = 0, Top = 0, Width = 800, Height = 600;
  int WindowState = 0; // 0 normal, 1 minimized, 2 maximized
  int FileFilter = 0;  // the filter last chosen in the open dialog
  bool HasToolbar = false;
  bool ToolbarVisible = true;
};

// What the passes hand on to windows; each hook may stay empty.
struct TSettingsHooks {
  // The workspace save at exit asks the main window for these.
  std::function<TWindowRecords()> WindowRecords;
  std::function<TMainWindowPlace()> MainWindowPlace;
  std::function<void(bool)> SetToolbarVisible;              // [Program] "Toolbar"
  std::function<void(int)> SetOpenDialogFilterIndex;        // [Program] "FileFilter"
  std::function<void(const QString &)> SetOpenDialogFilter; // GetFileFilters
  // Every open document takes the new options (SetOptions, from the last document to the
  // first); an exception ends the hand-over silently.
  std::function<void()> HandOptionsToDocuments;
  std::function<void()> SetLanguageGlobal;             // the main window re-translates all
  std::function<void()> MakeControlStructureTemplates; // after [Editor] and [Templates]
  std::function<void(int)> IndentChanged;              // the code templates' indentation
  std::function<void()> KeyboardShortcuts;             // rebuild the shortcut templates
};

class TSettingsModel : public TSettingsStore, public TSettingsFields, public TConfigTexts, public ISettings {
public:
  TSettingsModel();
  ~TSettingsModel() override;

  TSettingsFields &Fields() override { return *this; }
  TSettingsStore *Store() override { return this; }
  TSettingsHooks *PassHooks() override { return &Hooks; }

  TSettingsHooks Hooks;

  // --- life cycle ---
  // Reads every setting with its default into the fields, with the derived fields, and hands
  // them on through the hooks.
  void RegistryToModel();
  // Writes every setting the configuration owns; ends with SaveInis (an error goes to the
  // error box).
  void ModelToRegistry();
  // The first start's write of every setting: as ModelToRegistry, but the writes reach the disk
  // together with the colours written when the store opened, in one save (see EndFirstStart).
  void WriteFirstStartSettings();
  // The catalogue's rows of the full write alone: no colours, no flush (the report's dump).
  void WriteSettings();
  // Every setting the configuration owns with the colours, without the flush.
  void WriteAllSettings();
  // Called once at start after the texts were set: reads all settings and, on the first start
  // after installation, writes the defaults.
  void InitSettings();
  // The workspace at exit: fonts, diagram display options, the open documents' window records,
  // the source folder, the main window's place. False when the user cancelled the Save As of
  // a new document while the records were built: then nothing after the fonts is written.
  bool SaveWindow();

  // --- language lists ---
  StringList LNGSprache; // the section read last, followed by [Common]
  StringList LNGCommon;
  void ReadLNGCommon();
  // The language file now chosen: its [Common], the messages of the floors below and the
  // configuration texts; the words of structograms and sequence diagrams default to these.
  void ReadLanguageTexts();
  StringList &GibSprache(const QString &section);
  QString GetFromSection(const QString &section, const QString &name);
  bool isGerman() const;

  // --- editor colours: Pascal, HTML and the bracket attribute ---
  THighlighterColors PascalColors{THighlighterColors::Pascal};
  THighlighterColors HTMLColors{THighlighterColors::HTML};
  THighlighterAttribute AttrKlammern;
  TColor EditorTextColor = clBlack;
  QString getRegPath() const;
  void ReadUserColors();
  void SaveUserColors();
  void LoadUserColors(int kind);
  void LoadDefaultColors(int kind);
  // Sets EditorTextColor for the GUI style. The attributes keep clNone, so that "no colour"
  // survives a save; ShownForeground gives the colour to paint with.
  void ReplaceClNone();
  TColor ShownForeground(int kind, const THighlighterAttribute &a) const;
  void SetDefaultStructureColor();
  void CopyNumberAttribute();
  QStringList ReadEditorStyleNames() const;
  // Called when colours changed in memory, so highlighters and editors can re-apply them.
  virtual void ColorsChanged() {}
  // The text colour of inactive tabs of the active style, for ReplaceClNone.
  virtual bool isDark() const { return false; }
  virtual TColor DarkTextColor() const { return clWhite; }

  // --- catalogue helpers ---
  QString getEncoding() const; // "ANSI", "UTF-8" or "UTF-16"
  QString GetFileFilters() const;
  QString GetStructogramSection() const; // "Structogram." + language base name, or "Structogram"
  QString GetSequencediagramSection() const;
  static QString BrowserTitleOf(const QString &programPath);

  // --- steps of the read that the catalogue rows call ---
  // [Program] "TempDir": the folder is created (private to the user) and falls back to the
  // user's private temporary folder.
  void ReadTempDir();
  // [Logfiles] "LogfileExceptions": the log file is created when missing.
  void ReadLogfile();
  // Widget-level steps, overridden by the configuration window: select the stored printer
  // (SelectedPrinter) when the system has printers, and the name to store.
  virtual void ApplyPrinter() {}
  virtual QString PrinterToStore() const { return QString(); }

protected:
  void WriteFirstStartColors() override;

private:
  // The fonts are stored at exit only: once read, a reread (the configuration's save) keeps the
  // fonts the user chose in the session.
  bool fontsRead_ = false;
};

// "%USERNAME%" in place of the user's own folder name: the last component of the home folder,
// when it is the login name and the path lies below the home folder (whole components only).
QString WithUsernamePlaceholder(const QString &path, const QString &homeFolder, const QString &userName);
