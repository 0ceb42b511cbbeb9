#pragma once
#include "kivmodel/Model/IModelIterator.h"
#include "kivmodel/Model/TModelEntity.h"

class TAttribute;
class TOperation;

class TClassifier : public TModelEntity {
  VEL_ENTITY_CLASS(TClassifier)
public:
  explicit TClassifier(TModelEntity *aOwner);
  ~TClassifier() override;

  IModelIteratorPtr GetFeatures() const;      // hidden ones included
  IModelIteratorPtr GetAttributes() const;    // properties included, hidden ones left out
  IModelIteratorPtr GetAllAttributes() const; // with hidden ones
  IModelIteratorPtr GetOperations() const;    // hidden ones left out
  QString GetShortType() const;
  QString getName() const;
  bool isReference() const;
  virtual QString getAncestorName() const { return QString(); }
  void setCapacity(int capacity) { FFeatures.reserve(capacity); }
  const QList<TModelEntity *> &Features() const { return FFeatures; }
  // The attribute and operation rows of the packages' Debug texts.
  QString DebugRows() const;

  // The small fields first: they fill the tail of the entity's own fields.
  bool Inner = false;
  bool Anonym = false;
  bool SourceRead = false;

private:
  int FLineSE = 0; // with the small fields above, in the tail of the entity's own

public:
  int LineSE() const override { return FLineSE; }
  void SetLineSE(int Value) override { FLineSE = Value; }
  // The file the classifier was read from; set through SetPathname, which its unit follows.
  const QString &Pathname = FPathname;
  void SetPathname(const QString &path);
  QString Importname;
  QString aGeneric;
  QString GenericName;
  int PrivateLine = -1;
  int ProtectedLine = -1;
  int PublicLine = -1;
  int StartImplementationLine = -1;
  int EndImplementationLine = -1;

protected:
  // New features by the child addition protocol (nullptr after a veto).
  TAttribute *NewAttribute(const QString &NewName, TClassifier *TypeClass);
  TOperation *NewOperation(const QString &NewName, TClassifier *TypeClass);
  QList<TModelEntity *> FFeatures;

private:
  QString FPathname;
};
