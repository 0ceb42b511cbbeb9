/*
 * Changes Pascal source text from the class model: it writes, replaces, deletes and moves fields,
 * accessors, methods and class headers. A change looks up its element in the model, edits the
 * lines through FOps and calls Parse(), since the edit makes line numbers outdated and a new parse
 * may replace the model's objects. Elements are therefore found again by name or text after a
 * parse, and what is needed longer is copied into specs first. When methods and accessors are
 * written or deleted, implementations come before declarations, because they lie further down and
 * leave the declarations' lines where they are. Model lines count from 1, buffer lines from 0,
 * hence the many "- 1".
 */
#include "uml/core/TClassSource.h"

#include "util/ITextBuffer.h"
#include "editor/core/TLineOperations.h"
#include "kivmodel/Model/TAttribute.h"
#include "kivmodel/Model/TClass.h"
#include "kivmodel/Model/TClassifier.h"
#include "kivmodel/Model/TInterface.h"
#include "kivmodel/Model/TLogicPackage.h"
#include "kivmodel/Model/TObjectModel.h"
#include "kivmodel/Model/TParameter.h"

#include <QRegularExpression>

namespace {

const QString CRLF = QStringLiteral("\r\n");

bool SameText(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

QString TypeName(const TClassifier *c) { return c ? c->GetShortType() : QString(); }

// The lines of a text whose lines each end in CR LF.
QStringList BodyLines(const QString &body) {
  // Splitting "a", CR LF, "b", CR LF gives a third, empty piece behind the last line end, which is
  // dropped. An empty text gives an empty list, while blank lines inside the text stay.
  QStringList lines = body.split(CRLF);
  if (!lines.isEmpty() && lines.last().isEmpty())
    lines.removeLast();
  return lines;
}

QString Joined(const QStringList &lines) {
  QString s;
  for (const QString &l : lines)
    s += l + CRLF;
  return s;
}

// "result := ..." as a statement of its own, the only lines a procedure cannot keep.
bool IsResultAssignment(const QString &line) {
  static const QRegularExpression re(QStringLiteral("^\\s*result\\s*:="), QRegularExpression::CaseInsensitiveOption);
  return re.match(line).hasMatch();
}

// An assignment whose target is the attribute, with or without "self.".
bool AssignsTo(const QString &line, const QString &attribute) {
  // The name is escaped because it goes into a pattern. Only blanks may stand between it and ":=",
  // so for "count" the line "self.count := 1;" matches, but "count2:= 1;" does not.
  const QRegularExpression re(QStringLiteral("^\\s*(self\\s*\\.\\s*)?") + QRegularExpression::escape(attribute) +
                                  QStringLiteral("\\s*:="),
                              QRegularExpression::CaseInsensitiveOption);
  return re.match(line).hasMatch();
}

bool IsInheritedCall(const QString &line) {
  static const QRegularExpression re(QStringLiteral("^\\s*inherited\\b"), QRegularExpression::CaseInsensitiveOption);
  return re.match(line).hasMatch();
}

// The values a generated function body returns, which a new return type may replace.
bool IsDefaultValue(const QString &v) {
  for (const char *d : {"0", "#0", "false", "''", "nil"})
    if (SameText(v, QLatin1String(d)))
      return true;
  return false;
}

} // namespace

// ---------------------------------------------------------------- method specs

QString TMethodSpec::NodeText() const {
  // Parameters without a type are left out. A function Add with x: integer and an untyped y,
  // returning double, gives "Add(x: integer): double"; with no typed parameter the brackets are
  // missing too.
  QString s = Name;
  QStringList params;
  for (const TParamSpec &p : Params)
    if (!p.Type.isEmpty())
      params << p.Name + QStringLiteral(": ") + p.Type;
  if (!params.isEmpty())
    s += QLatin1Char('(') + params.join(QStringLiteral("; ")) + QLatin1Char(')');
  if (Kind == otFunction)
    s += QStringLiteral(": ") + ReturnType;
  return s;
}

QString TMethodSpec::ShortText(const QString &ClassName) const {
  QString s = OperationKeyword(Kind);
  if (!ClassName.isEmpty())
    s += ClassName + QLatin1Char('.');
  return s + NodeText();
}

// ChangeMethod compares these texts to find out whether the declaration or its visibility would
// change at all.
QString TMethodSpec::LongText() const { return VisibilityToStr(Visibility) + QLatin1Char(' ') + ShortText(); }

// Names and types are copied as text, so the spec stays usable after a parse. A missing return
// type or parameter type becomes an empty string.
TMethodSpec TMethodSpec::FromOperation(const TOperation *O) {
  TMethodSpec m;
  m.Name = O->Name();
  m.Kind = O->OperationType();
  m.Visibility = O->Visibility();
  m.ReturnType = TypeName(O->ReturnValue());
  for (TModelEntity *e : O->Parameters()) {
    auto *p = static_cast<TParameter *>(e);
    m.Params.append({p->Name(), TypeName(p->TypeClassifier())});
  }
  return m;
}

// ---------------------------------------------------------------- the model

TClassSource::TClassSource(TLineOperations *ops, std::function<void()> parse) : FOps(ops), FParse(std::move(parse)) {}

TObjectModel *TClassSource::Model() const { return FOps->LineModel(); }

// Without a callback nothing is parsed, and the following steps go on with the model as it is.
void TClassSource::Parse() {
  if (FParse)
    FParse();
}

TClassifier *TClassSource::Classifier(int ClassNumber) const { return FOps->getClassifier(ClassNumber); }

// The number is the position in the model's walk over all classifiers, counted from 0. Objects are
// compared by address, so C must belong to the current model; a pointer kept from before a parse
// may give -1.
int TClassSource::ClassNumber(const TClassifier *C) const {
  if (!Model() || !C)
    return -1;
  IModelIteratorPtr it = Model()->ModelRoot()->GetAllClassifiers();
  for (int i = 0; it->HasNext(); ++i)
    if (it->Next() == C)
      return i;
  return -1;
}

bool TClassSource::IsInterface(const TClassifier *C) { return C && C->InheritsFrom(ClassOf<TInterface>()); }

// The comparison respects case, although Pascal does not. The result belongs to the model, so it
// should not be used after the next Parse().
TAttribute *TClassSource::FindAttribute(int ClassNumber, const QString &Name) const {
  const TClassifier *c = Classifier(ClassNumber);
  if (!c || Name.isEmpty())
    return nullptr;
  IModelIteratorPtr it = c->GetAttributes();
  while (it->HasNext()) {
    auto *a = static_cast<TAttribute *>(it->Next());
    if (a->Name() == Name)
      return a;
  }
  return nullptr;
}

// TextOf decides which written form of an operation is compared; the first operation with exactly
// that text wins. An empty text finds nothing, which the writing methods use to say "there is no
// old method".
TOperation *TClassSource::FindOperation(int ClassNumber, const QString &Text,
                                        QString (*TextOf)(const TOperation *)) const {
  const TClassifier *c = Classifier(ClassNumber);
  if (!c || Text.isEmpty())
    return nullptr;
  IModelIteratorPtr it = c->GetOperations();
  while (it->HasNext()) {
    auto *o = static_cast<TOperation *>(it->Next());
    if (TextOf(o) == Text)
      return o;
  }
  return nullptr;
}

// The text is the heading with its keyword and without the class name, the form that ShortText,
// GetterText and SetterText build. If one of them changes its blanks or its order, existing
// methods are no longer found.
TOperation *TClassSource::FindMethod(int ClassNumber, const QString &Text) const {
  return FindOperation(ClassNumber, Text, [](const TOperation *o) { return o->toShortString(); });
}

// Compares the heading without its keyword, the counterpart of NodeText().
TOperation *TClassSource::FindMethodByNode(int ClassNumber, const QString &NodeText) const {
  return FindOperation(ClassNumber, NodeText, [](const TOperation *o) { return o->toShortStringNode(); });
}

// Takes a copy of the line numbers, valid until the text changes. ImplStart and ImplEnd are set
// only for a method with source and a sensible range, so callers test ImplStart > 0 before they
// touch an implementation; Found alone only says that the method is declared.
TClassSource::TMethodLines TClassSource::LinesOf(int ClassNumber, const QString &Text) const {
  TMethodLines l;
  if (const TOperation *o = FindMethod(ClassNumber, Text)) {
    l.Found = true;
    l.LineS = o->LineS();
    l.LineE = o->LineE();
    if (o->hasSourceCode && o->ImplementationStartLine() > 0 &&
        o->ImplementationEndLine() >= o->ImplementationStartLine()) {
      l.ImplStart = o->ImplementationStartLine();
      l.ImplEnd = o->ImplementationEndLine();
    }
  }
  return l;
}

void TClassSource::SetLine(int Index, const QString &Text) {
  ITextBuffer *b = FOps->TextBuffer();
  // An index outside the text is ignored, and the buffer is then not marked as modified.
  if (Index < 0 || Index >= b->LineCount())
    return;
  b->SetLine(Index, Text);
  b->MarkModified();
}

// ---------------------------------------------------------------- input

int TClassSource::MakeIdentifier(QString &Text, bool IsType) {
  // Cleans Text in place and returns 0 when nothing was removed, -1 when the input cannot be used,
  // else a position for the cursor. For "1a-b" the leading "1" goes (result 1), then the "-" at
  // index 1 (result 2), and "ab" remains. The typed text is kept for the check of reserved words
  // at the end.
  const QString typed = Text;
  const QString umlauts = QStringLiteral("äöüÄÖÜß");
  const auto isLetter = [](QChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_'; };
  int result = 0;
  while (!Text.isEmpty() && !isLetter(Text.at(0)) && Text.at(0) != u'$' && !umlauts.contains(Text.at(0))) {
    Text.remove(0, 1);
    result = 1;
  }
  // Type names may also hold dots, square brackets and angle brackets, as in "Unit1.TList<T>"; in
  // other names these are removed.
  const QString extra = IsType ? umlauts + QStringLiteral(".[]<>") : umlauts;
  for (int i = 1; i < Text.size();) {
    const QChar c = Text.at(i);
    if (isLetter(c) || (c >= u'0' && c <= u'9') || extra.contains(c)) {
      ++i;
    } else {
      Text.remove(i, 1);
      result = i + 1;
    }
  }
  // Looks at the first opening and the first closing bracket only: it reports an opening one with
  // no closing one behind it, or a closing one alone.
  const auto unbalanced = [](const QString &s, QChar open, QChar close) {
    const qsizetype o = s.indexOf(open), c = s.indexOf(close);
    return (o >= 0 && (c < 0 || c < o)) || (c >= 0 && o < 0);
  };
  QString brackets = Text;
  // Complete pairs are taken out first so that a later open bracket shows up: "a[][" leaves "a["
  // and is refused, although its first pair is in order.
  brackets.remove(QStringLiteral("[]"));
  if (unbalanced(brackets, u'[', u']') || unbalanced(Text, u'<', u'>'))
    return -1;
  // An empty type argument such as "TList<>" is refused as well.
  if (const qsizetype o = Text.indexOf(u'<'), c = Text.indexOf(u'>');
      o >= 0 && c > o && Trim(Text.mid(o + 1, c - o - 1)).isEmpty())
    return -1;
  for (const char *word : {"public", "protected", "private"})
    if (typed == QLatin1String(word))
      return -1;
  return result;
}

// ---------------------------------------------------------------- texts

QString TClassSource::Typ2Value(const QString &Type) {
  // Pascal names its types without regard to case.
  for (const char *t : {"integer", "double", "real", "word", "byte", "shortint"})
    if (SameText(Type, QLatin1String(t)))
      return QStringLiteral("0");
  if (SameText(Type, QLatin1String("char")))
    return QStringLiteral("#0");
  if (SameText(Type, QLatin1String("boolean")))
    return QStringLiteral("false");
  if (SameText(Type, QLatin1String("string")))
    return QStringLiteral("''");
  return QStringLiteral("nil");
}

// Gives the piece to append behind the type, such as " = 5", or nothing when the value is blank.
// Types other than char and string take the trimmed value as it was typed.
QString TClassSource::ValuePart(const QString &Type, const QString &Value) {
  const QString v = Trim(Value);
  if (v.isEmpty())
    return QString();
  QString pascal;
  if (SameText(Type, QLatin1String("char"))) {
    static const QRegularExpression ordinal(QStringLiteral("^#\\d+$"));
    if (ordinal.match(v).hasMatch()) {
      pascal = v;
    } else {
      // Quotes are stripped and the first character is quoted again: abc becomes 'a', and a value
      // of nothing but quotes becomes #0. Ordinals such as #65 were taken over unchanged above.
      const QString c = QString(v).remove(QLatin1Char('\''));
      pascal = c.isEmpty() ? QStringLiteral("#0") : QLatin1Char('\'') + c.left(1) + QLatin1Char('\'');
    }
  } else if (SameText(Type, QLatin1String("string"))) {
    // A quoted value (as the model gives it back) is taken without its quotes, so applying it
    // again keeps it as it is.
    QString inner = v;
    // The input it's is written as 'it''s'. When that comes back from the model, the outer quotes
    // go and the doubled one becomes single, so the line below produces 'it''s' again and not ever
    // more quotes.
    if (v.size() >= 2 && v.startsWith(QLatin1Char('\'')) && v.endsWith(QLatin1Char('\'')))
      inner = v.mid(1, v.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
    else if (v.size() >= 2 && v.startsWith(QLatin1Char('"')) && v.endsWith(QLatin1Char('"')))
      inner = v.mid(1, v.size() - 2);
    pascal = QLatin1Char('\'') + inner.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
  } else {
    pascal = v;
  }
  return QStringLiteral(" = ") + pascal;
}

QString TClassSource::AttributeLine(const TAttributeSpec &A) const {
  QString s = Texts.Einrueck2 + A.Name;
  if (!A.Type.isEmpty())
    s += QStringLiteral(": ") + A.Type;
  return s + ValuePart(A.Type, A.Value) + QLatin1Char(';');
}

// With the a/p option "aName" gives "Name", so the getter is named after the bare word. An
// attribute called just "a" keeps its letter and becomes "A", otherwise nothing would be left.
QString TClassSource::AccessorBase(const QString &Name) const {
  QString n = Name;
  if (Texts.AttributesAParametersP && n.size() > 1 && n.startsWith(QLatin1Char('a')))
    n.remove(0, 1);
  if (!n.isEmpty())
    n[0] = n.at(0).toUpper();
  return n;
}

// With the a/p option "aName" gets the parameter "pName". When the setter is written without
// "self.", LNGNew is appended, so that the parameter does not hide the attribute of the same name.
QString TClassSource::SetterParameter(const QString &Name) const {
  QString n = Name;
  if (Texts.AttributesAParametersP && n.startsWith(QLatin1Char('a')))
    n[0] = QLatin1Char('p');
  if (Texts.SetterWithoutThis)
    n += Texts.LNGNew;
  return n;
}

// Serves both as the start of the declaration and as the search text for FindMethod, which is how
// an existing getter is recognised.
QString TClassSource::GetterText(const TAttributeSpec &A) const {
  return QStringLiteral("function ") + Texts.LNGGet + AccessorBase(A.Name) + QStringLiteral(": ") + A.Type;
}

QString TClassSource::SetterText(const TAttributeSpec &A) const {
  return QStringLiteral("procedure ") + Texts.LNGSet + AccessorBase(A.Name) + QLatin1Char('(') +
         SetterParameter(A.Name) + QStringLiteral(": ") + A.Type + QLatin1Char(')');
}

QString TClassSource::GetterDeclaration(const TAttributeSpec &A) const {
  return Texts.Einrueck2 + GetterText(A) + QLatin1Char(';');
}

QString TClassSource::SetterDeclaration(const TAttributeSpec &A) const {
  return Texts.Einrueck2 + SetterText(A) + QLatin1Char(';');
}

QString TClassSource::GetterImplementation(const QString &ClassName, const TAttributeSpec &A) const {
  const QString &E = Texts.Einrueck;
  return E + QStringLiteral("function ") + ClassName + QLatin1Char('.') + Texts.LNGGet + AccessorBase(A.Name) +
         QStringLiteral(": ") + A.Type + QLatin1Char(';') + CRLF + E + QStringLiteral("begin") + CRLF + E +
         QStringLiteral("  result:= ") + A.Name + QLatin1Char(';') + CRLF + E + QStringLiteral("end;") + CRLF + CRLF;
}

QString TClassSource::SetterImplementation(const QString &ClassName, const TAttributeSpec &A) const {
  const QString &E = Texts.Einrueck;
  const QString param = SetterParameter(A.Name);
  // Works together with SetterParameter: either "self." or the different parameter name tells the
  // attribute and the parameter apart in the assignment.
  const QString target = Texts.SetterWithoutThis ? A.Name : QStringLiteral("self.") + A.Name;
  return E + QStringLiteral("procedure ") + ClassName + QLatin1Char('.') + Texts.LNGSet + AccessorBase(A.Name) +
         QLatin1Char('(') + param + QStringLiteral(": ") + A.Type + QStringLiteral("); ") + CRLF + E +
         QStringLiteral("begin") + CRLF + E + E + target + QStringLiteral(":= ") + param + QLatin1Char(';') + CRLF + E +
         QStringLiteral("end;") + CRLF + CRLF;
}

QString TClassSource::MethodDeclaration(const TMethodSpec &M) const {
  return Texts.Einrueck2 + M.ShortText() + QLatin1Char(';');
}

QString TClassSource::MethodToPascal(int ClassNumber, const TMethodSpec &M, const QString &OldBody,
                                     const QList<TParamSpec> &OldParams) const {
  const TClassifier *c = Classifier(ClassNumber);
  const QString className = c ? c->ShortName() : QString();
  const QString &E = Texts.Einrueck, &E2 = Texts.Einrueck2;
  const QString H = E + M.ShortText(className) + QLatin1Char(';') + CRLF;
  const QString F = E + QStringLiteral("end;") + CRLF + CRLF;
  QString text;
  if (M.Kind == otConstructor) {
    text = MakeConstructor(ClassNumber, M, OldBody, OldParams);
  } else if (M.Kind != otFunction) {
    if (OldBody.isEmpty()) {
      text = H + E + QStringLiteral("begin") + CRLF + E2 + Texts.LNGTODO + CRLF + E2 + CRLF + F;
    } else {
      // A function may have been turned into a procedure, where an assignment to result would not
      // compile. Only lines that begin with one are dropped.
      QStringList kept;
      for (const QString &l : BodyLines(OldBody))
        if (!IsResultAssignment(l))
          kept << l;
      text = H + Joined(kept) + F;
    }
  } else {
    const QString D = Typ2Value(M.ReturnType);
    // The look-behind keeps out names that merely end in "result", such as "myresult", and members
    // such as "x.result". The group takes the value up to the semicolon.
    static const QRegularExpression result(QStringLiteral("(?<![\\w.])result\\s*:=([^;]*)"),
                                           QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = result.match(OldBody);
    // A body that never sets its result, for example one that was a procedure before, gets the
    // default value of the type as its last statement.
    if (!m.hasMatch()) {
      const QString last = E2 + QStringLiteral("result:= ") + D + QLatin1Char(';') + CRLF;
      if (OldBody.isEmpty())
        text = H + E + QStringLiteral("begin") + CRLF + E2 + Texts.LNGTODO + CRLF + last + F;
      else
        text = H + OldBody + last + F;
    } else {
      QString body = OldBody;
      // A generated value follows the new type, and a user's own value stays: on a change from
      // integer to boolean "result:= 0;" becomes "result:= false;", while "result:= a + b;" is
      // kept. Only the first assignment is looked at.
      if (IsDefaultValue(Trim(m.captured(1))))
        body.replace(m.capturedStart(1), m.capturedLength(1), QLatin1Char(' ') + D);
      text = H + body + F;
    }
  }
  // Only a new method gets the comment template: the parser does not tell whether a method has
  // its comment, and a changed one would collect a copy at every apply.
  if (OldBody.isEmpty() && !Texts.MethodComment.isEmpty()) {
    QString comment;
    // Template lines with "@return" make sense only for functions and are left out for other
    // kinds.
    for (const QString &l : Texts.MethodComment)
      if (M.Kind == otFunction || !l.contains(QLatin1String("@return")))
        comment += l + CRLF;
    text = comment + text;
  }
  return text;
}

// Combines the old body with generated lines. Attributes get a matching parameter or a default
// value, unused parameters may serve an inherited constructor, and old lines that are generated
// again are removed, so that applying the same change twice does not double them. The generated
// block stands behind the kept lines, right before "end;".
QString TClassSource::MakeConstructor(int ClassNumber, const TMethodSpec &M, const QString &OldBody,
                                      const QList<TParamSpec> &OldParams) const {
  const TClassifier *c = Classifier(ClassNumber);
  const QString className = c ? c->ShortName() : QString();
  const QString &E = Texts.Einrueck, &E2 = Texts.Einrueck2;
  // A parameter feeds the attribute of its name, or with the a/p option the attribute whose
  // name has "a" where the parameter has "p".
  const auto feeds = [this](const TParamSpec &p, const QString &attr, const QString &type) {
    // Types are compared without case, names with it. A parameter without a type feeds no
    // attribute.
    if (p.Type.isEmpty() || !SameText(p.Type, type))
      return false;
    if (p.Name == attr)
      return true;
    return Texts.AttributesAParametersP && attr.size() > 1 && attr.startsWith(QLatin1Char('a')) &&
           p.Name == QLatin1Char('p') + attr.mid(1);
  };
  struct Attr {
    QString name, type;
    bool hasValue;
  };
  QList<Attr> attributes;
  if (c) {
    IModelIteratorPtr it = c->GetAttributes();
    while (it->HasNext()) {
      auto *a = static_cast<TAttribute *>(it->Next());
      // The model lists properties among the attributes; they are skipped here, so the constructor
      // assigns fields only.
      if (!a->InheritsFrom(ClassOf<TProperty>()))
        attributes.append({a->Name(), TypeName(a->TypeClassifier()), !a->Value().isEmpty()});
    }
  }
  // The attributes whose parameter went away lose the assignment from it.
  QStringList orphaned;
  // Parameters are matched by name, so a renamed one counts as removed. If "name: string" goes,
  // the attribute "name" is noted and its line "self.name:= name;" is dropped below.
  for (const TParamSpec &old : OldParams) {
    bool kept = false;
    for (const TParamSpec &p : M.Params)
      kept = kept || p.Name == old.Name;
    if (kept)
      continue;
    for (const Attr &a : attributes)
      if (feeds(old, a.name, a.type))
        orphaned << a.name;
  }
  QStringList body;
  for (const QString &l : BodyLines(OldBody)) {
    bool drop = IsResultAssignment(l);
    for (const QString &a : orphaned)
      drop = drop || AssignsTo(l, a);
    if (!drop)
      body << l;
  }
  // Marks parameters that already feed an attribute. Each feeds at most one, and the unmarked ones
  // remain as candidates for the inherited call.
  QList<bool> used(M.Params.size(), false);
  QStringList block;
  for (const Attr &a : attributes) {
    int p = -1;
    for (int i = 0; i < M.Params.size() && p < 0; ++i)
      if (!used[i] && feeds(M.Params[i], a.name, a.type))
        p = i;
    if (p >= 0) {
      block << E2 + QStringLiteral("self.") + a.name + QStringLiteral(":= ") + M.Params[p].Name + QLatin1Char(';');
      used[p] = true;
    } else if (!a.hasValue && !a.type.isEmpty()) {
      // An attribute without a parameter and without a value of its own starts with the default of
      // its type. If the body already assigns something else, such as "count:= 5;", that line
      // stays and no "count:= 0;" is written behind it, which would overwrite it.
      const QString line = E2 + a.name + QStringLiteral(":= ") + Typ2Value(a.type) + QLatin1Char(';');
      bool userAssigns = false;
      for (const QString &l : body)
        userAssigns = userAssigns || (AssignsTo(l, a.name) && Trim(l) != Trim(line));
      if (!userAssigns)
        block << line;
    }
  }
  // The ancestor's first constructor that the remaining parameters can serve.
  QString inherited;
  // The cast gives null for an interface or a missing classifier, and then no inherited call is
  // made.
  if (const auto *cls = dynamic_cast<const TClass *>(c); cls && cls->Ancestor()) {
    QStringList candidates;
    for (int i = 0; i < M.Params.size(); ++i)
      if (!used[i] && !M.Params[i].Type.isEmpty())
        candidates << M.Params[i].Name + QStringLiteral(": ") + M.Params[i].Type;
    IModelIteratorPtr it = cls->Ancestor()->GetOperations();
    while (it->HasNext() && inherited.isEmpty()) {
      auto *o = static_cast<TOperation *>(it->Next());
      if (o->OperationType() != otConstructor)
        continue;
      QStringList names;
      // Each parameter of the ancestor's constructor must be found with the same name and type
      // among the candidates, since the call passes them by name. A constructor without parameters
      // fits at once, so it wins if it is listed first.
      bool fits = true;
      for (TModelEntity *e : o->Parameters()) {
        auto *p = static_cast<TParameter *>(e);
        fits = fits && p->TypeClassifier() &&
               candidates.contains(p->Name() + QStringLiteral(": ") + TypeName(p->TypeClassifier()));
        names << p->Name();
      }
      if (fits)
        inherited =
            E2 + QStringLiteral("inherited ") + o->Name() +
            (names.isEmpty() ? QString() : QLatin1Char('(') + names.join(QStringLiteral(", ")) + QLatin1Char(')')) +
            QLatin1Char(';');
    }
  }
  if (!inherited.isEmpty())
    block.prepend(inherited);
  // Old lines that the block writes again go; so does an older inherited call.
  QStringList kept;
  for (const QString &l : body) {
    bool generated = !inherited.isEmpty() && IsInheritedCall(l);
    for (const QString &b : block)
      generated = generated || Trim(l) == Trim(b);
    if (!generated)
      kept << l;
  }
  QString text = E + M.ShortText(className) + QLatin1Char(';') + CRLF;
  // An old body brings its own "begin", together with local declarations before it; only a new
  // constructor needs one written here.
  if (OldBody.isEmpty())
    text += E + QStringLiteral("begin") + CRLF;
  else
    text += Joined(kept);
  return text + Joined(block) + E + QStringLiteral("end;") + CRLF + CRLF;
}

// ---------------------------------------------------------------- the class header

bool TClassSource::ChangeHeader(int ClassNumber, const QString &NewName, bool Abstract, const QString &Extends,
                                const QString &Implements) {
  const TClassifier *c = Classifier(ClassNumber);
  const QString name = Trim(NewName);
  if (!c || name.isEmpty())
    return false;
  const bool isClass = !IsInterface(c);
  const QString oldName = c->ShortName();
  const QString suffix = isClass ? QStringLiteral(" = class") : QStringLiteral(" = interface");
  // The search text, such as "TOld = class", is exact: the header must be written with single
  // blanks around "=" to be found.
  const QString find = oldName + suffix;
  QString header = name + suffix;
  if (Abstract)
    header += QStringLiteral(" abstract");
  const auto entries = [](const QString &s) {
    QStringList list;
    for (const QString &e : s.split(QLatin1Char(',')))
      if (!Trim(e).isEmpty())
        list << Trim(e);
    return list;
  };
  bool open = false;
  const QString extends = Trim(Extends);
  if (!extends.isEmpty()) {
    if (isClass) {
      // A class has one ancestor, so only the text up to the first word delimiter counts. An
      // interface may extend several, which are taken as a list in the other branch.
      int end = 0;
      while (end < extends.size() && !TLineOperations::IsWordDelimiter(extends.at(end)))
        ++end;
      if (end > 0) {
        header += QStringLiteral(" (") + extends.left(end);
        open = true;
      }
    } else if (const QStringList list = entries(extends); !list.isEmpty()) {
      header += QStringLiteral(" (") + list.join(QStringLiteral(", "));
      open = true;
    }
  }
  if (isClass) {
    if (const QStringList list = entries(Implements); !list.isEmpty()) {
      // The ancestor and the interfaces share one pair of brackets: TMy with the ancestor TBase
      // and "IOne, ITwo" gives "TMy = class (TBase, IOne, ITwo)". Without an ancestor the list
      // opens the bracket itself.
      header += open ? QStringLiteral(", ") : QStringLiteral(" (");
      header += list.join(QStringLiteral(", "));
      open = true;
    }
  }
  if (open)
    header += QLatin1Char(')');
  // The class's own header line, not its forward declaration or a longer name that holds the text.
  const auto isHeader = [&](int i) {
    const QString l = FOps->getLine(i);
    const qsizetype p = l.indexOf(find);
    return p >= 0 && (p == 0 || TLineOperations::IsWordDelimiter(l.at(p - 1))) &&
           !Trim(l.mid(p + find.size())).startsWith(QLatin1Char(';'));
  };
  int index = -1;
  const int count = FOps->TextBuffer()->LineCount();
  // The search starts at the line the model knows, which finds the right place quickly; the second
  // loop covers a header that stands above it because the model is out of date.
  for (int i = qMax(0, c->LineS() - 1); i < count && index < 0; ++i)
    if (isHeader(i))
      index = i;
  for (int i = 0; i < count && index < 0; ++i)
    if (isHeader(i))
      index = i;
  if (index < 0)
    return false;
  // The line keeps its indentation.
  const QString line = FOps->getLine(index);
  qsizetype blanks = 0;
  while (blanks < line.size() && (line.at(blanks) == QLatin1Char(' ') || line.at(blanks) == QLatin1Char('\t')))
    ++blanks;
  header.prepend(line.left(blanks));
  // Nothing to change: the text stays unmodified and is not parsed, and the caller sees false.
  if (line == header && name == oldName)
    return false;
  SetLine(index, header);
  // The header already has the new name; this renames the other occurrences, for example those in
  // the headings of the implementations. The model is parsed only afterwards, when the text is
  // consistent again.
  if (name != oldName)
    FOps->ReplaceWord(oldName, name, true);
  Parse();
  return true;
}

bool TClassSource::SwitchClassInterface(int ClassNumber) {
  const TClassifier *c = Classifier(ClassNumber);
  if (!c)
    return false;
  const QString n = c->ShortName();
  if (IsInterface(c)) {
    FOps->ReplaceWord(n + QStringLiteral(" = interface"), n + QStringLiteral(" = class"), true);
  } else {
    // An interface cannot be abstract.
    FOps->ReplaceWord(n + QStringLiteral(" = class abstract"), n + QStringLiteral(" = interface"), true);
    // Must come after the longer text: run first, it would turn "TMy = class abstract" into "TMy =
    // interface abstract", which the other replacement no longer finds.
    FOps->ReplaceWord(n + QStringLiteral(" = class"), n + QStringLiteral(" = interface"), true);
  }
  Parse();
  return true;
}

// ---------------------------------------------------------------- attributes

TAttributeSpec TClassSource::SpecOf(const TAttribute *A) {
  // Copies everything by value, so the spec can still describe the old attribute after a parse.
  return {A->Name(), TypeName(A->TypeClassifier()), A->Value(), A->Visibility()};
}

// A getter counts only if its name and type match the attribute's; one with another return type is
// not recognised.
bool TClassSource::HasGetter(int ClassNumber, const TAttributeSpec &A) const {
  return FindMethod(ClassNumber, GetterText(A));
}

bool TClassSource::HasSetter(int ClassNumber, const TAttributeSpec &A) const {
  return FindMethod(ClassNumber, SetterText(A));
}

// Finds the place for a new declaration by kind of classifier and member. It does not parse, so
// the callers do that afterwards.
void TClassSource::InsertDeclaration(int ClassNumber, TVisibility Vis, const QString &Line, bool Attribute) {
  TClassifier *c = Classifier(ClassNumber);
  if (!c)
    return;
  if (IsInterface(c)) { // no sections: before the interface's end
    if (c->LineE() > 0)
      FOps->InsertLinesAt(c->LineE() - 1, Line);
    return;
  }
  if (!Attribute) {
    FOps->InsertProcedureHead(ClassNumber, Vis, Line);
    return;
  }
  // Fields stand before the section's methods and properties, which they may not follow.
  int n = FOps->InsertVisibility(c, Vis);
  IModelIteratorPtr it = c->GetAttributes();
  while (it->HasNext()) {
    const TModelEntity *a = it->Next();
    if (a->Visibility() == Vis && !a->InheritsFrom(ClassOf<TProperty>()) && a->LineS() >= n)
      n = qMax(n, qMax(a->LineS(), a->LineE()));
  }
  FOps->InsertLinesAt(n, Line);
}

// The index of the line where the model sees the end of the class's implementation, so that a new
// method goes in front of it; -1 when there is none.
int TClassSource::ProcedureIndex(int ClassNumber) const {
  const TClassifier *c = Classifier(ClassNumber);
  return c && c->EndImplementationLine > 0 ? c->EndImplementationLine - 1 : -1;
}

// Constructors go in front of the class's first implemented method, found as the smallest start
// line, as the model's order need not be that of the text. If nothing is implemented yet, they go
// to the start of the implementation section; -1 means there is no such section.
int TClassSource::ConstructorIndex(int ClassNumber) const {
  const TClassifier *c = Classifier(ClassNumber);
  if (!c)
    return -1;
  int first = 0;
  IModelIteratorPtr it = c->GetOperations();
  while (it->HasNext()) {
    const auto *o = static_cast<TOperation *>(it->Next());
    if (o->hasSourceCode && o->ImplementationStartLine() > 0 && (first == 0 || o->ImplementationStartLine() < first))
      first = o->ImplementationStartLine();
  }
  if (first > 0)
    return first - 1;
  if (c->StartImplementationLine <= 0)
    return -1;
  // After the implementation section's uses clause, which must come first.
  int i = c->StartImplementationLine;
  const int count = FOps->TextBuffer()->LineCount();
  while (i < count && Trim(FOps->getLine(i)).isEmpty())
    ++i;
  static const QRegularExpression uses(QStringLiteral("^\\s*uses\\b"), QRegularExpression::CaseInsensitiveOption);
  if (i < count && uses.match(FOps->getLine(i)).hasMatch()) {
    // A uses clause may run over several lines, so its end is the first line with a semicolon. If
    // none follows, the loop stops at the end of the text and qMin keeps the index there.
    while (i < count && !FOps->getLine(i).contains(QLatin1Char(';')))
      ++i;
    return qMin(i + 1, count);
  }
  // The blank lines were skipped only to look for a uses clause. Without one, the place is
  // directly below the section's first line.
  return c->StartImplementationLine;
}

void TClassSource::ReplaceImplementation(const TMethodLines &L, const QString &Text) {
  if (L.ImplStart <= 0)
    return;
  FOps->DeleteBlock(L.ImplStart - 1, L.ImplEnd - 1);
  // The new text ends with a blank line of its own; without this step another one would be added
  // with every change.
  FOps->DeleteEmptyLines(L.ImplStart - 1);
  FOps->InsertLinesAt(L.ImplStart - 1, Text);
}

void TClassSource::DeleteImplementation(const TMethodLines &L) {
  if (L.ImplStart <= 0)
    return;
  FOps->DeleteBlock(L.ImplStart - 1, L.ImplEnd - 1);
  // The blank lines that followed the method go; those before it stay as its neighbour's.
  if (L.ImplStart - 2 < 0 || Trim(FOps->getLine(L.ImplStart - 2)).isEmpty())
    FOps->DeleteEmptyLines(L.ImplStart - 1);
}

QString TClassSource::OldBody(const TMethodLines &L) const {
  return L.ImplStart > 0 ? FOps->getSource(L.ImplStart, L.ImplEnd - 2) : QString();
}

// Brings getter and setter to the wanted state: existing ones are replaced, missing ones inserted,
// unwanted ones deleted. Old is null for a new attribute, so nothing is searched for. Interfaces
// and attributes without a type get no accessors.
void TClassSource::WriteAccessors(int ClassNumber, const TAttributeSpec *Old, const TAttributeSpec &A, bool Getter,
                                  bool Setter) {
  const TClassifier *c = Classifier(ClassNumber);
  if (!c || IsInterface(c) || A.Type.isEmpty())
    return;
  const QString className = c->ShortName();
  struct Accessor {
    QString oldText;
    bool wanted;
    QString implementation, declaration;
  };
  // All texts are built before the first edit, because c may no longer be valid after a parse.
  const Accessor accessors[] = {
      {Old ? GetterText(*Old) : QString(), Getter, GetterImplementation(className, A), GetterDeclaration(A)},
      {Old ? SetterText(*Old) : QString(), Setter, SetterImplementation(className, A), SetterDeclaration(A)},
  };
  // Implementations first: they lie below the declarations, whose lines then stay valid too.
  for (const Accessor &acc : accessors) {
    // The lines are looked up in every round, since the round before may have moved them. The old
    // text still finds the method in the second loop, as the first one changes only
    // implementations and leaves the declaration as it was.
    const TMethodLines l = LinesOf(ClassNumber, acc.oldText);
    if (acc.wanted && l.ImplStart > 0)
      ReplaceImplementation(l, acc.implementation);
    else if (acc.wanted) {
      const int at = ProcedureIndex(ClassNumber);
      // Without an implementation section there is no place for the body; the declaration is still
      // written below.
      if (at < 0)
        continue;
      FOps->InsertLinesAt(at, acc.implementation);
    } else if (l.ImplStart > 0)
      DeleteImplementation(l);
    else
      continue;
    Parse();
  }
  for (const Accessor &acc : accessors) {
    const TMethodLines l = LinesOf(ClassNumber, acc.oldText);
    // A replaced declaration stays in its place and thus in its section; a new one goes to the
    // public section.
    if (acc.wanted && l.Found && l.LineS > 0) {
      FOps->DeleteLine(l.LineS - 1);
      FOps->InsertLinesAt(l.LineS - 1, acc.declaration);
    } else if (acc.wanted) {
      FOps->InsertProcedureHead(ClassNumber, viPublic, acc.declaration);
    } else if (l.Found && l.LineS > 0) {
      FOps->DeleteLine(l.LineS - 1);
    } else {
      continue;
    }
    Parse();
  }
}

void TClassSource::WriteAttributeLine(int ClassNumber, const QString &OldName, const TAttributeSpec &A,
                                      bool VisibilityChanged) {
  const QString line = AttributeLine(A);
  if (!OldName.isEmpty()) {
    const TAttribute *a = FindAttribute(ClassNumber, OldName);
    const int l = a ? a->LineS() : 0;
    // With the same visibility the new line takes the place of the old one. Otherwise the old line
    // is only removed and the text parsed, so that the insertion below finds the other section by
    // current line numbers. An empty OldName skips this part.
    if (l > 0) {
      FOps->DeleteLine(l - 1);
      if (!VisibilityChanged) {
        FOps->InsertLinesAt(l - 1, line);
        Parse();
        return;
      }
      Parse();
    }
  }
  // Fetched only here, because the parse above may have replaced the classifier.
  const TClassifier *c = Classifier(ClassNumber);
  InsertDeclaration(ClassNumber, IsInterface(c) ? viPublic : A.Visibility, line, true);
  Parse();
}

// Refuses an empty name and a name the class already has. The accessors are written before the
// field, whose place is then taken from the freshly parsed model.
bool TClassSource::NewAttribute(int ClassNumber, const TAttributeSpec &A, bool Getter, bool Setter) {
  if (!Classifier(ClassNumber) || A.Name.isEmpty() || FindAttribute(ClassNumber, A.Name))
    return false;
  const TAttributeSpec written = AsDeclared(ClassNumber, A);
  WriteAccessors(ClassNumber, nullptr, written, Getter, Setter);
  WriteAttributeLine(ClassNumber, QString(), written, true);
  return true;
}

// Only an interface keeps the value in its declaration, as in "MAX: integer = 5;". In a class it
// is cleared, so the same attribute is written as "MAX: integer;".
TAttributeSpec TClassSource::AsDeclared(int ClassNumber, const TAttributeSpec &A) const {
  TAttributeSpec declared = A;
  if (!IsInterface(Classifier(ClassNumber)))
    declared.Value.clear();
  return declared;
}

bool TClassSource::ChangeAttribute(int ClassNumber, const QString &OldName, const TAttributeSpec &A, bool Getter,
                                   bool Setter) {
  const TAttribute *a = FindAttribute(ClassNumber, OldName);
  if (!a || A.Name.isEmpty())
    return false;
  const bool isInterface = IsInterface(Classifier(ClassNumber));
  TAttributeSpec target = AsDeclared(ClassNumber, A);
  if (isInterface)
    target.Visibility = viPublic;
  // Copied before WriteAccessors, whose parse may make a invalid; a is not used after this line.
  const TAttributeSpec old = SpecOf(a);
  WriteAccessors(ClassNumber, &old, target, Getter, Setter);
  const bool longChanged = old.Name != target.Name || old.Type != target.Type || old.Visibility != target.Visibility;
  // The accessors may change while the attribute stays the same; its line is then left alone. The
  // result is true in that case too.
  if (longChanged || Trim(old.Value) != Trim(target.Value))
    WriteAttributeLine(ClassNumber, old.Name, target, old.Visibility != target.Visibility);
  return true;
}

bool TClassSource::DeleteAttribute(int ClassNumber, const QString &Name) {
  const TAttribute *a = FindAttribute(ClassNumber, Name);
  if (!a)
    return false;
  // The accessors are searched by name and type after the first parse, so both are copied
  // beforehand.
  const TAttributeSpec old = SpecOf(a);
  if (!IsInterface(Classifier(ClassNumber))) {
    for (const QString &text : {GetterText(old), SetterText(old)}) {
      // Looked up for each text separately, because deleting the getter moves the setter.
      const TMethodLines l = LinesOf(ClassNumber, text);
      if (l.ImplStart > 0) {
        DeleteImplementation(l);
        Parse();
      }
    }
    for (const QString &text : {GetterText(old), SetterText(old)}) {
      const TMethodLines l = LinesOf(ClassNumber, text);
      if (l.Found && l.LineS > 0) {
        FOps->DeleteLine(l.LineS - 1);
        Parse();
      }
    }
  }
  // Searched again, since removing the accessors changed the line numbers. The result of the first
  // search must not be used here.
  if (const TAttribute *now = FindAttribute(ClassNumber, Name); now && now->LineS() > 0)
    FOps->DeleteLine(now->LineS() - 1);
  FOps->TextBuffer()->MarkModified();
  Parse();
  return true;
}

// ---------------------------------------------------------------- methods

void TClassSource::WriteDeclaration(int ClassNumber, const QString &OldText, const TMethodSpec &M,
                                    bool VisibilityChanged) {
  const QString line = MethodDeclaration(M);
  // An empty OldText, as NewMethod passes it, finds nothing and leads straight to the insertion.
  // With a changed visibility the old line goes first and the new one is inserted in its new
  // section.
  const TMethodLines l = LinesOf(ClassNumber, OldText);
  if (l.Found && l.LineS > 0) {
    FOps->DeleteLine(l.LineS - 1);
    if (!VisibilityChanged) {
      FOps->InsertLinesAt(l.LineS - 1, line);
      Parse();
      return;
    }
    Parse();
  }
  InsertDeclaration(ClassNumber, M.Visibility, line, false);
  Parse();
}

bool TClassSource::NewMethod(int ClassNumber, const TMethodSpec &M) {
  const TClassifier *c = Classifier(ClassNumber);
  // The comparison includes the parameters, so a method of the same name with other parameters is
  // accepted, as an overload. The keyword is not compared.
  if (!c || M.Name.isEmpty() || FindMethodByNode(ClassNumber, M.NodeText()))
    return false;
  TMethodSpec m = M;
  if (IsInterface(c)) {
    m.Visibility = viPublic;
  } else {
    // Constructors are placed ahead of the other methods, all others at the end. With -1 only the
    // declaration is written.
    const int at = m.Kind == otConstructor ? ConstructorIndex(ClassNumber) : ProcedureIndex(ClassNumber);
    if (at >= 0) {
      FOps->InsertLinesAt(at, MethodToPascal(ClassNumber, m, QString()));
      Parse();
    }
  }
  WriteDeclaration(ClassNumber, QString(), m, true);
  return true;
}

bool TClassSource::ChangeMethod(int ClassNumber, const QString &OldText, const TMethodSpec &M) {
  const TClassifier *c = Classifier(ClassNumber);
  const TOperation *o = FindMethod(ClassNumber, OldText);
  if (!c || !o || M.Name.isEmpty())
    return false;
  // Old parameters and visibility are needed after the parse below, when o may be gone.
  const TMethodSpec old = TMethodSpec::FromOperation(o);
  TMethodSpec m = M;
  if (IsInterface(c))
    m.Visibility = viPublic;
  if (old.LongText() == m.LongText())
    return false;
  if (!IsInterface(c)) {
    const TMethodLines l = LinesOf(ClassNumber, OldText);
    if (l.ImplStart > 0) {
      // The arguments are evaluated before the call, so the old body is read and the new text
      // finished before any line is deleted. The old parameters tell MakeConstructor which
      // assignments have lost their source.
      ReplaceImplementation(l, MethodToPascal(ClassNumber, m, OldBody(l), old.Params));
      Parse();
    }
  }
  WriteDeclaration(ClassNumber, OldText, m, old.Visibility != m.Visibility);
  return true;
}

bool TClassSource::DeleteMethod(int ClassNumber, const QString &Text) {
  TMethodLines l = LinesOf(ClassNumber, Text);
  if (!l.Found)
    return false;
  if (l.ImplStart > 0) {
    DeleteImplementation(l);
    Parse();
    // Deleting the implementation and parsing may have changed the declaration's line, so the
    // numbers are fetched again.
    l = LinesOf(ClassNumber, Text);
  }
  if (l.Found && l.LineS > 0)
    FOps->DeleteLine(l.LineS - 1);
  FOps->TextBuffer()->MarkModified();
  Parse();
  return true;
}

bool TClassSource::MethodHasUserCode(int ClassNumber, const QString &Text) const {
  const TMethodLines l = LinesOf(ClassNumber, Text);
  if (l.ImplStart <= 0)
    return false;
  static const QRegularExpression defaultResult(QStringLiteral("^result\\s*:=\\s*([^;]*);?$"),
                                                QRegularExpression::CaseInsensitiveOption);
  for (const QString &line : BodyLines(OldBody(l))) {
    const QString t = Trim(line);
    if (t.isEmpty() || SameText(t, QLatin1String("begin")) || t.startsWith(QLatin1String("return")) ||
        t == Trim(Texts.LNGTODO))
      continue;
    // "result:= 0;" counts as generated, "result:= count;" as the user's code.
    if (const QRegularExpressionMatch m = defaultResult.match(t); m.hasMatch() && IsDefaultValue(Trim(m.captured(1))))
      continue;
    return true;
  }
  return false;
}

// ---------------------------------------------------------------- reordering

bool TClassSource::MoveAttribute(int ClassNumber, const QString &Name, const QString &TargetName) {
  const TAttribute *a = FindAttribute(ClassNumber, Name);
  const TAttribute *t = FindAttribute(ClassNumber, TargetName);
  if (!a || !t || a == t || a->LineS() <= 0 || t->LineS() <= 0)
    return false;
  // A declaration may span several lines, so the whole block moves; qMax covers an end line that
  // is missing or smaller than the start.
  const int from = a->LineS() - 1, till = qMax(a->LineS(), a->LineE()) - 1, dest = t->LineS() - 1;
  if (dest >= from && dest <= till)
    return false;
  FOps->MoveBlock(from, till, dest, QString());
  Parse();
  return true;
}

bool TClassSource::MoveMethod(int ClassNumber, const QString &Text, const QString &TargetText) {
  const TMethodLines m = LinesOf(ClassNumber, Text);
  const TMethodLines t = LinesOf(ClassNumber, TargetText);
  if (!m.Found || !t.Found || Text == TargetText || m.LineS <= 0 || t.LineS <= 0)
    return false;
  const int from = m.LineS - 1, till = qMax(m.LineS, m.LineE) - 1, dest = t.LineS - 1;
  // A block cannot be moved to a place inside itself.
  if (dest >= from && dest <= till)
    return false;
  FOps->MoveBlock(from, till, dest, QString());
  Parse();
  // The implementations follow in a second step with new line numbers, because moving the
  // declaration may have shifted them.
  const TMethodLines mi = LinesOf(ClassNumber, Text);
  const TMethodLines ti = LinesOf(ClassNumber, TargetText);
  // The bodies move only when both methods have one. If either has none, the changed order of the
  // declarations is all that happens, and the result is still true.
  if (mi.ImplStart > 0 && ti.ImplStart > 0 && !(ti.ImplStart >= mi.ImplStart && ti.ImplStart <= mi.ImplEnd)) {
    FOps->MoveBlock(mi.ImplStart - 1, mi.ImplEnd - 1, ti.ImplStart - 1, CRLF);
    Parse();
  }
  return true;
}
