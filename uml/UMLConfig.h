#pragma once
// What the class diagram takes from the configuration, in one place. Without a configuration
// object (tests, tools) every value is its default: the in-memory settings, the user's temporary
// folder, the German texts.
#include "config/Configured.h"

#include <QFont>
#include <QString>

class QWidget;
class StringList;

namespace UMLConfig {
bool Exists();
QString TempDir();   // with trailing "/"
QString JavaCache(); // the class cache folder, without trailing "/"; empty when unknown
QString PortApp(const QString &stored);
QString UnPortApp(const QString &path);
// The diagram font of the settings.
QFont UMLFont();
void SetUMLFont(const QFont &font);
void SetShowAlways(bool on);
using Configured::IsDark;
// Translates the form from its language section; afterwards LanguageTexts() holds that section.
using Configured::SetLanguageInForm;
const StringList &LanguageTexts();
// "Ungültiges Dateiformat!" in the configuration's language.
QString InvalidFileFormat();
// "Alle Dateien" in the configuration's language, for the "all files" entry of file dialogs.
QString AllFiles();
using Configured::SetVistaFonts;
// The lines of a language section followed by [Common]; empty with the built-in texts.
StringList LanguageSection(const QString &section);
// The text of the key in the section of the language file, else the German one.
QString LanguageText(const QString &section, const QString &key, const QString &german);
// The path lies in the class cache folder and exists.
bool PathForSystemClass(const QString &path);
// The configuration dialog, shown modally unless it is open already.
void ShowConfiguration();
// Lets the diagrams draw in the colours of the active GUI style; idempotent.
void InstallDiagramStyle();
} // namespace UMLConfig
