/*
 * Decides which entities a filtering iterator yields: by class, visibility and hidden state, by
 * ancestor, or by implemented interface.
 */
#include "kivmodel/Model/TIteratorFilter.h"
#include "kivmodel/Model/TClass.h"
#include "kivmodel/Model/TInterface.h"

bool TClassAndVisibilityFilter::Accept(TModelEntity *M) {
  return M->InheritsFrom(OneClass) && M->Visibility() >= MinVisibility && (All || !M->Hidden());
}

bool TClassDescendantFilter::Accept(TModelEntity *M) {
  auto *c = dynamic_cast<TClass *>(M);
  // Only direct descendants pass: with C below B below A, the filter for A accepts B but not C.
  return c && c->Ancestor() == Ancestor;
}

bool TInterfaceImplementsFilter::Accept(TModelEntity *M) {
  auto *c = dynamic_cast<TClass *>(M);
  return c && c->Implements().contains(static_cast<TModelEntity *>(Int));
}
