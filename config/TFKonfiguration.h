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
#include "config/store/TSettingsModel.h"

#include <QDialog>
#include <QStringList>

class QsciLexer;
class QWidget;
class QFont;
struct TGuiStyle;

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

signals:
  // The editor colours changed (read anew, defaults loaded, edited in the dialog).
  void HighlighterColorsChanged();

protected:
  void ApplyPrinter() override;
  QString PrinterToStore() const override;

private:
  void createHighlighters();
  void destroyHighlighters();
  struct Lexers;
  Lexers *lexers_ = nullptr;
};

extern TFKonfiguration *FKonfiguration;
