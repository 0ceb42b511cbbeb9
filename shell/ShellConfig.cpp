#include "shell/ShellConfig.h"

#include "document/TFFormular.h"
#include "shell/TFJava.h"
#include "shell/Workspace.h"

#include <QDir>
#include <QHash>
#include <QStandardPaths>
#include <QWidget>

#ifdef VEL_HAS_CONFIG
#include "config/TFKonfiguration.h"
#include "config/store/ShortCuts.h"
#endif
#ifdef VEL_HAS_SHELL_LOG
#include "shell/log/TFAbout.h"
#endif
#include "platform/Colors.h"
#include "platform/Launcher.h"

namespace {

#ifndef VEL_HAS_CONFIG
// Without a configuration the settings live for the run only.
QHash<QString, QString> &Memory() {
  static QHash<QString, QString> m;
  return m;
}
QString MemKey(const QString &section, const QString &key) {
  return section.toUpper() + u'\\' + key.toUpper();
}
bool windowStateMaximized = true;
QString sourcepath;
#endif

} // namespace

namespace ShellConfig {

#ifdef VEL_HAS_CONFIG
bool Exists() { return FKonfiguration != nullptr; }
#define CFG_OR(expr, def) (FKonfiguration ? (expr) : (def))
#else
bool Exists() { return false; }
#endif

QString ReadStringU(const QString &section, const QString &key, const QString &def) {
#ifdef VEL_HAS_CONFIG
  return CFG_OR(FKonfiguration->ReadStringU(section, key, def), def);
#else
  return Memory().value(MemKey(section, key), def);
#endif
}

int ReadIntegerU(const QString &section, const QString &key, int def) {
#ifdef VEL_HAS_CONFIG
  return CFG_OR(FKonfiguration->ReadIntegerU(section, key, def), def);
#else
  bool ok = false;
  const int v = ReadStringU(section, key, QString()).toInt(&ok);
  return ok ? v : def;
#endif
}

bool ReadBoolU(const QString &section, const QString &key, bool def) {
#ifdef VEL_HAS_CONFIG
  return CFG_OR(FKonfiguration->ReadBoolU(section, key, def), def);
#else
  const QString v = ReadStringU(section, key, QString());
  return v.isEmpty() ? def : v != QLatin1String("0");
#endif
}

void WriteStringU(const QString &section, const QString &key, const QString &value) {
#ifdef VEL_HAS_CONFIG
  if (FKonfiguration)
    FKonfiguration->WriteStringU(section, key, value);
#else
  Memory().insert(MemKey(section, key), value);
#endif
}

void WriteIntegerU(const QString &section, const QString &key, int value) {
#ifdef VEL_HAS_CONFIG
  if (FKonfiguration)
    FKonfiguration->WriteIntegerU(section, key, value);
#else
  WriteStringU(section, key, QString::number(value));
#endif
}

void WriteBoolU(const QString &section, const QString &key, bool value) {
#ifdef VEL_HAS_CONFIG
  if (FKonfiguration)
    FKonfiguration->WriteBoolU(section, key, value);
#else
  WriteStringU(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
#endif
}

QString PortApp(const QString &stored) {
#ifdef VEL_HAS_CONFIG
  return CFG_OR(FKonfiguration->PortApp(stored), stored);
#else
  return stored;
#endif
}

QString UnPortApp(const QString &path) {
#ifdef VEL_HAS_CONFIG
  return CFG_OR(FKonfiguration->UnPortApp(path), path);
#else
  return path;
#endif
}

QString Sourcepath() {
#ifdef VEL_HAS_CONFIG
  if (FKonfiguration && !FKonfiguration->Sourcepath.isEmpty())
    return FKonfiguration->Sourcepath;
#else
  if (!sourcepath.isEmpty())
    return sourcepath;
#endif
  return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

void SetSourcepath(const QString &folder) {
#ifdef VEL_HAS_CONFIG
  if (FKonfiguration)
    FKonfiguration->Sourcepath = folder;
#else
  sourcepath = folder;
#endif
}

bool AcceptDefaultname() {
#ifdef VEL_HAS_CONFIG
  return CFG_OR(FKonfiguration->AcceptDefaultname, false);
#else
  return false;
#endif
}

bool BAKFiles() {
#ifdef VEL_HAS_CONFIG
  return CFG_OR(FKonfiguration->BAKDateienAnlegen, true);
#else
  return true;
#endif
}

bool CheckAge() {
#ifdef VEL_HAS_CONFIG
  return CFG_OR(FKonfiguration->CheckAge, true);
#else
  return true;
#endif
}

QString TempDir() {
#ifdef VEL_HAS_CONFIG
  if (FKonfiguration && !FKonfiguration->TempDir.isEmpty())
    return FKonfiguration->TempDir;
#endif
  return QDir::tempPath() + u'/';
}

QString OpenFilter() {
#ifdef VEL_HAS_CONFIG
  if (FKonfiguration)
    return FKonfiguration->GetFileFilters();
#endif
  return QStringLiteral("Pascal (*.pas;*.dpr;*.pp)|*.pas;*.dpr;*.pp|Java (*.java)|*.java|"
                        "HTML (*.html;*.htm)|*.html;*.htm|Text (*.txt)|*.txt|") +
         LNGAll() + QStringLiteral(" (*.*)|*.*");
}

bool WindowStateMaximized() {
#ifdef VEL_HAS_CONFIG
  return CFG_OR(FKonfiguration->WindowStateMaximized, true);
#else
  return windowStateMaximized;
#endif
}

void SetWindowStateMaximized(bool value) {
#ifdef VEL_HAS_CONFIG
  if (FKonfiguration)
    FKonfiguration->WindowStateMaximized = value;
#else
  windowStateMaximized = value;
#endif
}

void InstallHooks() {
#ifdef VEL_HAS_CONFIG
  if (!FKonfiguration)
    return;
  FKonfiguration->Hooks.HandOptionsToDocuments = [] {
    if (!FJava)
      return;
    const QList<TFFormular *> docs = FJava->TDIFormsList;
    for (int i = docs.size() - 1; i >= 0; --i)
      if (FJava->TDIFormsList.contains(docs[i]))
        docs[i]->SetOptions();
  };
  FKonfiguration->Hooks.SetLanguageGlobal = [] {
    if (FJava)
      FJava->SetLanguageGlobal();
  };
  if (FJava)
    Workspace::InstallHooks(FJava);
  InstallConfigurationHost();
#endif
}

QString LanguageText(const QString &key) {
#ifdef VEL_HAS_CONFIG
  if (FKonfiguration)
    return FKonfiguration->LNGSprache.Values(key);
#else
  Q_UNUSED(key);
#endif
  return QString();
}

QString LNGFile() {
#ifdef VEL_HAS_CONFIG
  if (FKonfiguration && !FKonfiguration->LNGFile.isEmpty())
    return FKonfiguration->LNGFile;
#endif
  return QStringLiteral("Datei");
}

QString LNGAll() {
#ifdef VEL_HAS_CONFIG
  if (FKonfiguration && !FKonfiguration->LNGAll.isEmpty())
    return FKonfiguration->LNGAll;
#endif
  return QStringLiteral("Alle");
}

QString LNGFileAlreadyOpen() {
#ifdef VEL_HAS_CONFIG
  if (FKonfiguration && !FKonfiguration->LNGFileAlreadyOpen.isEmpty())
    return FKonfiguration->LNGFileAlreadyOpen;
#endif
  return QStringLiteral("%s schon geöffnet!");
}

QString LNGFileAlreadyExists() {
#ifdef VEL_HAS_CONFIG
  if (FKonfiguration && !FKonfiguration->LNGFileAlreadyExists.isEmpty())
    return FKonfiguration->LNGFileAlreadyExists;
#endif
  return QStringLiteral("%s existiert schon. Überschreiben?");
}

namespace {
// A configuration text, or its German default while there is no configuration.
#ifdef VEL_HAS_CONFIG
QString ConfigText(QString TConfigTexts::*field, const char *german) {
  if (FKonfiguration && !(FKonfiguration->*field).isEmpty())
    return FKonfiguration->*field;
  return QString::fromUtf8(german);
}
#define CONFIG_TEXT(field, german) ConfigText(&TConfigTexts::field, german)
#else
#define CONFIG_TEXT(field, german) QString::fromUtf8(german)
#endif
} // namespace

QString LNGEncoding() { return CONFIG_TEXT(LNGEncoding, "Kodierung"); }
QString LNGStructogram() { return CONFIG_TEXT(LNGStructogram, "Struktogramm"); }
QString LNGSequenceDiagram() { return CONFIG_TEXT(LNGSequenceDiagram, "Sequenzdiagramm"); }

void SetLanguageInForm(QWidget *form, const QString &section) {
#ifdef VEL_HAS_CONFIG
  if (FKonfiguration)
    FKonfiguration->SetLanguageInForm(section, form);
#else
  Q_UNUSED(form);
  Q_UNUSED(section);
#endif
}

QKeySequence ShortCut(const QString &text) {
#ifdef VEL_HAS_CONFIG
  return BuiltInShortCut(text);
#else
  QString t = text;
  t.replace(QStringLiteral("Strg+"), QStringLiteral("Ctrl+")).replace(QStringLiteral("Umsch+"), QStringLiteral("Shift+"));
  return QKeySequence(t);
#endif
}

bool isDark() {
#ifdef VEL_HAS_CONFIG
  return CFG_OR(FKonfiguration->isDark(), false);
#else
  return false;
#endif
}

QString GUIStyle() {
#ifdef VEL_HAS_CONFIG
  return CFG_OR(FKonfiguration->GUIStyle, QStringLiteral("Windows"));
#else
  return QStringLiteral("Windows");
#endif
}

QString ActiveStyleName() {
#ifdef VEL_HAS_CONFIG
  return TFKonfiguration::ActiveStyleName();
#else
  return QStringLiteral("Windows");
#endif
}

int Schriftgroesse() {
#ifdef VEL_HAS_CONFIG
  return CFG_OR(FKonfiguration->Schriftgroesse, 9);
#else
  return 9;
#endif
}

void LoadGUIStyle(const QString &style) {
#ifdef VEL_HAS_CONFIG
  TFKonfiguration::LoadGUIStyle(style, FKonfiguration ? FKonfiguration->EditorFolder : QString());
#else
  Q_UNUSED(style);
#endif
}

QColor InactiveTabTextColor() {
#ifdef VEL_HAS_CONFIG
  if (FKonfiguration)
    return TColorToQColor(FKonfiguration->DarkTextColor());
#endif
  return Qt::black;
}

void ApplyFonts(QWidget *mainWindow) {
#ifdef VEL_HAS_CONFIG
  if (FKonfiguration)
    FKonfiguration->SetVistaFonts(mainWindow);
#else
  Q_UNUSED(mainWindow);
#endif
}

void ReadAll() {
#ifdef VEL_HAS_CONFIG
  if (FKonfiguration) {
    InstallHooks();
    FKonfiguration->Init();
  }
#endif
}

void SaveAll() {
#ifdef VEL_HAS_CONFIG
  if (FKonfiguration)
    FKonfiguration->ModelToRegistry();
#endif
}

void ShowConfiguration(int node) {
#ifdef VEL_HAS_CONFIG
  if (FKonfiguration)
    FKonfiguration->ShowModalAt(node);
#else
  Q_UNUSED(node);
#endif
}

void ShowAbout(QWidget *parent) {
#ifdef VEL_HAS_SHELL_LOG
  TFAbout about(parent);
  about.exec();
#else
  Q_UNUSED(parent);
#endif
}

QString WebsiteAddress() {
  return QStringLiteral("https://www.velmora.org/fach/informatik/velmd.html");
}

QString BrowserProgramm() {
#ifdef VEL_HAS_CONFIG
  if (FKonfiguration)
    return FKonfiguration->BrowserProgramm;
#endif
  return QString();
}

bool BlockedInternet() {
#ifdef VEL_HAS_CONFIG
  return CFG_OR(FKonfiguration->BlockedInternet, false);
#else
  return false;
#endif
}

QString LNGDoesNotExist() { return CONFIG_TEXT(LNGDoesNotExist, "existiert nicht!"); }

void ReadLNGCommon() {
#ifdef VEL_HAS_CONFIG
  if (FKonfiguration)
    FKonfiguration->ReadLNGCommon();
#endif
}

void SetConfigurationLanguage() {
#ifdef VEL_HAS_CONFIG
  if (FKonfiguration)
    FKonfiguration->SetLanguage();
#endif
}

int BottomDockPanelHeight() {
#ifdef VEL_HAS_CONFIG
  return CFG_OR(FKonfiguration->BottomDockPanelHeight, 150);
#else
  return ReadIntegerU(QStringLiteral("Panel"), QStringLiteral("BottomDockPanelHeight"), 150);
#endif
}

void SetBottomDockPanelHeight(int value) {
#ifdef VEL_HAS_CONFIG
  if (FKonfiguration)
    FKonfiguration->BottomDockPanelHeight = value;
#else
  WriteIntegerU(QStringLiteral("Panel"), QStringLiteral("BottomDockPanelHeight"), value);
#endif
}

int RightDockPanelWidth() {
#ifdef VEL_HAS_CONFIG
  return CFG_OR(FKonfiguration->RightDockPanelWidth, 150);
#else
  return ReadIntegerU(QStringLiteral("Panel"), QStringLiteral("RightDockPanelWidth"), 150);
#endif
}

void SetRightDockPanelWidth(int value) {
#ifdef VEL_HAS_CONFIG
  if (FKonfiguration)
    FKonfiguration->RightDockPanelWidth = value;
#else
  WriteIntegerU(QStringLiteral("Panel"), QStringLiteral("RightDockPanelWidth"), value);
#endif
}

QByteArray ReadBinaryU(const QString &section, const QString &key) {
  QByteArray data;
#ifdef VEL_HAS_CONFIG
  if (FKonfiguration)
    FKonfiguration->ReadBinaryStreamU(section, key, data);
#else
  data = QByteArray::fromHex(ReadStringU(section, key, QString()).toLatin1());
#endif
  return data;
}

void WriteBinaryU(const QString &section, const QString &key, const QByteArray &value) {
#ifdef VEL_HAS_CONFIG
  if (FKonfiguration)
    FKonfiguration->WriteBinaryStreamU(section, key, value);
#else
  WriteStringU(section, key, QString::fromLatin1(value.toHex()));
#endif
}

} // namespace ShellConfig
