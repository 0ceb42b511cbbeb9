#pragma once
#include "kivmodel/Model/IModelIterator.h"
#include "kivmodel/Model/TEntityList.h"
#include "kivmodel/Model/TModelEntity.h"
#include <QList>

class TModelIterator : public IModelIterator {
public:
  // A live view of ObList (MakeCopy false: later changes show, by index) or a snapshot of it.
  TModelIterator(const QList<TModelEntity *> *ObList, bool MakeCopy);
  // A live view of a compact list.
  explicit TModelIterator(const TEntityList *ObList);
  // The remaining elements of List that Filter accepts (all when Filter is null), then sorted.
  TModelIterator(IModelIterator &List, IIteratorFilter *Filter, TIteratorOrder Order = ioNone);
  TModelIterator(IModelIterator &List, TModelEntityClass OneClass, TVisibility MinVisibility,
                 TIteratorOrder Order = ioNone, bool All = false);
  TModelIterator(IModelIterator &List, TIteratorOrder Order);
  TModelIterator(IModelIterator &List, TVisibility MinVisibility);
  ~TModelIterator() override;

  bool HasNext() override { return FHasNext; }
  TModelEntity *Next() override;
  void Reset() override;
  int Count() override;

protected:
  virtual void Advance();

private:
  void Fill(IModelIterator &List, IIteratorFilter *Filter, TIteratorOrder Order);
  const QList<TModelEntity *> *FItems = nullptr;
  const TEntityList *FList = nullptr; // the live compact list, in place of FItems
  QList<TModelEntity *> FOwnItems;
  bool OwnsItems = false;
  int NextI = 0;
  TModelEntity *FNext = nullptr;
  bool FHasNext = false;
};

// Shorthands for the queries.
inline IModelIteratorPtr LiveIterator(const QList<TModelEntity *> &list) {
  return std::make_shared<TModelIterator>(&list, false);
}
inline IModelIteratorPtr LiveIterator(const TEntityList &list) { return std::make_shared<TModelIterator>(&list); }
inline IModelIteratorPtr CopyIterator(const QList<TModelEntity *> &list) {
  return std::make_shared<TModelIterator>(&list, true);
}
