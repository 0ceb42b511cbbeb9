#pragma once
// What the structogram core reads of the configuration: the structogram words, the case and
// shadow options and what Pascal generation needs. One process-wide instance, which the window
// fills from the configuration; its defaults are the German built-in values.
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
  // [Structogram]
  int CaseCount = 4;
  bool SwitchWithCaseLine = false;
  int ShadowWidth = 3;
  int GeneratePascalAsProgram = 1; // 0 a procedure, 1 a console program
  QString StructoDatatype = QStringLiteral("double");
  // [Editor]
  bool CommentClosingBrackets = true;
  int Indent = 2;
  // The control-structure templates by tag (1 if, 2 while, 3 for, 4 repeat, 5 case, 9 if-else);
  // a tag without an entry takes its built-in lines.
  QMap<int, QStringList> ControlStructureTemplates;
  // The program template's text for a program name (the code-template provider's template 1);
  // unset or empty takes the built-in program skeleton.
  std::function<QString(const QString &name)> ProgramTemplate;
  // Said when a configured control-structure template lacks a line that generation needs.
  QString LNGTemplateFallback = QStringLiteral("Der Vorlage \"%s\" fehlt eine benötigte Zeile, die eingebaute Vorlage wird verwendet.");

  QString Einrueck() const { return QString(Indent, QLatin1Char(' ')); }
  QString Einrueck2() const { return QString(2 * Indent, QLatin1Char(' ')); }
  // The built-in template of a tag for the indent width; empty for an unknown tag.
  static QStringList BuiltInTemplate(int tag, int indent);
};

TStructogramSettings &StructogramSettings();
