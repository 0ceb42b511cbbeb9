#pragma once
// What the structogram core takes of the configuration beyond the stored options, which it
// reads from the installed settings (StoredStructogramSettings(), EditorSettings()): the
// structogram words, which a configured word replaces, the templates and texts. One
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
  // structogram words
  QString Algorithm = QStringLiteral("Algorithmus");
  QString Input = QStringLiteral("Eingabe:");
  QString Output = QStringLiteral("Ausgabe:");
  QString While = QStringLiteral("wiederhole solange");
  QString Repeat = QStringLiteral("wiederhole bis");
  QString For = QStringLiteral("wiederhole für [i]=[1] bis [n]");
  QString Yes = QStringLiteral("ja");
  QString No = QStringLiteral("nein");
  QString Other = QStringLiteral("sonst");
  QString LNGInvalidFileFormat = QStringLiteral("Ungültiges Dateiformat!");
  // The control-structure templates by tag (1 if, 2 while, 3 for, 4 repeat, 5 case, 9 if-else);
  // a tag without an entry takes its built-in lines.
  QMap<int, QStringList> ControlStructureTemplates;
  // The program template's text for a program name (the code-template provider's template 1);
  // unset or empty takes the built-in program skeleton.
  std::function<QString(const QString &name)> ProgramTemplate;
  // Said when a configured control-structure template lacks a line that generation needs.
  QString LNGTemplateFallback = QStringLiteral("Der Vorlage \"%s\" fehlt eine benötigte Zeile, die eingebaute Vorlage wird verwendet.");

  // One and two steps of the editor's indent.
  static QString Einrueck();
  static QString Einrueck2();
  // The built-in template of a tag for the indent width; empty for an unknown tag.
  static QStringList BuiltInTemplate(int tag, int indent);
};

TStructogramSettings &StructogramSettings();
