/*
 * Keeps a classifier's attributes and operations together in one list, FFeatures, and hands out
 * iterators over it, filtered by class and hidden state. DebugRows prints its text through those
 * iterators. The New methods build a feature completely before adding it by the child addition
 * protocol.
 */
#include "kivmodel/Model/TClassifier.h"
#include "kivmodel/Model/TAttribute.h"
#include "kivmodel/Model/TModelIterator.h"
#include "kivmodel/Model/TOperation.h"
#include "kivmodel/Model/TUnitPackage.h"

#include <utility>

VEL_ENTITY_CLASS_IMPL(TClassifier, TModelEntity)

static const QString kCRLF = QStringLiteral("\r\n");

TClassifier::TClassifier(TModelEntity *aOwner) : TModelEntity(aOwner) {}

TClassifier::~TClassifier() {
  // The list is emptied before its entries are deleted, so code reached from a feature's
  // destructor finds no freed pointers in FFeatures.
  QList<TModelEntity *> features;
  features.swap(FFeatures);
  qDeleteAll(features);
}

void TClassifier::SetPathname(const QString &path) {
  if (path == FPathname)
    return;
  // The new path is stored before the unit is told, so the unit gets the old one as argument and
  // can read the new one here.
  const QString old = std::exchange(FPathname, path);
  if (auto *unit = dynamic_cast<TUnitPackage *>(Owner()))
    unit->PathnameChanged(this, old);
}

IModelIteratorPtr TClassifier::GetFeatures() const { return LiveIterator(FFeatures); }

IModelIteratorPtr TClassifier::GetAttributes() const {
  TModelIterator all(&FFeatures, false);
  return std::make_shared<TModelIterator>(all, ClassOf<TAttribute>(), viPrivate, ioNone, false);
}

IModelIteratorPtr TClassifier::GetAllAttributes() const {
  TModelIterator all(&FFeatures, false);
  // The last argument is the only difference from GetAttributes: true lets hidden attributes
  // through.
  return std::make_shared<TModelIterator>(all, ClassOf<TAttribute>(), viPrivate, ioNone, true);
}

IModelIteratorPtr TClassifier::GetOperations() const {
  TModelIterator all(&FFeatures, false);
  return std::make_shared<TModelIterator>(all, ClassOf<TOperation>(), viPrivate, ioNone, false);
}

QString TClassifier::GetShortType() const {
  try {
    return ShortName();
  } catch (...) {
    return QString();
  }
}

QString TClassifier::getName() const {
  // A name of one character, such as T, gives java.lang.Object even when GenericName is empty;
  // List with an empty GenericName stays List.
  if (!GenericName.isEmpty() || Name().size() == 1)
    return QStringLiteral("java.lang.Object");
  return Name();
}

bool TClassifier::isReference() const { return !IsSimpleTypeOrString(Name()); }

QString TClassifier::DebugRows() const {
  QString s = QStringLiteral("--- Attributes ---") + kCRLF;
  // Hidden attributes are printed, but hidden operations are left out by GetOperations below.
  auto attrs = GetAllAttributes();
  while (attrs->HasNext())
    s += static_cast<TAttribute *>(attrs->Next())->toShortString() + kCRLF;
  s += QStringLiteral("--- Operations ---") + kCRLF;
  auto ops = GetOperations();
  while (ops->HasNext())
    s += static_cast<TOperation *>(ops->Next())->toLongString() + kCRLF;
  s += QString(25, QLatin1Char('-')) + kCRLF;
  return s;
}

TAttribute *TClassifier::NewAttribute(const QString &NewName, TClassifier *TypeClass) {
  auto *a = new TAttribute(this);
  // Name and type are set before the addition, so whoever is told of the new child finds them
  // filled in.
  a->SetNameSilently(NewName);
  a->SetTypeClassifierSilently(TypeClass);
  return static_cast<TAttribute *>(AddChildNotifying(FFeatures, a));
}

TOperation *TClassifier::NewOperation(const QString &NewName, TClassifier *TypeClass) {
  auto *o = new TOperation(this);
  o->SetNameSilently(NewName);
  o->SetReturnValueSilently(TypeClass);
  return static_cast<TOperation *>(AddChildNotifying(FFeatures, o));
}
