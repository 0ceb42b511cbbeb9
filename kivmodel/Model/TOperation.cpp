/*
 * Holds one method of a type with its parameters, local attributes and return type, and builds the
 * strings that show it. The operation frees its parameters and local attributes, while classifiers
 * are only pointed to. Annotation, a differing parent name and the implementation lines sit in a
 * block allocated on the first value worth storing; until then the getters answer with defaults.
 * The string builders stack up: toLongString extends toShortString, which extends
 * toShortStringNode and its ParameterList.
 */
#include "kivmodel/Model/TOperation.h"
#include "kivmodel/Model/TAttribute.h"
#include "kivmodel/Model/TClassifier.h"
#include "kivmodel/Model/TModelIterator.h"
#include "kivmodel/Model/TParameter.h"
#include "util/SilentLog.h"

VEL_ENTITY_CLASS_IMPL(TOperation, TFeature)

const QString &TOperation::Annotation() const {
  static const QString none;
  return FRareOp ? FRareOp->Annotation : none;
}

TOperation::TRareOperation &TOperation::RareOperation() {
  if (!FRareOp)
    FRareOp = std::make_unique<TRareOperation>();
  return *FRareOp;
}

void TOperation::SetAnnotation(const QString &Value) {
  // An empty value allocates nothing, yet still overwrites the old one once the block exists.
  if (FRareOp || !Value.isEmpty())
    RareOperation().Annotation = Value;
}

const QString &TOperation::Parentname() const {
  static const QString none;
  if (FParentIsOwner)
    return Owner()->Name();
  return FRareOp ? FRareOp->Parentname : none;
}

void TOperation::SetParentname(const QString &Value) {
  // In an operation owned by Foo, the name "Foo" only sets the flag, and later reads follow a
  // rename of the owner; "Bar" clears the flag and is stored as text.
  FParentIsOwner = !Value.isEmpty() && Owner() && Owner()->Name() == Value;
  if (FParentIsOwner) {
    if (FRareOp)
      FRareOp->Parentname.clear();
  } else if (FRareOp || !Value.isEmpty()) {
    RareOperation().Parentname = Value;
  }
}

void TOperation::SetImplementationStartLine(int Value) {
  if (FRareOp || Value != 0)
    RareOperation().ImplementationStartLine = Value;
}

void TOperation::SetImplementationEndLine(int Value) {
  if (FRareOp || Value != 0)
    RareOperation().ImplementationEndLine = Value;
}

TOperation::~TOperation() {
  // The lists are emptied before anything is freed, so that code run by the destructors cannot
  // reach a deleted entry through them.
  TEntityList params, locals;
  params.swap(FParameters);
  locals.swap(FAttributes);
  qDeleteAll(params);
  qDeleteAll(locals);
}

TListenerIdentity TOperation::GetBeforeListener() const { return TListenerIdentity::IBeforeOperationListener; }
TListenerIdentity TOperation::GetAfterListener() const { return TListenerIdentity::IAfterOperationListener; }

// Frees the parameters, so pointers from an earlier AddParameter are dead afterwards; no event is
// fired here.
void TOperation::NewParameters() {
  TEntityList params;
  params.swap(FParameters);
  qDeleteAll(params);
}

TParameter *TOperation::AddParameter(const QString &NewName) {
  auto *p = new TParameter(this);
  p->SetNameSilently(NewName);
  return static_cast<TParameter *>(AddChildNotifying(FParameters, p));
}

IModelIteratorPtr TOperation::GetParameters() const { return LiveIterator(FParameters); }

TAttribute *TOperation::AddAttribute(const QString &NewName, TClassifier *TypeClass) {
  TAttribute *a = nullptr;
  // Logged with an exception to tell how far the work got: 4 means that announcing
  // mtBeforeAddChild threw. The attribute is in the list by then and is still returned.
  int step = 0;
  try {
    a = new TAttribute(this);
    step = 1;
    a->SetTypeClassifierSilently(TypeClass);
    step = 2;
    a->SetNameSilently(NewName);
    step = 3;
    FAttributes.append(a);
    step = 4;
    Fire(mtBeforeAddChild, a);
    step = 5;
    Fire(mtAfterAddChild, a);
    step = 6;
  } catch (const std::exception &e) {
    LogExceptionSilent(e, QStringLiteral("TOperation.AddAttribute exe = %1").arg(step));
  }
  return a;
}

IModelIteratorPtr TOperation::GetAttributes() const { return LiveIterator(FAttributes); }

void TOperation::setAttributeScope(int aScopeDepth, int aLineE) {
  for (TModelEntity *a : FAttributes)
    if (a->LineE() == 0 && a->ScopeDepth() == aScopeDepth)
      a->SetLineE(aLineE);
}

void TOperation::SetOperationType(TOperationType Value) {
  if (Value != FOperationType)
    SetNotifying(FOperationType, Value);
}

void TOperation::SetReturnValue(TClassifier *Value) {
  if (Value != FReturnValue)
    SetNotifying(FReturnValue, Value);
}

QString TOperation::ParameterList() const {
  QString s = QStringLiteral("(");
  for (TModelEntity *e : FParameters) {
    auto *p = static_cast<TParameter *>(e);
    // Parameters without a type are left out. With a: int and b: String the loop leaves "(a: int;
    // b: String; ", from which the last separator is cut before the bracket closes.
    if (p->TypeClassifier())
      s += p->Name() + QStringLiteral(": ") + p->TypeClassifier()->GetShortType() + QStringLiteral("; ");
  }
  if (s.endsWith(QLatin1String("; ")))
    s.chop(2);
  s += QLatin1Char(')');
  // Without a typed parameter nothing is shown, not even the brackets.
  return s == QLatin1String("()") ? QString() : s;
}

QString TOperation::toShortStringNode() const {
  QString s = Name() + ParameterList();
  if (FOperationType == otFunction)
    s += QStringLiteral(": ") + (FReturnValue ? FReturnValue->GetShortType() : QString());
  return s;
}

QString OperationKeyword(TOperationType t) {
  switch (t) {
  case otConstructor:
    return QStringLiteral("constructor ");
  case otProcedure:
    return QStringLiteral("procedure ");
  case otFunction:
    return QStringLiteral("function ");
  case otDestructor:
    return QStringLiteral("destructor ");
  }
  return QString();
}

QString TOperation::toShortString(const QString &aClass) const {
  QString s = OperationKeyword(FOperationType);
  if (!aClass.isEmpty())
    s += aClass + QLatin1Char('.');
  return s + toShortStringNode();
}

QString TOperation::toLongString() const {
  QString s = toShortString();
  // Each word is put in front of the last, so the result reads visibility, static, abstract,
  // keyword. A constructor gets the visibility only.
  if (FOperationType != otConstructor) {
    if (IsAbstract())
      s = QStringLiteral("abstract ") + s;
    if (Static())
      s = QStringLiteral("static ") + s;
  }
  const QString v = VisibilityToStr(Visibility());
  return v.isEmpty() ? s : v + QLatin1Char(' ') + s;
}

bool TOperation::hasMain() const {
  QStringList types;
  for (TModelEntity *e : FParameters) {
    auto *p = static_cast<TParameter *>(e);
    if (p->TypeClassifier())
      types << p->TypeClassifier()->GetShortType();
  }
  // For a public static procedure main with one String[] parameter, s grows from "(String[])"
  // through "void main(String[])" to the text compared at the end. The name is added only for a
  // procedure, so other kinds cannot match.
  QString s = QLatin1Char('(') + types.join(QStringLiteral(", ")) + QLatin1Char(')');
  if (FOperationType == otProcedure)
    s = QStringLiteral("void ") + Name() + s;
  if (Static())
    s = QStringLiteral("static ") + s;
  const QString v = VisibilityToStr(Visibility());
  if (!v.isEmpty())
    s = v + QLatin1Char(' ') + s;
  return s == QLatin1String("public static void main(String[])");
}

QString TOperation::getFormattedDescription() const {
  QString d = Documentation()->Description;
  return d.replace(QStringLiteral("\r\n"), QStringLiteral("<br>"));
}
