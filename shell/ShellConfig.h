#pragma once
// The main window's access to the configuration: settings, language texts, styles and the
// configuration's own windows. One place, so that the shell reads the same keys the same way
// everywhere.
#include <QByteArray>
#include <QColor>
#include <QKeySequence>
#include <QStringList>
#include <QString>
#include <functional>

class QWidget;

namespace ShellConfig {
bool Exists();
QString ReadStringU(const QString &section, const QString &key, const QString &def);
QString ReadStringM(const QString &section, const QString &key, const QString &def); // machine-wide only
int ReadIntegerU(const QString &section, const QString &key, int def);
bool ReadBoolU(const QString &section, const QString &key, bool def);
void WriteStringU(const QString &section, const QString &key, const QString &value);
void WriteIntegerU(const QString &section, const QString &key, int value);
void WriteBoolU(const QString &section, const QString &key, bool value);
// Stored path forms of the portable mode.
QString PortApp(const QString &stored);
QString UnPortApp(const QString &path);

QString Sourcepath(); // [Program] "Sourcepath"
void SetSourcepath(const QString &folder);
bool BAKFiles();             // [Options] "BAKFiles"
bool CheckAge();             // [Options] "CheckAge"
QString TempDir();           // the program's temporary folder, with trailing "/"
QString OpenFilter();        // the open dialog's filter list
bool WindowStateMaximized(); // only stored with the settings
void SetWindowStateMaximized(bool value);
// Lets the configuration hand its options and languages to the main window's documents.
void InstallHooks();
// What the configuration dialog asks of the main window (shell/ConfigurationHost.cpp).
void InstallConfigurationHost();
// The program launcher, created by the main window's Init and freed with it.
void CreateLauncher();
void FreeLauncher();
void SetLauncherLanguage();
// Starts a program without waiting, through the launcher once it exists; false when it failed.
bool StartProgram(const QString &program, const QStringList &arguments);

// Language texts: the configuration's value of a key, empty when the language file has none.
QString LanguageText(const QString &key);
// The language file in use; empty for the built-in German texts.
QString LanguageFile();
QString LNGFile();              // "Datei"
QString LNGAll();               // "Alle"
QString LNGFileAlreadyOpen();   // "%s schon geöffnet!"
QString LNGFileAlreadyExists(); // "%s existiert schon. Überschreiben?"
QString LNGEncoding();          // "Kodierung"
void SetLanguageInForm(QWidget *form, const QString &section);
// A form's own shortcut written with the built-in key names, "Strg+Umsch+S"; a language file
// that renames the keys does not change it.
QKeySequence ShortCut(const QString &text);

// Styles and fonts
bool isDark();
QString GUIStyle();
QString ActiveStyleName(); // "Windows" for the system look
int Schriftgroesse();      // the program's font size
void LoadGUIStyle(const QString &style);
QColor InactiveTabTextColor();
void ApplyFonts(QWidget *mainWindow);

// Life cycle of the settings: read at start, all settings last at shutdown (the workspace
// before them: shell/Workspace.h).
void ReadAll();
void SaveAll();
// The session's settings writes stay in memory; notice is called when one starts to wait, and
// SaveSettings writes them (logged, not shown, when a file cannot be written).
void KeepSettingsInMemory(std::function<void()> notice);
void SaveSettings();

// The configuration's and the log's windows
// The page tree's node to select first; -1 keeps the page last shown.
void ShowConfiguration(int node = -1);
void ShowAbout(QWidget *parent);
QString WebsiteAddress();
QString BrowserProgramm(); // empty when none is configured or registered
bool BlockedInternet();    // [Pascal] "BlockedInternet", machine-wide
QString LNGDoesNotExist(); // "existiert nicht!"

// The language change: the common texts read anew, then the configuration's own texts.
void ReadLNGCommon();
// The class library's texts and Qt's catalogue of the language now chosen.
void SetClassLibraryLanguage();
void SetConfigurationLanguage();

// The remembered sizes of the dock areas ([Panel]) and binary values such as the docking layout.
int BottomDockPanelHeight();
void SetBottomDockPanelHeight(int value);
int RightDockPanelWidth();
void SetRightDockPanelWidth(int value);
QByteArray ReadBinaryU(const QString &section, const QString &key);
void WriteBinaryU(const QString &section, const QString &key, const QByteArray &value);
} // namespace ShellConfig
