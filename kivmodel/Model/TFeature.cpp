/*
 * Ties TFeature to its parent TModelEntity in the entity class scheme.
 */
#include "kivmodel/Model/TFeature.h"

VEL_ENTITY_CLASS_IMPL(TFeature, TModelEntity)
