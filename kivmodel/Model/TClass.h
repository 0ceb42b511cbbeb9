#pragma once
#include "kivmodel/Model/TClassifier.h"
#include <memory>

class TAttribute;
class TProperty;
class TOperation;
class TInterface;

class TClass : public TClassifier, public IModelEntityListener {
  VEL_ENTITY_CLASS(TClass)
public:
  explicit TClass(TModelEntity *aOwner);
  ~TClass() override;
  TListenerIdentity GetBeforeListener() const override;
  TListenerIdentity GetAfterListener() const override;

  TAttribute *AddAttribute(const QString &NewName, TClassifier *TypeClass);
  TProperty *AddProperty(const QString &NewName);
  TOperation *AddOperation(const QString &NewName, TClassifier *TypeClass);
  TInterface *AddImplements(TInterface *I);
  void ViewImplements(TInterface *I);
  IModelIteratorPtr GetImplements() const;
  IModelIteratorPtr GetDescendants() const;
  TOperation *FindOperation(TOperation *O) const;
  QString GetTyp() const;
  QString getAncestorName() const override;

  TClass *Ancestor() const { return FAncestor; }
  void SetAncestor(TClass *Value);
  bool isJUnitTestClass() const { return FisJUnitTestClass; }
  void SetisJUnitTestClass(bool Value) { FisJUnitTestClass = Value; }
  const QList<TModelEntity *> &Implements() const { return FImplements; }

  // As a listener of its ancestor (IBeforeClassListener); the system never registers it.
  bool Supports(TListenerIdentity id) const override;
  void Change(TModelEntity *Sender) override {}
  void AddChild(TModelEntity *Sender, TModelEntity *NewChild) override {}
  void Remove(TModelEntity *Sender) override;
  void EntityChange(TModelEntity *Sender) override;

protected:
  void ChildRenamed(TModelEntity *Child) override;

private:
  struct TOperationIndex;
  // The own operations by name, for FindOperation in a class of many features: kept up with the
  // features appended since, dropped when one is renamed.
  mutable std::unique_ptr<TOperationIndex> FOperations;
  TClass *FAncestor = nullptr;
  QList<TModelEntity *> FImplements;
  bool FisJUnitTestClass = false;
};
