#pragma once
#include "kivmodel/Model/IModelIterator.h"
#include "kivmodel/Model/TAbstractPackage.h"
#include "platform/StringList.h"
#include <QHash>
#include <QSet>

class TClassifier;
class TClass;
class TInterface;
class TDataType;
class TObjekt;
class TUnitPackage;

// A used unit; Visibility tells where the use stands (public: interface part, private: implementation).
class TUnitDependency : public TModelEntity {
  VEL_ENTITY_CLASS(TUnitDependency)
public:
  explicit TUnitDependency(TModelEntity *aOwner) : TModelEntity(aOwner) {}
  TUnitPackage *myPackage = nullptr; // not owned
};

class TUnitPackage : public TAbstractPackage {
  VEL_ENTITY_CLASS(TUnitPackage)
public:
  explicit TUnitPackage(TModelEntity *aOwner);
  ~TUnitPackage() override;
  TListenerIdentity GetBeforeListener() const override;
  TListenerIdentity GetAfterListener() const override;

  TClass *MakeClass(const QString &NewName, const QString &Filename);
  void AddClass(TClass *aClass);
  void AddClassWithoutShowing(TClass *aClass);
  TInterface *MakeInterface(const QString &NewName, const QString &Filename);
  void AddInterface(TInterface *aInterface);
  void AddInterfaceWithoutShowing(TInterface *aInterface);
  TDataType *AddDatatype(const QString &NewName);
  TObjekt *AddObject(const QString &NewName, TClass *aClass);
  TObjekt *GetObjekt(const QString &aName, const QString &Typ) const;
  StringList *GetObjects(const QString &Typ) const; // caller frees
  StringList *GetAllObjects() const;                // caller frees
  void DeleteObject(const QString &aName);
  TClassifier *GetObject(const QString &aName) const;
  TUnitDependency *AddUnitDependency(TUnitPackage *U, TVisibility aVisibility);
  TClassifier *FindClassifier(const QString &CName, TModelEntityClass TheClass = nullptr, bool CaseSense = false) const;
  TClassifier *FindClass(const QString &Pathname) const;
  IModelIteratorPtr GetClassifiers() const;
  IModelIteratorPtr GetUnitDependencies() const;
  QString Debug() const;

  const QList<TModelEntity *> &Classifiers() const { return FClassifiers; }
  const QList<TModelEntity *> &UnitDependencies() const { return FUnitDependencies; }

  int ImportStartline = 0;
  int ImportEndline = 0;
  StringList FullImports;
  StringList ClassImports;

protected:
  void ChildRenamed(TModelEntity *Child) override;

private:
  TClassifier *FindHere(const QString &CName, TModelEntityClass TheClass, bool CaseSense) const;
  void Append(TModelEntity *c);
  void RemoveAt(int index);
  void Forget(TModelEntity *c); // taken out of the list by a veto
  void IndexAppend(TModelEntity *c) const;
  friend class TClassifier;
  void PathnameChanged(TClassifier *c, const QString &old);
  QList<TModelEntity *> FClassifiers;
  QList<TModelEntity *> FUnitDependencies;
  // The classifiers by the hash of their names without case (HashTextAscii), in list order; rebuilt
  // after a rename or removal. The hash is the key, so the index holds no copy of a name.
  struct TNamed {
    TModelEntity *First = nullptr;
    QList<TModelEntity *> More; // the others of that hash, seldom any
  };
  mutable QHash<std::size_t, TNamed> FIndex;
  mutable bool FIndexValid = false;
  QSet<const TModelEntity *> FMembers;
  // Path -> the list position of the first classifier of that path, and each indexed
  // classifier's position, for the entries before FPathsUpTo; rebuilt after a removal. A
  // classifier of another owner in the list (whose path changes this unit does not hear of)
  // leaves the lookup to the list.
  mutable QHash<QString, qsizetype> FPaths;
  mutable QHash<const TModelEntity *, qsizetype> FPositions;
  mutable qsizetype FPathsUpTo = 0;
  mutable bool FPathsValid = false;
  bool FForeign = false;
};
