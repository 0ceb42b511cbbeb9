#include "kivmodel/Model/TClass.h"
#include "kivmodel/Model/TAttribute.h"
#include "kivmodel/Model/TInterface.h"
#include "kivmodel/Model/TIteratorFilter.h"
#include "kivmodel/Model/TLogicPackage.h"
#include "kivmodel/Model/TModelIterator.h"
#include "kivmodel/Model/TOperation.h"
#include "kivmodel/Model/TParameter.h"
#include <vector>

VEL_ENTITY_CLASS_IMPL(TClass, TClassifier)

TClass::TClass(TModelEntity *aOwner) : TClassifier(aOwner) {}

TClass::~TClass() {
  if (!GetLocked()) {
    try {
      Fire(mtBeforeRemove);
    } catch (...) {
      // a destructor must not throw; the class goes anyway
    }
  }
}

TListenerIdentity TClass::GetBeforeListener() const { return TListenerIdentity::IBeforeClassListener; }
TListenerIdentity TClass::GetAfterListener() const { return TListenerIdentity::IAfterClassListener; }

TAttribute *TClass::AddAttribute(const QString &NewName, TClassifier *TypeClass) {
  return NewAttribute(NewName, TypeClass);
}

TProperty *TClass::AddProperty(const QString &NewName) {
  auto *p = new TProperty(this);
  p->SetNameSilently(NewName);
  FFeatures.append(p);
  return p;
}

TOperation *TClass::AddOperation(const QString &NewName, TClassifier *TypeClass) {
  return NewOperation(NewName, TypeClass);
}

TInterface *TClass::AddImplements(TInterface *I) {
  FImplements.append(I);
  return I;
}

void TClass::ViewImplements(TInterface *I) { AnnounceChild(FImplements, I, true); }

IModelIteratorPtr TClass::GetImplements() const { return LiveIterator(FImplements); }

IModelIteratorPtr TClass::GetDescendants() const {
  auto *root = dynamic_cast<TLogicPackage *>(GetRoot());
  if (!root)
    return CopyIterator({});
  TClassDescendantFilter filter(const_cast<TClass *>(this));
  auto all = root->GetAllClassifiers();
  return std::make_shared<TModelIterator>(*all, &filter, ioNone);
}

// An open-addressing table of the operations' places in the features: a slot holds a place + 1
// (0 is free) at or after the slot its name's hash leads to. Places are only appended, so the
// operations of one name lie along the probe in the features' order.
struct TClass::TOperationIndex {
  std::vector<quint32> Slots;
  qsizetype Indexed = 0; // the features looked at
  qsizetype Count = 0;   // the operations among them

  void Insert(const QList<TModelEntity *> &features, qsizetype place) {
    const std::size_t mask = Slots.size() - 1;
    std::size_t i = HashTextAscii(features[place]->Name()) & mask;
    while (Slots[i] != 0)
      i = (i + 1) & mask;
    Slots[i] = quint32(place + 1);
  }
  void Follow(const QList<TModelEntity *> &features) {
    const qsizetype n = features.size();
    // At most half full: the size for all features, so that a growing class is laid out anew
    // seldom.
    if (std::size_t(2 * n) > Slots.size()) {
      std::size_t size = 64;
      while (size < std::size_t(4 * n))
        size *= 2;
      Slots.assign(size, 0);
      Count = 0;
      for (qsizetype p = 0; p < Indexed; ++p)
        if (dynamic_cast<TOperation *>(features[p])) {
          Insert(features, p);
          ++Count;
        }
    }
    for (; Indexed < n; ++Indexed)
      if (dynamic_cast<TOperation *>(features[Indexed])) {
        Insert(features, Indexed);
        ++Count;
      }
  }
};

namespace {
// Below this many features a scan costs less than an index.
constexpr qsizetype kIndexedFrom = 32;
} // namespace

void TClass::ChildRenamed(TModelEntity *Child) {
  TClassifier::ChildRenamed(Child);
  FOperations.reset();
}

TOperation *TClass::FindOperation(TOperation *O) const {
  if (!O)
    throw EModelError(ClassName() + QStringLiteral(".FindOperation invalid parameter"));
  const auto &wanted = O->Parameters();
  const auto same = [&](TOperation *op) {
    if (op->Hidden())
      return false;
    const auto &have = op->Parameters();
    if (have.size() != wanted.size())
      return false;
    for (qsizetype i = 0; i < have.size(); ++i)
      if (!SameTextAscii(have[i]->Name(), wanted[i]->Name()))
        return false;
    return true;
  };
  if (FFeatures.size() < kIndexedFrom) {
    for (TModelEntity *f : FFeatures) {
      // the name first: most features differ in it, and it costs less than the cast
      if (!SameTextAscii(f->Name(), O->Name()))
        continue;
      if (auto *op = dynamic_cast<TOperation *>(f); op && same(op))
        return op;
    }
    return nullptr;
  }
  if (!FOperations)
    FOperations = std::make_unique<TOperationIndex>();
  FOperations->Follow(FFeatures);
  const std::vector<quint32> &table = FOperations->Slots;
  const std::size_t mask = table.size() - 1;
  for (std::size_t i = HashTextAscii(O->Name()) & mask; table[i] != 0; i = (i + 1) & mask) {
    TModelEntity *f = FFeatures[table[i] - 1];
    if (SameTextAscii(f->Name(), O->Name()))
      if (auto *op = static_cast<TOperation *>(f); same(op))
        return op;
  }
  return nullptr;
}

QString TClass::GetTyp() const { return Pathname.isEmpty() ? Importname : Name(); }

QString TClass::getAncestorName() const { return FAncestor ? FAncestor->Name() : QString(); }

void TClass::SetAncestor(TClass *Value) {
  if (Value == this || Value == FAncestor)
    return;
  SetNotifying(FAncestor, Value);
}

bool TClass::Supports(TListenerIdentity id) const { return id == TListenerIdentity::IBeforeClassListener; }

void TClass::Remove(TModelEntity *Sender) {
  if (FAncestor)
    FAncestor->RemoveListener(this);
  SetAncestor(nullptr);
}

void TClass::EntityChange(TModelEntity *Sender) {
  Fire(mtBeforeEntityChange);
  Fire(mtAfterEntityChange);
}
