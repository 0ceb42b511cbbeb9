#pragma once
// Room for many small records of a few sizes, such as the entities of a code model. Records of one
// size share blocks of 64 KiB with the block's bookkeeping at its start, so a record costs its own
// size rounded to eight bytes, without the general heap's header and its rounding to sixteen; a
// block goes back to the heap once its last record is freed. Every thread may allocate and free,
// also a record another thread allocated.
#include <cstddef>

namespace SlotAllocator {
// The largest size served from blocks; a larger record comes from the general heap.
constexpr std::size_t MaxSlot = 512;
// Every record is aligned to this.
constexpr std::size_t SlotAlignment = 8;

// Room for size bytes; throws std::bad_alloc when there is none.
void *Allocate(std::size_t size);
// Frees what Allocate(size) gave, with the same size.
void Free(void *p, std::size_t size) noexcept;

// What the blocks hold now, for tests and measurements: blocks of every size, and the records in
// them.
struct TUsage {
  std::size_t Blocks = 0;
  std::size_t Records = 0;
};
TUsage Usage();
} // namespace SlotAllocator

// Gives a class the slot allocator as its operator new and delete (for the class and those derived
// from it; a virtual destructor makes delete pass the derived object's size).
#define VEL_SLOT_ALLOCATED                                                                                             \
  static void *operator new(std::size_t size) { return SlotAllocator::Allocate(size); }                                \
  static void operator delete(void *p, std::size_t size) noexcept { SlotAllocator::Free(p, size); }
