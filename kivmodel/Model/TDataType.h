#pragma once
#include "kivmodel/Model/TClassifier.h"

// Records, enumerations, sets, arrays, subranges, aliases, and type names no parsed file declares.
class TDataType : public TClassifier {
  VEL_ENTITY_CLASS(TDataType)
public:
  explicit TDataType(TModelEntity *aOwner) : TClassifier(aOwner) {}
  TListenerIdentity GetBeforeListener() const override;
  TListenerIdentity GetAfterListener() const override;
};
