#pragma once
#include "kivmodel/Model/IModelIterator.h"
#include "kivmodel/Model/TAbstractPackage.h"
#include "platform/StringList.h"

#include <QHash>

class TUnitPackage;

class TLogicPackage : public TAbstractPackage {
  VEL_ENTITY_CLASS(TLogicPackage)
public:
  explicit TLogicPackage(TModelEntity *aOwner);
  ~TLogicPackage() override;
  TListenerIdentity GetBeforeListener() const override;
  TListenerIdentity GetAfterListener() const override;

  TUnitPackage *AddUnit(const QString &NewUnitName);
  TUnitPackage *FindUnitPackage(const QString &PName, bool CaseSense = false) const;
  IModelIteratorPtr GetPackages() const;
  IModelIteratorPtr GetAllUnitPackages() const; // depth first, without "<<Unknown>>"
  IModelIteratorPtr GetAllClassifiers() const;
  QString Debug() const;
  const QList<TModelEntity *> &Packages() const { return FPackages; }
  // Adds an existing sub-package (a unit or logic package) by the child addition protocol.
  TAbstractPackage *AddPackage(TAbstractPackage *aPackage);

  StringList Files; // the source files read into the model; sorted, duplicates ignored
  // The unit name each Pascal source read declares, by its path ("HTMWrite" for htmwrite.pp).
  QHash<QString, QString> UnitNames;
  // The units each Pascal source read uses, in the order its uses clauses name them.
  QHash<QString, QStringList> UsedUnits;

private:
  void CollectUnits(QList<TModelEntity *> &into) const;
  QList<TModelEntity *> FPackages;
};
