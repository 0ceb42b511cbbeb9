/*
 * Names the listener kinds for a data type, one for before a change and one for after.
 */
#include "kivmodel/Model/TDataType.h"

VEL_ENTITY_CLASS_IMPL(TDataType, TClassifier)

// Data types share the interfaces' identities.
TListenerIdentity TDataType::GetBeforeListener() const { return TListenerIdentity::IBeforeInterfaceListener; }
TListenerIdentity TDataType::GetAfterListener() const { return TListenerIdentity::IAfterInterfaceListener; }
