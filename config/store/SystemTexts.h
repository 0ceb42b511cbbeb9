#pragma once
// The texts that belong to the class library rather than to a form: key names of shortcut
// texts, the buttons and titles of message dialogs, colour names. They have German built-in
// values and are replaced once at start from the section "System" of the language file.
#include <QString>
#include <QStringList>

namespace SystemTexts {

// The key ("SmkcCtrl", "SYesButton", "Black" ...) and its built-in German text.
struct Entry {
  const char *Key;
  const char *BuiltIn;
};
// The 66 keys in their fixed order: 18 key names, 27 dialog texts, 21 colour names.
const Entry *Entries(int *count);

// The current text of the key (the built-in one until replaced); empty for an unknown key.
QString Text(const QString &key);
// Replaces one text for the rest of the run; an empty text leaves the current one.
void SetResourceString(const QString &key, const QString &text);
// Back to the built-in texts (tests).
void ResetToBuiltIn();

// The start-up step: reads [System] of the language file and replaces every text that has a
// non-empty value; then hands the dialog button texts to the dialog service. An empty or
// missing file leaves every text German. Returns the file used (empty for German).
QString LoadFromLanguageFile(const QString &languageFile);
// Makes Qt's own texts follow the ones above: the key names of shortcuts as menus show them
// ("Strg+Umsch+S") and the texts of standard dialog buttons ("&Ja", "&Nein"). Installed on the
// running application before every catalogue of Qt's; later replacements take effect at once.
void InstallClassLibraryTranslator();
// Takes it off the application again (tests).
void RemoveClassLibraryTranslator();
// Qt's own catalogue of the language ("de", "pt_BR"; qtbase_<language>.qm from Qt's translations
// folder) for the texts of its dialogs (file and font dialogs, their columns and labels); an
// empty language, or one without a catalogue, leaves Qt's English. Replaces the one installed
// before; false when none is installed now.
bool InstallQtTranslations(const QString &language);
// GetLanguageFile for the command line, then LoadFromLanguageFile, then Qt's catalogue of that
// language (QtTranslationsLanguage), then InstallClassLibraryTranslator (also for German, whose
// key names differ from Qt's).
QString InitClassLibraryTexts(const QStringList &arguments, const QString &editorFolder = QString());
// The language changed while the program runs: every text above back to German, then those of
// the new file, Qt's catalogue of its language and the class library's translator over it.
QString SwitchLanguage(const QString &languageFile);

} // namespace SystemTexts
