#pragma once
// The code model of one window: a root logic package holding unit packages, the package
// "<<Unknown>>" for types no parsed file declares, the model listeners and the lock counter.
#include "kivmodel/Model/IObjectModelListener.h"
#include "kivmodel/Model/TModelEntity.h"
#include "platform/StringList.h"
#include <QList>

class TLogicPackage;
class TUnitPackage;

class TObjectModel {
public:
  TObjectModel();
  ~TObjectModel();
  TObjectModel(const TObjectModel &) = delete;
  TObjectModel &operator=(const TObjectModel &) = delete;

  void AddListener(IObjectModelListener *NewListener);
  void RemoveListener(IObjectModelListener *Listener);
  void Fire(TListenerMethodType Method, TModelEntity *Info = nullptr);
  void Lock();
  void Unlock();
  int Locked() const { return FLocked; }
  void SetLocked(int Value) { FLocked = Value; }

  void Clear();
  QString debug() const;

  TLogicPackage *ModelRoot() const { return FModelRoot; }
  TUnitPackage *UnknownPackage() const { return FUnknownPackage; }
  // Name -> classifier pairs of the class diagram's type lookups; the model frees the objects,
  // which are put in as TModelEntity pointers (static_cast<TModelEntity *> before the void *).
  StringList NameCache;

private:
  void CreatePackages();
  void ClearNameCache();
  QList<IObjectModelListener *> Listeners;
  TLogicPackage *FModelRoot = nullptr;
  TUnitPackage *FUnknownPackage = nullptr;
  int FLocked = 0;
  int FFiring = 0;
};
