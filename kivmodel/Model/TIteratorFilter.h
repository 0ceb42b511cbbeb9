#pragma once
// The filters that iterators apply while they collect.
#include "kivmodel/Model/IModelIterator.h"
#include "kivmodel/Model/TModelEntity.h"

class TClass;
class TInterface;

class TIteratorFilter : public IIteratorFilter {
public:
  bool Accept(TModelEntity *M) override = 0;
};

// Of aOneClass or derived, visibility at least aMinVisibility, and not hidden unless aAll.
class TClassAndVisibilityFilter : public TIteratorFilter {
public:
  TClassAndVisibilityFilter(TModelEntityClass aOneClass, TVisibility aMinVisibility, bool aAll = false)
      : OneClass(aOneClass), MinVisibility(aMinVisibility), All(aAll) {}
  bool Accept(TModelEntity *M) override;

private:
  TModelEntityClass OneClass;
  TVisibility MinVisibility;
  bool All;
};

class TEntitySkipFilter : public TIteratorFilter {
public:
  explicit TEntitySkipFilter(TModelEntity *aSkipEntity) : SkipEntity(aSkipEntity) {}
  bool Accept(TModelEntity *M) override { return M != SkipEntity; }

private:
  TModelEntity *SkipEntity;
};

// Classes whose ancestor is aAncestor.
class TClassDescendantFilter : public TIteratorFilter {
public:
  explicit TClassDescendantFilter(TClass *aAncestor) : Ancestor(aAncestor) {}
  bool Accept(TModelEntity *M) override;

private:
  TClass *Ancestor;
};

// Classes that implement I.
class TInterfaceImplementsFilter : public TIteratorFilter {
public:
  explicit TInterfaceImplementsFilter(TInterface *I) : Int(I) {}
  bool Accept(TModelEntity *M) override;

private:
  TInterface *Int;
};
