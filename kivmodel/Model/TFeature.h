#pragma once
#include "kivmodel/Model/TModelEntity.h"

// The common base of attributes and operations.
class TFeature : public TModelEntity {
  VEL_ENTITY_CLASS(TFeature)
public:
  explicit TFeature(TModelEntity *aOwner) : TModelEntity(aOwner) {}
};
