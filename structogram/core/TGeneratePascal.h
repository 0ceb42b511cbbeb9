#pragma once
// Pascal from a structogram: a procedure or a console program whose body follows the elements of
// the algorithm, with variable declarations deduced from the assignments and the parameters of
// the title. Control structures are written with the configured control-structure templates; a
// template that lacks a line generation needs is replaced by the built-in one, with a message.
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

class TStrAlgorithm;
class TStrElement;

class TGeneratePascal {
public:
  // The program list of the whole text; an entry may hold line breaks. path names the program
  // when the algorithm has no name.
  QStringList PascalProgram(const TStrAlgorithm &A, const QString &path);
  // The program list as the text of a file: entries joined by CR LF, with a final line break.
  static QString FileText(const QStringList &P);
  // The names the Pascal of the algorithm would declare as its own variables, found from their
  // assignments: of an algorithm made from a routine, the names that routine declared outside.
  QStringList NewNames(const TStrAlgorithm &A);

  QString DataType;
  QString Variables;    // names declared so far, in lower case, each enclosed in "#"
  QStringList Messages; // the template fallbacks of the last run
  // The words of the structogram that the last run read in no language (loop and input words of
  // a language none of the shipped ones is, a head that fits no loop text): the Pascal would not
  // compile and is not to be written.
  QStringList Unknown;

  void GenerateCode(const TStrElement *E, QStringList &P, QStringList &V, const QString &I);
  // One parameter of the title: its kind ("var", "const", "out", "constref" or none), name and
  // type; Typed when the title gives the type, else the type is the default data type.
  struct TParameter {
    QString Kind, Name, Type;
    bool Typed = false;
  };
  // The parameters of the title's list, written as Pascal groups ("a, b: Integer; var c: Real")
  // or as bare names ("a, b").
  QList<TParameter> CollectParameters(const TStrAlgorithm &A);
  // The result type after the title's parameter list (": Integer"), empty for a procedure.
  static QString ResultType(const TStrAlgorithm &A);
  // The parameter list of the head from entries "[kind ]name: type"; neighbours of the same kind
  // and type share one group.
  static QString getAlgorithmParameter(const QStringList &parameters);
  void DeclareVariable(QString s, QStringList &V);
  // The same with the type a name gets when its value gives no hint (empty: the data type).
  void DeclareVariable(QString s, QStringList &V, const QString &fallback);
  // A name that input reads: the data type until an assignment tells better.
  void DeclareInput(const QString &name, QStringList &V);
  // Cuts the next token off text and answers its kind (-1 nothing, 0 hexadecimal without "H",
  // 1 identifier, 2 char, 3 boolean, 4 integer, 5 real, 6 hexadecimal with "H", 7 string,
  // 8 any other character).
  static int NextToken(QString &text, QString &token);
  // "=" becomes ":=" where it stands alone: outside quotes and brackets, not part of "<=", ">=" or
  // "<>". Only the first such "=" is changed, and none after an assignment operator (":=", "+=",
  // "-=", "*=", "/=").
  static QString AssignmentOf(const QString &s);

private:
  struct TTemplate;
  QStringList TemplateFor(int tag);
  QString ForHead(const QString &text, QStringList &V);
  // A loop's condition without the loop word of any language; words before it that no Pascal has
  // are noted as unknown.
  QString Condition(const QStringList &words, const QString &text);
  // A statement that starts with words and a colon, as an input or output word of an unknown
  // language does, is noted unless it is a declared label.
  void NoteForeignLabel(const QString &statement);
  void NoteUnknown(const QString &words);
  QStringList labels_; // the labels the kept declarations declare, in lower case
  // In a program made of a function, the function's name as a value (assigned or read, no call
  // with arguments) is Result; texts and comments stay as they are.
  QString Renamed(const QString &text) const;
  void KnownNames(const TStrAlgorithm &A, const QString &name, bool function);
  int ValueKind(const QString &value, const QString &op) const;
  QString Surface(const QString &value) const;
  bool IsWide(const QString &value) const;
  void Widen(const QString &name, QStringList &V);
  bool OfOwnNamesOnly(const QString &value, const QStringList &V) const;
  int KindOfDeclared(const QString &name) const;
  void Retype(const QString &name, int kind, QStringList &V);
  // Names that only input declared take the kind their uses tell: of the literals a condition
  // compares them with, a string where only a string fits, an integer where only an ordinal does.
  void Hint(QStringList &V);
  QStringList hints_;            // the conditions met, for Hint
  QStringList uses_;             // the statements written, for Hint
  QStringList bounds_;           // the bounds of the for loops, for Hint
  QSet<QString> weak_;           // declared with the data type by input alone
  QHash<QString, int> kinds_;    // the kinds of the names declared from their values
  QHash<QString, int> elements_; // the kinds of the elements of the arrays declared
  QSet<QString> wide_;           // whole numbers declared longint
  int loops_ = 0;                // loops around the element being generated: an empty exit leaves the loop
  QString resultOf_;             // the function's name whose assignments assign Result, else empty
  bool compound_ = false;        // a compound assignment was written
};
