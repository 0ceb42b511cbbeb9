/*
 * Tells which listener identities a parameter's before and after events go to.
 */
#include "kivmodel/Model/TParameter.h"

VEL_ENTITY_CLASS_IMPL(TParameter, TModelEntity)

TListenerIdentity TParameter::GetBeforeListener() const { return TListenerIdentity::IBeforeParameterListener; }
TListenerIdentity TParameter::GetAfterListener() const { return TListenerIdentity::IAfterParameterListener; }
