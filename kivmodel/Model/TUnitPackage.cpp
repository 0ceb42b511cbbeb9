/*
 * Keeps the classifiers and used units of one unit and finds them by name or by path. Lookups go
 * through two caches filled on demand, one by name hash and one by path, and Append and Forget
 * keep these and the member set in step with the list. A rename or removal marks a cache stale,
 * and the next lookup rebuilds it. When the announcement of a new interface, data type or object
 * is refused, the entry is taken out again.
 */
#include "kivmodel/Model/TUnitPackage.h"
#include "kivmodel/Model/TClass.h"
#include "kivmodel/Model/TDataType.h"
#include "kivmodel/Model/TInterface.h"
#include "kivmodel/Model/TModelIterator.h"
#include "kivmodel/Model/TObjekt.h"
#include "util/SilentLog.h"

VEL_ENTITY_CLASS_IMPL(TUnitDependency, TModelEntity)
VEL_ENTITY_CLASS_IMPL(TUnitPackage, TAbstractPackage)

static const QString kCRLF = QStringLiteral("\r\n");

TUnitPackage::TUnitPackage(TModelEntity *aOwner) : TAbstractPackage(aOwner) {
  // Java types of java.lang need no import line, so the package is there from the start.
  FullImports.Add(QStringLiteral("java.lang."));
}

TUnitPackage::~TUnitPackage() {
  // Take the lists out first, so that a listener told of a removal sees no freed entry.
  QList<TModelEntity *> classifiers, dependencies;
  classifiers.swap(FClassifiers);
  dependencies.swap(FUnitDependencies);
  // With the caches dropped too, a lookup made during the deletions works on empty lists and
  // cannot return a freed entry.
  FIndex.clear();
  FIndexValid = false;
  FPathsValid = false;
  FMembers.clear();
  qDeleteAll(classifiers);
  qDeleteAll(dependencies);
}

TListenerIdentity TUnitPackage::GetBeforeListener() const { return TListenerIdentity::IBeforeUnitPackageListener; }
TListenerIdentity TUnitPackage::GetAfterListener() const { return TListenerIdentity::IAfterUnitPackageListener; }

void TUnitPackage::ChildRenamed(TModelEntity *Child) {
  // A child outside the list, such as a class MakeClass is still naming, has no index entry to go
  // stale.
  if (FMembers.contains(Child))
    FIndexValid = false;
}

void TUnitPackage::Forget(TModelEntity *c) {
  FMembers.remove(c);
  FIndexValid = false;
  // A removal moves the later entries down by one, so the stored path positions no longer hold.
  FPathsValid = false;
}

void TUnitPackage::PathnameChanged(TClassifier *c, const QString &old) {
  if (!FPathsValid)
    return;
  const auto at = FPositions.constFind(c);
  if (at == FPositions.cend())
    return; // indexed later, with the path it has then
  const qsizetype pos = *at;
  // The first of its old path: which one follows it there is not known.
  if (!old.isEmpty())
    if (const auto o = FPaths.constFind(old); o != FPaths.cend() && *o == pos) {
      FPathsValid = false;
      return;
    }
  if (!c->Pathname.isEmpty()) {
    // The lowest position wins: with the path held by entry 7 and c at 3, the index changes to 3;
    // the other way round it stays.
    const auto n = FPaths.find(c->Pathname);
    if (n == FPaths.end())
      FPaths.insert(c->Pathname, pos);
    else if (*n > pos)
      *n = pos;
  }
}

void TUnitPackage::IndexAppend(TModelEntity *c) const {
  // Names that differ only in case, and different names whose hashes clash, share a slot; FindHere
  // compares the real names.
  TNamed &named = FIndex[HashTextAscii(c->Name())];
  if (named.First)
    named.More.append(c);
  else
    named.First = c;
}

void TUnitPackage::Append(TModelEntity *c) {
  // Nothing here resets the flag, so a single foreign entry keeps FindClass on the plain list walk
  // from then on.
  FForeign = FForeign || c->Owner() != this;
  FClassifiers.append(c);
  FMembers.insert(c);
  if (FIndexValid)
    IndexAppend(c);
}

void TUnitPackage::RemoveAt(int index) {
  TModelEntity *c = FClassifiers.takeAt(index);
  // Forgotten before it is freed, so that a lookup made from its destructor cannot return it.
  Forget(c);
  delete c;
}

// A class found by exact name is reused and takes the new path; a new one is not in the list until
// AddClass or AddClassWithoutShowing gets it.
TClass *TUnitPackage::MakeClass(const QString &NewName, const QString &Filename) {
  auto *c = dynamic_cast<TClass *>(FindClassifier(NewName, ClassOf<TClass>(), true));
  if (!c) {
    c = new TClass(this);
    c->SetName(NewName);
  }
  c->SetPathname(Filename);
  return c;
}

void TUnitPackage::AddClass(TClass *aClass) {
  TClass *announce = aClass;
  // Adding a name twice keeps the entry found and announces that one again.
  if (auto *found = dynamic_cast<TClass *>(FindClassifier(aClass->Name(), ClassOf<TClass>(), true)))
    announce = found;
  else
    Append(aClass);
  Fire(mtBeforeAddChild, announce);
  Fire(mtAfterAddChild, announce);
}

void TUnitPackage::AddClassWithoutShowing(TClass *aClass) {
  if (!FindClassifier(aClass->Name(), ClassOf<TClass>(), true))
    Append(aClass);
}

TInterface *TUnitPackage::MakeInterface(const QString &NewName, const QString &Filename) {
  auto *i = new TInterface(this);
  i->SetName(NewName);
  i->SetPathname(Filename);
  return i;
}

void TUnitPackage::AddInterface(TInterface *aInterface) {
  Append(aInterface);
  if (!AnnounceChild(FClassifiers, aInterface, true))
    Forget(aInterface); // taken out again; the caller keeps it
}

void TUnitPackage::AddInterfaceWithoutShowing(TInterface *aInterface) { Append(aInterface); }

TDataType *TUnitPackage::AddDatatype(const QString &NewName) {
  auto *d = new TDataType(this);
  d->SetNameSilently(NewName);
  Append(d);
  if (!AnnounceChild(FClassifiers, d, true)) {
    Forget(d);
    delete d;
    return nullptr;
  }
  return d;
}

TObjekt *TUnitPackage::AddObject(const QString &NewName, TClass *aClass) {
  TObjekt *o = nullptr;
  try {
    o = GetObjekt(NewName, aClass ? aClass->Name() : QString());
  } catch (...) {
    o = nullptr;
  }
  const bool isNew = !o;
  if (isNew) {
    o = new TObjekt(this);
    o->SetNameSilently(NewName);
    o->SetIsVisible(true);
    o->aClass = aClass;
    Append(o);
  }
  // A refusal only undoes a new object; one found by name and class stays and is returned.
  if (!AnnounceChild(FClassifiers, o, isNew)) {
    if (!isNew)
      return o;
    Forget(o);
    delete o;
    return nullptr;
  }
  return o;
}

TObjekt *TUnitPackage::GetObjekt(const QString &aName, const QString &Typ) const {
  for (TModelEntity *e : FClassifiers)
    if (auto *o = dynamic_cast<TObjekt *>(e))
      if (o->Name() == aName && o->aClass && ExtractSimpleClassName(o->aClass->Name()) == Typ)
        return o;
  return nullptr;
}

StringList *TUnitPackage::GetObjects(const QString &Typ) const {
  auto *sl = new StringList;
  for (TModelEntity *e : FClassifiers)
    if (auto *o = dynamic_cast<TObjekt *>(e))
      if (o->aClass && ExtractSimpleClassName(o->aClass->Name()) == Typ)
        sl->AddObject(o->Name(), o);
  return sl;
}

StringList *TUnitPackage::GetAllObjects() const {
  auto *sl = new StringList;
  // An exception ends the collecting, and the objects gathered so far are still returned.
  try {
    for (TModelEntity *e : FClassifiers)
      if (auto *o = dynamic_cast<TObjekt *>(e))
        sl->AddObject(o->Name(), o);
  } catch (...) {
  }
  return sl;
}

void TUnitPackage::DeleteObject(const QString &aName) {
  for (int i = 0; i < FClassifiers.size(); ++i)
    if (SameTextAscii(FClassifiers[i]->Name(), aName)) {
      RemoveAt(i);
      return;
    }
}

TClassifier *TUnitPackage::GetObject(const QString &aName) const { return FindClassifier(aName, nullptr, false); }

TUnitDependency *TUnitPackage::AddUnitDependency(TUnitPackage *U, TVisibility aVisibility) {
  if (!U || U == this)
    throw EModelError(ClassName() + QStringLiteral("AddUnitDependency invalid parameter"));
  auto *d = new TUnitDependency(this);
  d->myPackage = U;
  d->SetVisibility(aVisibility);
  FUnitDependencies.append(d);
  return d;
}

// The first classifier of this package with that name: of TheClass and not hidden when a class
// is given, any when not. The name index keeps the list order within each name.
TClassifier *TUnitPackage::FindHere(const QString &CName, TModelEntityClass TheClass, bool CaseSense) const {
  if (!FIndexValid) {
    FIndex.clear();
    for (TModelEntity *c : FClassifiers)
      IndexAppend(c);
    FIndexValid = true;
  }
  const auto it = FIndex.constFind(HashTextAscii(CName));
  if (it == FIndex.constEnd())
    return nullptr;
  const auto fits = [&](TModelEntity *c) {
    if (TheClass && (!c->InheritsFrom(TheClass) || c->Hidden()))
      return false;
    return CaseSense ? c->Name() == CName : SameTextAscii(c->Name(), CName);
  };
  if (fits(it->First))
    return static_cast<TClassifier *>(it->First);
  for (TModelEntity *c : it->More)
    if (fits(c))
      return static_cast<TClassifier *>(c);
  return nullptr;
}

// The unit's own entries win over those of used units, which are asked in the order they were
// added. Units used by those in turn are not searched, since FindHere looks at one list only.
TClassifier *TUnitPackage::FindClassifier(const QString &CName, TModelEntityClass TheClass, bool CaseSense) const {
  TClassifier *result = nullptr;
  int step = 1;
  try {
    result = FindHere(CName, TheClass, CaseSense);
    step = 2;
    for (int i = 0; !result && i < FUnitDependencies.size(); ++i) {
      step = 3;
      if (auto *u = static_cast<TUnitDependency *>(FUnitDependencies[i])->myPackage)
        result = u->FindHere(CName, TheClass, CaseSense);
    }
  } catch (const std::exception &e) {
    LogExceptionSilent(e, QStringLiteral(" TUnitPackage.FindClassifier exe=%1").arg(step));
  }
  return result;
}

TClassifier *TUnitPackage::FindClass(const QString &Pathname) const {
  // Asked for each file read into a unit of thousands: looked up, not looked for.
  if (FForeign || Pathname.isEmpty()) {
    for (TModelEntity *c : FClassifiers)
      if (static_cast<TClassifier *>(c)->Pathname == Pathname)
        return static_cast<TClassifier *>(c);
    return nullptr;
  }
  if (!FPathsValid) {
    FPaths.clear();
    FPositions.clear();
    FPathsUpTo = 0;
    FPathsValid = true;
  }
  // Indexes only what was appended since the last call. For paths A, B, A the index holds A at 0
  // and B at 1, and after one more Append the loop reads just entry 3.
  for (; FPathsUpTo < FClassifiers.size(); ++FPathsUpTo) {
    const auto *c = static_cast<const TClassifier *>(FClassifiers[FPathsUpTo]);
    FPositions.insert(c, FPathsUpTo);
    if (!c->Pathname.isEmpty() && !FPaths.contains(c->Pathname))
      FPaths.insert(c->Pathname, FPathsUpTo);
  }
  const auto at = FPaths.constFind(Pathname);
  return at == FPaths.cend() ? nullptr : static_cast<TClassifier *>(FClassifiers[*at]);
}

IModelIteratorPtr TUnitPackage::GetClassifiers() const { return LiveIterator(FClassifiers); }
IModelIteratorPtr TUnitPackage::GetUnitDependencies() const { return LiveIterator(FUnitDependencies); }

QString TUnitPackage::Debug() const {
  QString s = QStringLiteral("UnitPackage: ") + Name() + kCRLF;
  for (TModelEntity *e : FClassifiers) {
    // The list is typed by the base entity but is filled with classifiers only, which this cast
    // and those in the lookups rely on.
    auto *c = static_cast<TClassifier *>(e);
    s += c->Name() + QStringLiteral(" - ") + c->Importname + QStringLiteral(" - ") + c->Pathname + kCRLF;
    s += c->DebugRows();
  }
  return s;
}
