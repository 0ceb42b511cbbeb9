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
  void SetTypeClassifier(TClassifier *Value) { FTypeClassifier = Value; }
  bool UsedForAttribute() const { return FUsedForAttribute; }
  void SetUsedForAttribute(bool Value) { FUsedForAttribute = Value; }

private:
  bool FUsedForAttribute = false; // first: it fills the tail of the entity's own fields
  TClassifier *FTypeClassifier = nullptr;
};
