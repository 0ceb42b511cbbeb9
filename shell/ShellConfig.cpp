/*
 * Routes the shell's reads and writes of settings, texts and styles to the one global
 * FKonfiguration, and gives a default or does nothing while that pointer is null. Calls that name
 * a section and key go to the configuration's own methods; the typed settings go through Fields(),
 * which has values even without a configuration. ReadAll installs the hooks and then runs Init.
 * Two of those hooks work as a pair: the first starts holding messages while the documents take
 * their options, the second lets go of them once the language has changed.
 */
#include "shell/ShellConfig.h"

#include "document/TFFormular.h"
#include "kivmodel/Model/TImportIntegrator.h"
#include "shell/TFJava.h"
#include "shell/Workspace.h"

#include <QDir>
#include <QHash>
#include <QWidget>
#include <optional>

#include "config/Configured.h"
#include "config/TFKonfiguration.h"
#include "config/store/Settings.h"
#include "config/store/TSettingsFields.h"
#include "config/store/ShortCuts.h"
#include "config/store/SystemTexts.h"
#include "shell/log/TFAbout.h"
#include "platform/Colors.h"
#include "platform/Launcher.h"
#include "util/Paths.h"
#include "util/SilentLog.h"

namespace ShellConfig {

bool Exists() { return FKonfiguration != nullptr; }
// A macro rather than a function because expr dereferences FKonfiguration: the conditional
// evaluates just the branch it takes, while a function's argument would be evaluated before the
// null test.
#define CFG_OR(expr, def) (FKonfiguration ? (expr) : (def))

namespace {
// The settings' fields: the configuration's, or their defaults while there is none.
TSettingsFields &Fields() { return ProgramSettings().Fields(); }
} // namespace

QString ReadStringU(const QString &section, const QString &key, const QString &def) {
  return CFG_OR(FKonfiguration->ReadStringU(section, key, def), def);
}

QString ReadStringM(const QString &section, const QString &key, const QString &def) {
  return CFG_OR(FKonfiguration->ReadStringM(section, key, def), def);
}

int ReadIntegerU(const QString &section, const QString &key, int def) {
  return CFG_OR(FKonfiguration->ReadIntegerU(section, key, def), def);
}

bool ReadBoolU(const QString &section, const QString &key, bool def) {
  return CFG_OR(FKonfiguration->ReadBoolU(section, key, def), def);
}

// Without a configuration the value is dropped silently, and a later read of the same key gives
// the caller's default. The other write functions do the same.
void WriteStringU(const QString &section, const QString &key, const QString &value) {
  if (FKonfiguration)
    FKonfiguration->WriteStringU(section, key, value);
}

void WriteIntegerU(const QString &section, const QString &key, int value) {
  if (FKonfiguration)
    FKonfiguration->WriteIntegerU(section, key, value);
}

void WriteBoolU(const QString &section, const QString &key, bool value) {
  if (FKonfiguration)
    FKonfiguration->WriteBoolU(section, key, value);
}

// Without a configuration both path conversions hand the text back unchanged.
QString PortApp(const QString &stored) { return CFG_OR(FKonfiguration->PortApp(stored), stored); }

QString UnPortApp(const QString &path) { return CFG_OR(FKonfiguration->UnPortApp(path), path); }

QString Sourcepath() { return Fields().SourceFolder(); }

void SetSourcepath(const QString &folder) { Fields().Sourcepath = folder; }

bool BAKFiles() { return Fields().BAKDateienAnlegen; }

bool CheckAge() { return Fields().CheckAge; }

QString TempDir() {
  if (!Fields().TempDir.isEmpty())
    return Fields().TempDir;
  return GetTempDir();
}

QString OpenFilter() {
  if (FKonfiguration)
    return FKonfiguration->GetFileFilters();
  // The masks are used twice, once in brackets as part of the label and once after the bar as the
  // pattern, since the list alternates label and pattern. With LNGAll giving "Alle" the list ends
  // in "Alle (*.*)|*.*".
  const QString pascal = QLatin1String(PascalFileMasks);
  return QStringLiteral("Pascal (") + pascal + QStringLiteral(")|") + pascal +
         QStringLiteral("|Java (*.java)|*.java|HTML (*.html;*.htm)|*.html;*.htm|Text (*.txt)|*.txt|") + LNGAll() +
         QStringLiteral(" (*.*)|*.*");
}

bool WindowStateMaximized() { return Fields().WindowStateMaximized; }

void SetWindowStateMaximized(bool value) { Fields().WindowStateMaximized = value; }

namespace {
// The holder is an optional so that its life can begin in one hook and end in another; a plain
// local object would end with the hook that made it.
std::optional<THeldImportMessages> &HeldWhileOptionsChange() {
  static std::optional<THeldImportMessages> held;
  return held;
}
} // namespace

// Does nothing at all without a configuration, so it has to run after that is created. The lambdas
// look at FJava when they are called, not when they are installed, because the main window may
// come later or go earlier.
void InstallHooks() {
  if (!FKonfiguration)
    return;
  FKonfiguration->Hooks.HandOptionsToDocuments = [] {
    if (!FJava)
      return;
    // What the documents' sources say while they take the options waits until the program has
    // taken the language too: a box never has the words of the language before around the
    // text of the new one.
    HeldWhileOptionsChange().emplace();
    // Works on a copy, since SetOptions may change the list, and asks the live list before
    // touching a pointer. With three documents the order is 2, 1, 0; if document 2 closes document
    // 0, the last test fails and the stale pointer is only compared, not dereferenced.
    const QList<TFFormular *> docs = FJava->TDIFormsList;
    for (int i = docs.size() - 1; i >= 0; --i)
      if (FJava->TDIFormsList.contains(docs[i]))
        docs[i]->SetOptions();
  };
  FKonfiguration->Hooks.SetLanguageGlobal = [] {
    if (FJava)
      FJava->SetLanguageGlobal();
    // Stands outside the test for FJava, so that held messages are let go even when the main
    // window has gone in between.
    HeldWhileOptionsChange().reset();
  };
  // The workspace's hooks need the main window itself, so a call made before it exists leaves them
  // out.
  if (FJava)
    Workspace::InstallHooks(FJava);
  InstallConfigurationHost();
}

QString LanguageText(const QString &key) {
  if (FKonfiguration)
    return FKonfiguration->LNGSprache.Values(key);
  return QString();
}

// An empty text counts as missing here and in the functions below, so a language file that lacks
// the entry still yields a usable label.
QString LNGFile() {
  if (FKonfiguration && !FKonfiguration->LNGFile.isEmpty())
    return FKonfiguration->LNGFile;
  return QStringLiteral("Datei");
}

QString LNGAll() {
  if (FKonfiguration && !FKonfiguration->LNGAll.isEmpty())
    return FKonfiguration->LNGAll;
  return QStringLiteral("Alle");
}

// The "%s" is handed out unreplaced; the caller puts the file name in.
QString LNGFileAlreadyOpen() {
  if (FKonfiguration && !FKonfiguration->LNGFileAlreadyOpen.isEmpty())
    return FKonfiguration->LNGFileAlreadyOpen;
  return QStringLiteral("%s schon geöffnet!");
}

QString LNGFileAlreadyExists() {
  if (FKonfiguration && !FKonfiguration->LNGFileAlreadyExists.isEmpty())
    return FKonfiguration->LNGFileAlreadyExists;
  return QStringLiteral("%s existiert schon. Überschreiben?");
}

namespace {
// A configuration text, or its German default while there is no configuration.
QString ConfigText(QString TConfigTexts::*field, const char *german) {
  // The member pointer lets one function test whichever text is named. The default is decoded as
  // UTF-8, so it may contain umlauts.
  if (FKonfiguration && !(FKonfiguration->*field).isEmpty())
    return FKonfiguration->*field;
  return QString::fromUtf8(german);
}
#define CONFIG_TEXT(field, german) ConfigText(&TConfigTexts::field, german)
} // namespace

QString LNGEncoding() { return CONFIG_TEXT(LNGEncoding, "Kodierung"); }

void SetLanguageInForm(QWidget *form, const QString &section) { Configured::SetLanguageInForm(section, form); }

QKeySequence ShortCut(const QString &text) { return BuiltInShortCut(text); }

bool isDark() { return Configured::IsDark(); }

QString GUIStyle() { return Fields().GUIStyle; }

QString ActiveStyleName() { return TFKonfiguration::ActiveStyleName(); }

int Schriftgroesse() { return Fields().Schriftgroesse; }

// The loader is called on the class, not on the object, so a style can be loaded before there is a
// configuration; the editor folder passed is then empty.
void LoadGUIStyle(const QString &style) {
  TFKonfiguration::LoadGUIStyle(style, FKonfiguration ? FKonfiguration->EditorFolder : QString());
}

QColor InactiveTabTextColor() {
  if (FKonfiguration)
    return TColorToQColor(FKonfiguration->DarkTextColor());
  return Qt::black;
}

void ApplyFonts(QWidget *mainWindow) { Configured::SetVistaFonts(mainWindow); }

void ReadAll() {
  if (FKonfiguration) {
    // The hooks come first, so that options or a language handed on during Init already reach the
    // main window.
    InstallHooks();
    FKonfiguration->Init();
  }
}

void SaveAll() {
  if (FKonfiguration)
    FKonfiguration->ModelToRegistry();
}

void KeepSettingsInMemory(std::function<void()> notice) {
  if (FKonfiguration)
    FKonfiguration->SetWriteBehind(true, std::move(notice));
}

void SaveSettings() {
  if (!FKonfiguration)
    return;
  // An exception derived from std::exception ends here in the log, and the caller gets no sign of
  // the failure.
  try {
    FKonfiguration->SaveInis();
  } catch (const std::exception &e) {
    LogExceptionSilent(e, QStringLiteral("SaveSettings"));
  }
}

void ShowConfiguration(int node) {
  if (FKonfiguration)
    FKonfiguration->ShowModalAt(node);
}

void ShowAbout(QWidget *parent) {
  TFAbout about(parent);
  about.exec();
}

QString WebsiteAddress() { return QStringLiteral("https://www.velmora.org/fach/informatik/velmd.html"); }

QString BrowserProgramm() { return Fields().BrowserProgramm; }

bool BlockedInternet() { return Fields().BlockedInternet; }

QString LanguageFile() { return CFG_OR(FKonfiguration->Languagefile, QString()); }

QString LNGDoesNotExist() { return CONFIG_TEXT(LNGDoesNotExist, "existiert nicht!"); }

void ReadLNGCommon() {
  if (FKonfiguration)
    FKonfiguration->ReadLNGCommon();
}

void SetClassLibraryLanguage() {
  // Asks getLanguagefile(), whereas LanguageFile() above returns the Languagefile field directly.
  if (FKonfiguration)
    SystemTexts::SwitchLanguage(FKonfiguration->getLanguagefile());
}

void SetConfigurationLanguage() {
  if (FKonfiguration)
    FKonfiguration->SetLanguage();
}

int BottomDockPanelHeight() { return Fields().BottomDockPanelHeight; }

void SetBottomDockPanelHeight(int value) { Fields().BottomDockPanelHeight = value; }

int RightDockPanelWidth() { return Fields().RightDockPanelWidth; }

void SetRightDockPanelWidth(int value) { Fields().RightDockPanelWidth = value; }

// The result is empty when there is no configuration, so callers have to accept an empty array.
QByteArray ReadBinaryU(const QString &section, const QString &key) {
  QByteArray data;
  if (FKonfiguration)
    FKonfiguration->ReadBinaryStreamU(section, key, data);
  return data;
}

void WriteBinaryU(const QString &section, const QString &key, const QByteArray &value) {
  if (FKonfiguration)
    FKonfiguration->WriteBinaryStreamU(section, key, value);
}

} // namespace ShellConfig
