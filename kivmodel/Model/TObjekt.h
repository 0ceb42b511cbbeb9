/*
 * Declares the object instance: a classifier that points to its class and takes attributes and
 * operations of its own.
 */
#pragma once
#include "kivmodel/Model/TClassifier.h"

class TClass;
class TAttribute;
class TOperation;

// An object instance of an object diagram.
class TObjekt : public TClassifier {
  VEL_ENTITY_CLASS(TObjekt)
public:
  explicit TObjekt(TModelEntity *aOwner) : TClassifier(aOwner) {}
  ~TObjekt() override;
  TListenerIdentity GetBeforeListener() const override;
  TListenerIdentity GetAfterListener() const override;

  TAttribute *AddAttribute(const QString &NewName);
  TOperation *AddOperation(const QString &NewName);
  void RefreshEntities();
  TClass *getTyp() const { return aClass; }
  // Empty without a class; otherwise the class's GenericName, or its Name when that is empty.
  QString GenericName() const;

  TClass *aClass = nullptr; // not owned
};
