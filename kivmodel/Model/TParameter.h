/*
 * Declares a method parameter whose type is an optional pointer to a classifier.
 */
#pragma once
#include "kivmodel/Model/TModelEntity.h"

class TClassifier;

class TParameter : public TModelEntity {
  VEL_ENTITY_CLASS(TParameter)
public:
  explicit TParameter(TModelEntity *aOwner) : TModelEntity(aOwner) {}
  TListenerIdentity GetBeforeListener() const override;
  TListenerIdentity GetAfterListener() const override;

  TClassifier *TypeClassifier() const { return FTypeClassifier; }
  /* A plain assignment: no event is fired for a new type. */
  void SetTypeClassifier(TClassifier *Value) { FTypeClassifier = Value; }
  /* Kept in the inherited FOwnFlag, so the class needs no field for it. */
  bool UsedForAttribute() const { return FOwnFlag; }
  void SetUsedForAttribute(bool Value) { FOwnFlag = Value; }

private:
  TClassifier *FTypeClassifier = nullptr;
};
