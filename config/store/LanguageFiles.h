#pragma once
// Finding the language file and reading its sections, without widgets. One resolver serves the
// start-up step (before the configuration object exists) and the configuration object.
#include <QLocale>
#include <QString>
#include <QStringList>

class StringList;

// The language file for the user's language: none for German, "spanish.ini", "pt-br.ini",
// "dutch.ini", else "english.ini", below editorFolder + "languages/".
QString DefaultLanguageFileFor(QLocale::Language language, const QString &editorFolder);
// The same for the system locale.
QString GetDefaultLanguageFile(const QString &editorFolder);

// The language file chosen now, read directly from the stores (nothing is written): the
// arguments are the command line without the program name. Empty: the built-in German texts.
QString GetLanguageFile(const QStringList &arguments, const QString &editorFolder = QString());

// True for no file, "DEUTSCH.INI" or "GERMAN.INI" (any case).
bool IsGermanLanguageFile(const QString &languageFile);

// Appends the "key=value" lines of the section, in file order, to lines. A missing or unreadable
// file adds nothing.
void ReadLanguageSection(const QString &languageFile, const QString &section, StringList &lines);

// The language of Qt's own catalogue (qtbase_<language>.qm) that goes with the language file:
// "de" when the built-in German texts are active (no file, a missing one, a German one), the
// file's language for the shipped ones ("es", "pt_BR", "nl"), empty where Qt's own English
// texts fit (english.ini, a file of unknown language).
QString QtTranslationsLanguage(const QString &languageFile);

// The locale of the interface's language: German for the built-in texts, the language of a
// shipped file, English for any other file.
QLocale InterfaceLocale(const QString &languageFile);
