#pragma once
// The configuration object: holder of every program-wide setting (the fields of TSettingsFields),
// gateway to the settings store (ReadStringU, WriteIntegerU, ReadBoolM, ReadStringFile ... of
// TSettingsStore), the language texts and form translation, the editor highlighters, the GUI
// styles and fonts. One instance, FKonfiguration, created by the program's entry after the main
// window; later it is also the configuration dialog.
//
// The main window fills Hooks (TSettingsHooks) before Init: the hand-over of options to the open
// documents, the tool bar, the open dialog's filter and the global re-translation.
//
// Start-up order of the program's entry: SystemTexts::InitClassLibraryTexts (key names and
// dialog texts from [System], config/store/SystemTexts.h), getGUIStyle, the main window, then
// this object, then Init from the main window's Init.
#include "config/store/KeyboardTemplates.h"
#include "config/store/TSettingsModel.h"

#include <QColor>
#include <QDialog>
#include <QKeySequence>
#include <QPair>
#include <QStringList>
#include <functional>

class QComboBox;
class QLineEdit;
class QsciLexer;
class QWidget;
class QFont;
struct TGuiStyle;

// What the configuration dialog asks of the main window; filled by the main window, each may
// stay empty (tests of the dialog alone).
struct TConfigurationHost {
  std::function<QString()> ActiveEditorPath;         // the active source editor's file, or empty
  std::function<bool(const QString &)> OpenFile;     // opens a file as a document
  std::function<void(const QString &)> OpenExplorer; // an explorer window on a folder
  std::function<void(const QString &)> CallHelp;     // the browser call
  std::function<void(const QString &)> ChangeStyle;  // the GUI style for the whole program
  std::function<void()> UpdateMenuItems;
  std::function<void(int)> SetActiveTool;
  // Saves the open document of the path without a backup and closes it; nothing when none is open.
  std::function<void(const QString &)> CloseDocument;
  // Replaces the whole text of the open document of the path and saves it without a backup.
  std::function<bool(const QString &, const QString &)> ReplaceDocumentText;
  // A new source editor for the path, not read from disk, with the lines; selects the first
  // occurrence of the search text.
  std::function<void(const QString &, const QStringList &, const QString &)> NewEditorWithLines;
  // The main window's menu items with a shortcut: the shortcut and the caption.
  std::function<QList<QPair<QKeySequence, QString>>()> MenuShortcuts;
};

class TFKonfiguration : public QDialog, public TSettingsModel {
  Q_OBJECT
public:
  // Opens the stores (the command line without the program name; editorFolder empty: the
  // program's folder), creates the highlighters and loads the common language texts.
  explicit TFKonfiguration(QWidget *parent = nullptr, const QStringList &arguments = QStringList(),
                           const QString &editorFolder = QString());
  ~TFKonfiguration() override;

  // Called once by the main window's Init: texts, all settings (and the defaults written on the
  // first start), the style names.
  void Init();

  // --- language ---
  // Translates the form from its section of the language file (and [Common]); afterwards
  // LNGSprache holds that list, so the caller can read further texts with its Values().
  void SetLanguageInForm(const QString &section, QWidget *form);
  // The configuration texts and the dialog's own translation.
  void SetLanguage();

  // --- highlighters (shared by all editors; owned by the configuration) ---
  // The extension in lower case with its point; nullptr for ".txt".
  QsciLexer *GetHighlighter(const QString &fileExtension);
  QsciLexer *PascalHighlighter() const;
  QsciLexer *HTMLHighlighter() const;
  QsciLexer *GetJavaHighlighter();
  QsciLexer *GetCSSHighlighter();
  QsciLexer *GetMultiSynHighlighter();
  QsciLexer *GetPhpHighlighter();
  QsciLexer *GetGeneralHighlighter();
  // A new lexer for the extension with the current colours and the editor font, owned by
  // parent; for editors that want a lexer of their own. nullptr for ".txt".
  QsciLexer *CreateHighlighter(const QString &fileExtension, QObject *parent) const;
  // Applies the current colours and the editor font to a lexer made by CreateHighlighter.
  void ApplyHighlighterColors(QsciLexer *lexer) const;
  void ColorsChanged() override;

  // --- GUI styles and fonts ---
  // Reads the stored GUI style directly from the stores and activates it; before any form.
  static QString getGUIStyle(const QStringList &arguments, const QString &editorFolder = QString());
  // Activates a style by name: "Windows" is the system look; false when no style file has it.
  static bool LoadGUIStyle(const QString &style, const QString &editorFolder = QString());
  static QString ActiveStyleName();
  // The names of the styles on offer, "Windows" first.
  QStringList ReadGUIStyleNames() const;
  bool isDark() const override;
  TColor DarkTextColor() const override;
  // The active GUI style's panel colour (clNone under the system style).
  static TColor StylePanelColor();
  // The modern dialog font for the form ("Segoe UI", one point larger) when the system has it.
  void SetVistaFonts(QWidget *form) const;

  // --- the dialog ---
  TConfigurationHost Host;
  // Fills the dialog from the fields (and chooses the colour group by the active editor).
  void PrepareShow();
  // The openers' protocol: nothing when shown; else PrepareShow, select the node (-1: the page
  // last shown stays) and show the dialog modally.
  void ShowModalAt(int node);
  void ShowPage(int i);
  int SelectedNode() const;
  void ModelToView();
  // Validates every field first: an invalid number is reported, its page shown and its field
  // focused, and nothing is copied (false).
  bool ViewToModel();
  void BSaveClick();
  void BCancelClick();
  void BCheckClick();
  void BHelpClick();
  void BDumpClick();
  void BTranslateClick();
  QString GetConfigurationAddress(const QString &s) const;
  void DoHelp(const QString &Datei);
  void SetPrinter(const QString &s);
  // A header or footer with the macro inserted by the alignment (0 left, 1 centre, 2 right).
  static QString InsertMacro(const QString &text, const QString &macro, int alignment);

  // --- path fields (edits and combo boxes) ---
  void ShortenPath(QWidget *control, const QString &s);
  QString ExtendPath(QWidget *control) const;
  void ComboBoxAddEx(QComboBox *box);
  // The colour of a file field; an address counts as present until a check in the background
  // answers otherwise.
  QColor PathColor(const QString &path, bool emptyAllowed) const;
  void CheckFileEdit(QLineEdit *edit, bool emptyAllowed);
  void CheckFolderEdit(QLineEdit *edit, bool emptyAllowed);
  void CheckAllFilesAndFolders();
  QString getTargetDir(const QString &target) const;
  void FileSelect(QLineEdit *edit, const QString &aFilter, const QString &aFilename, const QString &aDir);
  void FolderSelect(QLineEdit *edit, const QString &aFoldername);
  QString DefaultTempFolder() const;

  // --- the colours page ---
  void ShowColorElements();
  void LBColorElementsClick();
  void CBColorBoxChange();
  int ColorElementIndex(const QString &text) const;

  // --- keyboard templates ---
  TBaum Tastaturkuerzel;
  TBaum EditorAndMenuShortcuts;
  StringList EditorKeys, MenuKeys, AllKeys;
  void KeyboardShortcuts();
  void ShowKeyboardLists();

  // --- the configuration report ---
  // Every setting as the program holds it, with the installation; writes no setting.
  QString getDumpText();

signals:
  // The editor colours changed (read anew, defaults loaded, edited in the dialog).
  void HighlighterColorsChanged();

protected:
  void showEvent(QShowEvent *event) override;
  void done(int r) override;
  void reject() override;
  void ApplyPrinter() override;
  QString PrinterToStore() const override;

private:
  // The stored printer waits to be checked against the system's until its name is stored: the
  // first question to the print system loads its library with its network and encryption ones.
  bool printerToApply_ = false;
  QString AppliedPrinter() const;
  struct Dialog;
  // The dialog's controls, made when they are first needed (the dialog shown, its values read
  // or set): a run that never opens the configuration never builds its pages.
  Dialog *dlg_ = nullptr;
  Dialog &dialog() const;
  void makeDialog();
  void buildDialog();
  void buildColorsPage();
  void buildKeyboardPage();
  void buildPrinterMacros();
  void buildLanguagePage();
  void buildOptionsPage();
  void buildAssociationsPage();
  void showKeyboardList();
  QString EditorStyleShown(const QString &style) const;
  void FitConfigurationTree();
  QString EditorStyleStored(const QString &shown) const;
  // The texts the dialog takes from its state: the page title and the colour elements.
  void RetranslateDialog();
  void openPathOf(QLineEdit *edit);
  const THighlighterAttribute *selectedAttribute() const;
  void applyPathCheckResult(QLineEdit *edit, const QString &url, bool exists);
  void createHighlighters();
  void destroyHighlighters();
  struct Lexers;
  Lexers *lexers_ = nullptr;
};

extern TFKonfiguration *FKonfiguration;
