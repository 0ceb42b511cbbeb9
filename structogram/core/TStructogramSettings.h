#pragma once
// What the structogram core takes of the configuration beyond the stored words and options,
// which it reads from the installed settings (StoredStructogramSettings(), EditorSettings()):
// the templates and texts. One
// process-wide instance, which the window fills from the configuration; its defaults are the
// German built-in values.
#include "config/store/EditorSettings.h"
#include "config/store/Settings.h"
#include "config/store/StructogramSettings.h"

#include <QMap>
#include <functional>
#include <QString>
#include <QStringList>

struct TStructogramSettings {
  // The structogram words of the installed settings (StructogramWord).
  static QString Algorithm() { return StructogramWord(&TStoredStructogramSettings::Algorithm); }
  static QString Input() { return StructogramWord(&TStoredStructogramSettings::Input); }
  static QString Output() { return StructogramWord(&TStoredStructogramSettings::Output); }
  static QString While() { return StructogramWord(&TStoredStructogramSettings::While); }
  static QString Repeat() { return StructogramWord(&TStoredStructogramSettings::Repeat); }
  static QString For() { return StructogramWord(&TStoredStructogramSettings::for_); }
  static QString Yes() { return StructogramWord(&TStoredStructogramSettings::Yes); }
  static QString No() { return StructogramWord(&TStoredStructogramSettings::No); }
  static QString Other() { return StructogramWord(&TStoredStructogramSettings::Other); }
  // The words every language gives the structogram words (the built-in German ones, then the
  // language files'): a structogram keeps the words of the language it was made under, and its
  // Pascal reads them under any. Empty: the words in use alone.
  struct TLanguageWords {
    QStringList Algorithm, Input, Output, While, Repeat, For;
  } LanguageWords;
  // The word in use first, then the other languages' words, each once.
  static QStringList WordsOf(const QString &inUse, const QStringList &languages);
  QStringList AlgorithmWords() const { return WordsOf(Algorithm(), LanguageWords.Algorithm); }
  QStringList InputWords() const { return WordsOf(Input(), LanguageWords.Input); }
  QStringList OutputWords() const { return WordsOf(Output(), LanguageWords.Output); }
  QStringList WhileWords() const { return WordsOf(While(), LanguageWords.While); }
  QStringList RepeatWords() const { return WordsOf(Repeat(), LanguageWords.Repeat); }
  QStringList ForWords() const { return WordsOf(For(), LanguageWords.For); }
  // Said when the generator meets words it does not know in any language; %s: the words.
  QString LNGUnknownWords =
      QStringLiteral("Diese Wörter des Struktogramms sind in keiner Sprache bekannt: %s. Es wird kein Pascal erzeugt.");
  QString LNGInvalidFileFormat = QStringLiteral("Ungültiges Dateiformat!");
  QString LNGTooManyDiagrams = QStringLiteral("Die Datei enthält mehr als %d Diagramme und wird nicht geöffnet.");
  QString LNGTooDeep = QStringLiteral(
      "Die Strukturen sind tiefer als %d Ebenen geschachtelt. Ein Struktogramm nimmt höchstens %d Ebenen auf.");
  // The control-structure templates by tag (1 if, 2 while, 3 for, 4 repeat, 5 case, 9 if-else);
  // a tag without an entry takes its built-in lines.
  QMap<int, QStringList> ControlStructureTemplates;
  // The program template's text for a program name (the code-template provider's template 1);
  // unset or empty takes the built-in program skeleton.
  std::function<QString(const QString &name)> ProgramTemplate;
  // Said when a configured control-structure template lacks a line that generation needs.
  QString LNGTemplateFallback =
      QStringLiteral("Der Vorlage \"%s\" fehlt eine benötigte Zeile, die eingebaute Vorlage wird verwendet.");

  // One and two steps of the editor's indent.
  static QString Einrueck();
  static QString Einrueck2();
  // The built-in template of a tag for the indent width; empty for an unknown tag.
  static QStringList BuiltInTemplate(int tag, int indent);
};

TStructogramSettings &StructogramSettings();
