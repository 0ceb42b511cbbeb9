/*
 * Owns the root package with the unit for unknown types, and tells listeners when the model as a
 * whole is about to change and when it has changed. Lock sends the first message and Unlock the
 * second, once the counter is back at zero; in between Fire stays silent, so nested locks give one
 * pair of messages. Clear rebuilds both packages inside such a pair.
 */
#include "kivmodel/Model/TObjectModel.h"
#include "kivmodel/Model/TLogicPackage.h"
#include "kivmodel/Model/TUnitPackage.h"

TObjectModel::TObjectModel() { CreatePackages(); }

TObjectModel::~TObjectModel() {
  TLogicPackage *root = FModelRoot;
  // Cleared before the delete, so that code reached from the destructors finds null and not a
  // half-destroyed root.
  FModelRoot = nullptr;
  FUnknownPackage = nullptr;
  delete root;
  ClearNameCache();
}

void TObjectModel::CreatePackages() {
  FModelRoot = new TLogicPackage(nullptr);
  FUnknownPackage = FModelRoot->AddUnit(QStringLiteral("<<Unknown>>"));
}

void TObjectModel::ClearNameCache() {
  for (int i = 0; i < NameCache.Count(); ++i)
    delete static_cast<TModelEntity *>(NameCache.Objects(i));
  NameCache.Clear();
}

void TObjectModel::AddListener(IObjectModelListener *NewListener) {
  if (NewListener && !Listeners.contains(NewListener))
    Listeners.append(NewListener);
}

void TObjectModel::RemoveListener(IObjectModelListener *Listener) {
  const qsizetype i = Listeners.indexOf(Listener);
  if (i < 0 || !Listener)
    return;
  if (FFiring > 0)
    Listeners[i] = nullptr; // skipped by the walk that is running
  else
    Listeners.removeAt(i);
}

void TObjectModel::Fire(TListenerMethodType Method, TModelEntity *Info) {
  if (FLocked > 0 || Listeners.isEmpty())
    return;
  TListenerIdentity id;
  if (Method == mtBeforeChange)
    id = TListenerIdentity::IBeforeObjectModelListener;
  else if (Method == mtAfterChange)
    id = TListenerIdentity::IAfterObjectModelListener;
  else
    return;
  struct Scope {
    TObjectModel *m;
    explicit Scope(TObjectModel *model) : m(model) { ++m->FFiring; }
    // Only the outermost of nested walks drops the emptied slots, since an inner one would shift
    // the positions the outer still counts by.
    ~Scope() {
      if (--m->FFiring == 0)
        m->Listeners.removeAll(nullptr);
    }
  } scope(this);
  // The count is taken first: a listener added during this walk is not called by it.
  const qsizetype count = Listeners.size();
  for (qsizetype i = 0; i < count && i < Listeners.size(); ++i)
    if (IObjectModelListener *L = Listeners[i]; L && L->Supports(id))
      L->Change(nullptr);
}

void TObjectModel::Lock() {
  // Fired before the counter rises, because Fire sends nothing while it is above zero.
  Fire(mtBeforeChange);
  ++FLocked;
  FModelRoot->SetLocked(true);
}

void TObjectModel::Unlock() {
  if (FLocked <= 0)
    return; // unbalanced: nothing to undo
  --FLocked;
  if (FLocked == 0) {
    FModelRoot->SetLocked(false);
    Fire(mtAfterChange);
  }
}

void TObjectModel::Clear() {
  const bool wasLocked = FLocked > 0;
  if (!wasLocked)
    Lock();
  try {
    ClearNameCache();
    TLogicPackage *old = FModelRoot;
    FModelRoot = nullptr;
    FUnknownPackage = nullptr;
    delete old;
    CreatePackages();
  } catch (...) {
    if (!wasLocked)
      Unlock();
    throw;
  }
  if (!wasLocked) {
    // The new root must carry the lock that Lock set on the old one until Unlock clears it.
    FModelRoot->SetLocked(true);
    Unlock();
  }
}

QString TObjectModel::debug() const { return FModelRoot->Debug() + FUnknownPackage->Debug(); }
