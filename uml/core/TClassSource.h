#pragma once
// The class editor's changes to a Pascal class: header, class/interface switch, attributes with
// getters and setters, methods and constructors, reordering. Every change goes through the line
// operations of the text and is guided by the model of its last parse; the text is parsed again
// after each step, so the next step starts from fresh line numbers and no entity of an earlier
// parse is held across a step.
//
// Classes are named by their class number: the position among all classifiers of the model, as
// the line operations count them. Members are named by text: an attribute by its name, a method
// by its operation text without class ("procedure Draw(x: integer)").
#include "kivmodel/Model/TOperation.h"
#include "util/Text.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class TAttribute;
class TClassifier;
class TLineOperations;
class TObjectModel;

// What the writer takes from the configuration and the code templates.
struct TClassEditorTexts {
  QString Einrueck = QStringLiteral("  ");
  QString Einrueck2 = QStringLiteral("    ");
  QString LNGTODO = QStringLiteral("// TODO hier Quelltext einfügen");
  QString LNGGet = QStringLiteral("get");
  QString LNGSet = QStringLiteral("set");
  QString LNGNew = QStringLiteral("Neu");
  bool AttributesAParametersP = false; // attribute names begin with "a", parameter names with "p"
  bool SetterWithoutThis = false;      // setters assign without "self."
  QStringList MethodComment;           // put in front of a new method's implementation
};

struct TAttributeSpec {
  QString Name;
  QString Type;  // empty: none
  QString Value; // as typed; empty: none
  TVisibility Visibility = viPrivate;
};

struct TParamSpec {
  QString Name;
  QString Type;
};

struct TMethodSpec {
  QString Name;
  TOperationType Kind = otProcedure;
  TVisibility Visibility = viPublic;
  QString ReturnType; // functions only
  QList<TParamSpec> Params;

  // As the model writes an operation: "Draw(x: integer): T", "procedure TShape.Draw(...)".
  QString NodeText() const;
  QString ShortText(const QString &ClassName = QString()) const;
  QString LongText() const;
  static TMethodSpec FromOperation(const TOperation *O);
};

class TClassSource {
public:
  // ops: the text's line operations, whose LineModel is the model of the text's last parse;
  // parse: parses the text again into that model.
  TClassSource(TLineOperations *ops, std::function<void()> parse);

  TClassEditorTexts Texts;

  TLineOperations *Ops() const { return FOps; }
  TObjectModel *Model() const;
  void Parse();
  TClassifier *Classifier(int ClassNumber) const;
  int ClassNumber(const TClassifier *C) const;
  static bool IsInterface(const TClassifier *C);
  TAttribute *FindAttribute(int ClassNumber, const QString &Name) const;
  // The first method whose operation text without class is Text.
  TOperation *FindMethod(int ClassNumber, const QString &Text) const;
  // The first method whose node text (name, parameters, return type) is NodeText.
  TOperation *FindMethodByNode(int ClassNumber, const QString &NodeText) const;

  // --- input ---
  // Cleans a name (or, with isType, a type name) in place: 0 unchanged and valid, -1 invalid, else
  // the position (from 1) of the last character removed.
  static int MakeIdentifier(QString &Text, bool IsType);

  // --- texts ---
  static QString Typ2Value(const QString &Type);
  // " = value" as Pascal reads it, or empty for an empty value.
  static QString ValuePart(const QString &Type, const QString &Value);
  QString AttributeLine(const TAttributeSpec &A) const;
  QString AccessorBase(const QString &Name) const;
  QString SetterParameter(const QString &Name) const;
  QString GetterText(const TAttributeSpec &A) const; // the operation text that finds a getter
  QString SetterText(const TAttributeSpec &A) const;
  QString GetterDeclaration(const TAttributeSpec &A) const;
  QString SetterDeclaration(const TAttributeSpec &A) const;
  QString GetterImplementation(const QString &ClassName, const TAttributeSpec &A) const;
  QString SetterImplementation(const QString &ClassName, const TAttributeSpec &A) const;
  QString MethodDeclaration(const TMethodSpec &M) const;
  // The implementation of a method; OldBody is the text between its header and its "end;"
  // (empty for a new one), OldParams the parameters it had.
  QString MethodToPascal(int ClassNumber, const TMethodSpec &M, const QString &OldBody,
                         const QList<TParamSpec> &OldParams = {}) const;
  QString MakeConstructor(int ClassNumber, const TMethodSpec &M, const QString &OldBody,
                          const QList<TParamSpec> &OldParams) const;

  // --- the class header ---
  // Rewrites the header line and, for a new name, every whole-word use of the old one.
  bool ChangeHeader(int ClassNumber, const QString &NewName, bool Abstract, const QString &Extends,
                    const QString &Implements);
  bool SwitchClassInterface(int ClassNumber);

  // --- attributes ---
  // The attribute as its declaration can hold it: Pascal gives a field of a class no initial
  // value there (the constructor assigns it), so a class's attribute is written without one.
  TAttributeSpec AsDeclared(int ClassNumber, const TAttributeSpec &A) const;
  // False when the class has an attribute of that name already.
  bool NewAttribute(int ClassNumber, const TAttributeSpec &A, bool Getter, bool Setter);
  bool ChangeAttribute(int ClassNumber, const QString &OldName, const TAttributeSpec &A, bool Getter, bool Setter);
  bool DeleteAttribute(int ClassNumber, const QString &Name);
  bool HasGetter(int ClassNumber, const TAttributeSpec &A) const;
  bool HasSetter(int ClassNumber, const TAttributeSpec &A) const;
  static TAttributeSpec SpecOf(const TAttribute *A);

  // --- methods ---
  // False when the class has a method of that node text already.
  bool NewMethod(int ClassNumber, const TMethodSpec &M);
  // False when the method is not found or its long text stays the same.
  bool ChangeMethod(int ClassNumber, const QString &OldText, const TMethodSpec &M);
  bool DeleteMethod(int ClassNumber, const QString &Text);
  // The method's body holds more than the placeholder, default results and blank lines.
  bool MethodHasUserCode(int ClassNumber, const QString &Text) const;

  // --- reordering: the member is moved before the target ---
  bool MoveAttribute(int ClassNumber, const QString &Name, const QString &TargetName);
  bool MoveMethod(int ClassNumber, const QString &Text, const QString &TargetText);

private:
  struct TMethodLines {
    bool Found = false;
    int LineS = 0;
    int LineE = 0;
    int ImplStart = 0;
    int ImplEnd = 0;
  };
  TMethodLines LinesOf(int ClassNumber, const QString &Text) const;
  TOperation *FindOperation(int ClassNumber, const QString &Text, QString (*TextOf)(const TOperation *)) const;
  void ReplaceImplementation(const TMethodLines &L, const QString &Text);
  void DeleteImplementation(const TMethodLines &L);
  QString OldBody(const TMethodLines &L) const;
  // Where a new method implementation of the class goes; -1 when the text has no place for it.
  int ProcedureIndex(int ClassNumber) const;
  int ConstructorIndex(int ClassNumber) const;
  // Inserts a member declaration of the visibility into the class (or before an interface's end).
  void InsertDeclaration(int ClassNumber, TVisibility Vis, const QString &Line, bool Attribute);
  void WriteAccessors(int ClassNumber, const TAttributeSpec *Old, const TAttributeSpec &A, bool Getter, bool Setter);
  void WriteAttributeLine(int ClassNumber, const QString &OldName, const TAttributeSpec &A, bool VisibilityChanged);
  void WriteDeclaration(int ClassNumber, const QString &OldText, const TMethodSpec &M, bool VisibilityChanged);
  void SetLine(int Index, const QString &Text);

  TLineOperations *FOps;
  std::function<void()> FParse;
};
