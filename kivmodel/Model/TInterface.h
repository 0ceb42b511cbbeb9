/*
 * Declares a classifier that can have an ancestor and a list of extended interfaces besides its
 * features.
 */
#pragma once
#include "kivmodel/Model/TClassifier.h"

class TAttribute;
class TOperation;

class TInterface : public TClassifier {
  VEL_ENTITY_CLASS(TInterface)
public:
  explicit TInterface(TModelEntity *aOwner) : TClassifier(aOwner) {}
  TListenerIdentity GetBeforeListener() const override;
  TListenerIdentity GetAfterListener() const override;

  TOperation *AddOperation(const QString &NewName, TClassifier *TypeClass);
  TAttribute *AddAttribute(const QString &NewName, TClassifier *TypeClass);
  TInterface *AddExtends(TInterface *I);
  void ViewExtends(TInterface *I);
  IModelIteratorPtr GetExtends() const;
  IModelIteratorPtr GetImplementingClasses() const;
  QString getAncestorName() const override;

  TInterface *Ancestor() const { return FAncestor; }
  /* An interface given as its own ancestor gets none, which keeps a walk up the ancestors from
     circling on it. */
  void SetAncestor(TInterface *Value) { FAncestor = Value == this ? nullptr : Value; }
  const QList<TModelEntity *> &Extends() const { return FExtends; }

private:
  TInterface *FAncestor = nullptr;
  /* Plain links to other interfaces; this class does not delete them. */
  QList<TModelEntity *> FExtends;
};
