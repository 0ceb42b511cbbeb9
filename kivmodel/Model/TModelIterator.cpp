/*
 * Walks a list of entities, either live by index or from a list of its own that was copied,
 * filtered and sorted beforehand. The constructors pick the source and then call Advance, which
 * fetches one element ahead; HasNext only reports that state, and Next hands out the fetched
 * element and fetches another. A live view needs its list to outlive it.
 */
#include "kivmodel/Model/TModelIterator.h"
#include "kivmodel/Model/TIteratorFilter.h"
#include <algorithm>

TModelIterator::TModelIterator(const QList<TModelEntity *> *ObList, bool MakeCopy) {
  if (MakeCopy && ObList) {
    FOwnItems = *ObList;
    FItems = &FOwnItems;
    OwnsItems = true;
  } else {
    // A null ObList ends here even with MakeCopy and gives an empty iterator.
    FItems = ObList;
  }
  Advance();
}

TModelIterator::TModelIterator(const TEntityList *ObList) : FList(ObList) { Advance(); }

TModelIterator::TModelIterator(IModelIterator &List, IIteratorFilter *Filter, TIteratorOrder Order) {
  Fill(List, Filter, Order);
}

TModelIterator::TModelIterator(IModelIterator &List, TModelEntityClass OneClass, TVisibility MinVisibility,
                               TIteratorOrder Order, bool All) {
  // A local filter is enough, since Fill is done with it before the constructor returns.
  TClassAndVisibilityFilter filter(OneClass, MinVisibility, All);
  Fill(List, &filter, Order);
}

TModelIterator::TModelIterator(IModelIterator &List, TIteratorOrder Order) { Fill(List, nullptr, Order); }

TModelIterator::TModelIterator(IModelIterator &List, TVisibility MinVisibility) {
  TClassAndVisibilityFilter filter(&TModelEntity::ClassInfo, MinVisibility, false);
  Fill(List, &filter, ioNone);
}

TModelIterator::~TModelIterator() = default;

static int CompareNames(const TModelEntity *a, const TModelEntity *b) {
  return LowerAscii(a->Name()).compare(LowerAscii(b->Name()));
}

// Consumes List from its current position, leaving it at its end. The sort is not stable: names
// equal but for case, such as "Run" and "run", may come out in either order.
void TModelIterator::Fill(IModelIterator &List, IIteratorFilter *Filter, TIteratorOrder Order) {
  OwnsItems = true;
  FItems = &FOwnItems;
  while (List.HasNext()) {
    TModelEntity *e = List.Next();
    if (!Filter || Filter->Accept(e))
      FOwnItems.append(e);
  }
  if (Order == ioVisibility)
    std::sort(FOwnItems.begin(), FOwnItems.end(), [](TModelEntity *a, TModelEntity *b) {
      if (a->Visibility() != b->Visibility())
        return a->Visibility() < b->Visibility();
      return CompareNames(a, b) < 0;
    });
  else if (Order == ioAlpha)
    std::sort(FOwnItems.begin(), FOwnItems.end(),
              [](TModelEntity *a, TModelEntity *b) { return CompareNames(a, b) < 0; });
  Advance();
}

void TModelIterator::Advance() {
  const qsizetype count = FList ? FList->size() : FItems ? FItems->size() : 0;
  // Once this turns false, elements added to a live list show only after Reset.
  FHasNext = NextI < count;
  if (FHasNext) {
    FNext = FList ? FList->at(NextI) : FItems->at(NextI);
    ++NextI;
  }
}

TModelEntity *TModelIterator::Next() {
  if (!FHasNext)
    throw EModelError(QStringLiteral("TModelIterator.Next at end"));
  TModelEntity *r = FNext;
  Advance();
  return r;
}

void TModelIterator::Reset() {
  NextI = 0;
  Advance();
}

// Counts the whole list, not what is left to visit.
int TModelIterator::Count() { return FList ? int(FList->size()) : FItems ? int(FItems->size()) : 0; }
