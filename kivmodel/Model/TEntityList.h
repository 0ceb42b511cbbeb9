#pragma once
// A list of entities held in one pointer, for the lists that most entities of a model have and
// that hold few entries (an operation's parameters and local variables): the entries and their
// count live in one block from the slot allocator, and an empty list has none. It reads as a list
// of entity pointers does (size, index, first, value, iteration). It owns nothing.
#include "util/SlotAllocator.h"
#include <QList>
#include <QtGlobal>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

class TModelEntity;

class TEntityList {
public:
  using value_type = TModelEntity *;
  using const_iterator = TModelEntity *const *;
  using iterator = const_iterator;

  TEntityList() noexcept = default;
  TEntityList(const TEntityList &) = delete;
  TEntityList &operator=(const TEntityList &) = delete;
  TEntityList(TEntityList &&other) noexcept : FBlock(std::exchange(other.FBlock, nullptr)) {}
  TEntityList &operator=(TEntityList &&other) noexcept {
    swap(other);
    return *this;
  }
  ~TEntityList() { Drop(FBlock); }

  qsizetype size() const noexcept { return FBlock ? FBlock->Count : 0; }
  qsizetype count() const noexcept { return size(); }
  bool isEmpty() const noexcept { return size() == 0; }
  const_iterator begin() const noexcept { return FBlock ? Items(FBlock) : nullptr; }
  const_iterator end() const noexcept { return FBlock ? Items(FBlock) + FBlock->Count : nullptr; }
  TModelEntity *at(qsizetype i) const noexcept {
    Q_ASSERT(i >= 0 && i < size());
    return Items(FBlock)[i];
  }
  TModelEntity *operator[](qsizetype i) const noexcept { return at(i); }
  TModelEntity *first() const noexcept { return at(0); }
  TModelEntity *last() const noexcept { return at(size() - 1); }
  TModelEntity *value(qsizetype i) const noexcept { return i >= 0 && i < size() ? at(i) : nullptr; }
  qsizetype indexOf(const TModelEntity *e) const noexcept {
    const auto it = std::find(begin(), end(), e);
    return it == end() ? -1 : it - begin();
  }
  bool contains(const TModelEntity *e) const noexcept { return indexOf(e) >= 0; }
  QList<TModelEntity *> toList() const { return QList<TModelEntity *>(begin(), end()); }

  void append(TModelEntity *e) {
    if (size() == Capacity())
      Grow();
    Items(FBlock)[FBlock->Count++] = e;
  }
  void removeAt(qsizetype i) {
    Q_ASSERT(i >= 0 && i < size());
    TModelEntity **items = Items(FBlock);
    std::memmove(items + i, items + i + 1, sizeof(TModelEntity *) * std::size_t(size() - i - 1));
    --FBlock->Count;
  }
  bool removeOne(const TModelEntity *e) {
    const qsizetype i = indexOf(e);
    if (i >= 0)
      removeAt(i);
    return i >= 0;
  }
  void clear() noexcept { Drop(std::exchange(FBlock, nullptr)); }
  void swap(TEntityList &other) noexcept { std::swap(FBlock, other.FBlock); }

private:
  // The count and the room, then the entries.
  struct TBlock {
    std::uint32_t Count;
    std::uint32_t Capacity;
  };
  static_assert(sizeof(TBlock) % alignof(TModelEntity *) == 0);
  static TModelEntity **Items(TBlock *b) noexcept { return reinterpret_cast<TModelEntity **>(b + 1); }
  static std::size_t BytesFor(std::uint32_t capacity) { return sizeof(TBlock) + sizeof(TModelEntity *) * capacity; }
  qsizetype Capacity() const noexcept { return FBlock ? FBlock->Capacity : 0; }
  // One entry, then twice as many each time: most lists hold one to four.
  void Grow() {
    const std::uint32_t capacity = FBlock ? FBlock->Capacity * 2 : 1;
    auto *b = static_cast<TBlock *>(SlotAllocator::Allocate(BytesFor(capacity)));
    b->Count = FBlock ? FBlock->Count : 0;
    b->Capacity = capacity;
    if (FBlock)
      std::memcpy(Items(b), Items(FBlock), sizeof(TModelEntity *) * FBlock->Count);
    Drop(std::exchange(FBlock, b));
  }
  static void Drop(TBlock *b) noexcept {
    if (b)
      SlotAllocator::Free(b, BytesFor(b->Capacity));
  }
  TBlock *FBlock = nullptr;
};
