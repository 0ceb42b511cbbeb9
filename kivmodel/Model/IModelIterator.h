#pragma once
// Every query of the model that yields several entities answers an iterator; callers walk it with
// HasNext and Next, may rewind it, and may wrap it in a new one that filters and sorts.
#include <memory>

class TModelEntity;

class IModelIterator {
public:
  virtual ~IModelIterator() = default;
  virtual bool HasNext() = 0;
  virtual TModelEntity *Next() = 0; // raises at the end
  virtual void Reset() = 0;
  virtual int Count() = 0; // all elements of the list, not the remaining ones
};
using IModelIteratorPtr = std::shared_ptr<IModelIterator>;

class IIteratorFilter {
public:
  virtual ~IIteratorFilter() = default;
  virtual bool Accept(TModelEntity *M) = 0;
};
using IIteratorFilterPtr = std::shared_ptr<IIteratorFilter>;

enum TIteratorOrder { ioNone, ioVisibility, ioAlpha };
