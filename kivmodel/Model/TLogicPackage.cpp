/*
 * Holds a tree of packages: FPackages owns units and nested logic packages, and additions go
 * through the base class's notifying protocol, where a veto frees the child. Queries walk the tree
 * recursively, and GetAllClassifiers and Debug build on the flattened unit list of
 * GetAllUnitPackages. GetPackages gives a live view, the other iterators are snapshots.
 */
#include "kivmodel/Model/TLogicPackage.h"
#include "kivmodel/Model/TAttribute.h"
#include "kivmodel/Model/TClass.h"
#include "kivmodel/Model/TModelIterator.h"
#include "kivmodel/Model/TOperation.h"
#include "kivmodel/Model/TUnitPackage.h"

VEL_ENTITY_CLASS_IMPL(TLogicPackage, TAbstractPackage)

static const QString kUnknown = QStringLiteral("<<Unknown>>");
static const QString kCRLF = QStringLiteral("\r\n");
static const QString kRule = QString(25, QLatin1Char('-'));

TLogicPackage::TLogicPackage(TModelEntity *aOwner) : TAbstractPackage(aOwner) {
  Files.setSorted(true);
  Files.setCaseSensitive(true); // file names are case-sensitive here
  Files.setDuplicates(TDuplicates::dupIgnore);
}

TLogicPackage::~TLogicPackage() {
  QList<TModelEntity *> packages;
  // Emptying the member first means that code reached from a child's destructor finds no list of
  // half-deleted packages here.
  packages.swap(FPackages);
  qDeleteAll(packages);
}

TListenerIdentity TLogicPackage::GetBeforeListener() const { return TListenerIdentity::IBeforeLogicPackageListener; }
TListenerIdentity TLogicPackage::GetAfterListener() const { return TListenerIdentity::IAfterLogicPackageListener; }

TUnitPackage *TLogicPackage::AddUnit(const QString &NewUnitName) {
  auto *u = new TUnitPackage(this);
  // The unit is named before it joins, so listeners to the addition already see the name; a veto
  // deletes it and gives nullptr.
  u->SetNameSilently(NewUnitName);
  return static_cast<TUnitPackage *>(AddChildNotifying(FPackages, u));
}

// Takes ownership: a veto deletes aPackage and returns nullptr, so the caller must go on with the
// returned pointer only.
TAbstractPackage *TLogicPackage::AddPackage(TAbstractPackage *aPackage) {
  aPackage->SetOwner(this);
  return static_cast<TAbstractPackage *>(AddChildNotifying(FPackages, aPackage));
}

// Searches depth first in list order, so a match inside an earlier nested package wins over a
// later unit directly in this one. Unlike CollectUnits it also finds "<<Unknown>>".
TUnitPackage *TLogicPackage::FindUnitPackage(const QString &PName, bool CaseSense) const {
  for (TModelEntity *p : FPackages) {
    if (auto *u = dynamic_cast<TUnitPackage *>(p)) {
      if (CaseSense ? u->Name() == PName : SameTextAscii(u->Name(), PName))
        return u;
    } else if (auto *l = dynamic_cast<TLogicPackage *>(p)) {
      if (TUnitPackage *r = l->FindUnitPackage(PName, CaseSense))
        return r;
    }
  }
  return nullptr;
}

IModelIteratorPtr TLogicPackage::GetPackages() const { return LiveIterator(FPackages); }

void TLogicPackage::CollectUnits(QList<TModelEntity *> &into) const {
  for (TModelEntity *p : FPackages) {
    if (auto *l = dynamic_cast<TLogicPackage *>(p))
      l->CollectUnits(into);
    else if (dynamic_cast<TUnitPackage *>(p) && p->Name() != kUnknown)
      into.append(p);
  }
}

IModelIteratorPtr TLogicPackage::GetAllUnitPackages() const {
  QList<TModelEntity *> units;
  try {
    CollectUnits(units);
  } catch (...) {
  }
  return CopyIterator(units);
}

IModelIteratorPtr TLogicPackage::GetAllClassifiers() const {
  QList<TModelEntity *> all;
  auto units = GetAllUnitPackages();
  // The cast holds because CollectUnits appends only unit packages.
  while (units->HasNext())
    all.append(static_cast<TUnitPackage *>(units->Next())->Classifiers());
  return CopyIterator(all);
}

QString TLogicPackage::Debug() const {
  QString s = QStringLiteral("LogicPackage ") + Name() + kCRLF + QStringLiteral("Packages") + kCRLF;
  auto units = GetAllUnitPackages();
  while (units->HasNext())
    s += units->Next()->Name() + kCRLF;
  s += kCRLF + QStringLiteral("Classes") + kCRLF;
  auto all = GetAllClassifiers();
  int n = 0;
  while (all->HasNext()) {
    auto *c = static_cast<TClassifier *>(all->Next());
    // arg runs on the literal alone, before the names are joined, so a "%1" within a name stays as
    // it is.
    s += QStringLiteral("#%1 ").arg(++n) + c->Name() + QStringLiteral(" - ") + c->Importname + QStringLiteral(" - ") +
         c->Pathname + kCRLF;
    if (auto *k = dynamic_cast<TClass *>(c); k && k->Ancestor())
      s += QStringLiteral("Ancestor: ") + k->Ancestor()->Name() + kCRLF;
    s += c->DebugRows();
  }
  s += kCRLF + QStringLiteral("Files: ") + kCRLF + Files.Text() + kRule + kCRLF;
  return s;
}
