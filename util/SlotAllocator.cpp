#include "util/SlotAllocator.h"
#include <cstdint>
#include <mutex>
#include <new>
#include <sys/mman.h>

namespace SlotAllocator {
namespace {
constexpr std::size_t BlockSize = 64 * 1024;
constexpr std::size_t Sizes = MaxSlot / SlotAlignment;

struct TSize;

// A block's bookkeeping, at its start; its slots follow. The block of a record is found by its
// address, rounded down to the block size.
struct TBlock {
  TSize *Owner = nullptr;
  TBlock *Prev = nullptr; // in the list of blocks with a free slot
  TBlock *Next = nullptr;
  void *Freed = nullptr;   // the slots freed since, linked through their first bytes
  std::uint32_t Live = 0;  // slots handed out
  std::uint32_t Fresh = 0; // slots handed out at least once: those after them are untouched
};
constexpr std::size_t HeaderSize = (sizeof(TBlock) + 63) / 64 * 64;

// The blocks of one record size. Constant-initialised, so records made while other files'
// statics are constructed find it ready.
struct TSize {
  std::mutex Lock;
  std::uint32_t Slot = 0;  // the record size, a multiple of SlotAlignment
  std::uint32_t Slots = 0; // slots a block
  TBlock *Open = nullptr;  // blocks with a free slot
  TBlock *Spare = nullptr; // an empty block kept for the next, so one record made and
                           // freed over and over does not take and give a block each time
  std::size_t Blocks = 0;  // blocks held, the spare among them
  std::size_t Records = 0; // slots handed out
};
TSize TheSizes[Sizes];

// The blocks come from the system in runs of 16, apart from the general heap: taken from it, their
// alignment would leave holes in it that its small pieces fill only in part.
constexpr std::size_t RunBlocks = 16;
std::mutex TheRunLock;
void *TheUnused = nullptr; // blocks of the last run not yet given out, linked through their start

void *TakeBlock() {
  std::lock_guard<std::mutex> lock(TheRunLock);
  if (!TheUnused) {
    const std::size_t mapped = (RunBlocks + 1) * BlockSize;
    void *memory = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
      throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(memory);
    const std::uintptr_t first = (start + BlockSize - 1) & ~std::uintptr_t(BlockSize - 1);
    if (first > start)
      munmap(memory, first - start);
    const std::uintptr_t end = first + RunBlocks * BlockSize;
    if (start + mapped > end)
      munmap(reinterpret_cast<void *>(end), start + mapped - end);
    for (std::size_t i = RunBlocks; i-- > 0;) {
      void *b = reinterpret_cast<void *>(first + i * BlockSize);
      *static_cast<void **>(b) = TheUnused;
      TheUnused = b;
    }
  }
  void *b = TheUnused;
  TheUnused = *static_cast<void **>(b);
  return b;
}

void GiveBlock(void *b) { munmap(b, BlockSize); }

void Unlink(TSize &s, TBlock *b) {
  if (b->Prev)
    b->Prev->Next = b->Next;
  else
    s.Open = b->Next;
  if (b->Next)
    b->Next->Prev = b->Prev;
  b->Prev = b->Next = nullptr;
}

void PushOpen(TSize &s, TBlock *b) {
  b->Prev = nullptr;
  b->Next = s.Open;
  if (s.Open)
    s.Open->Prev = b;
  s.Open = b;
}

TBlock *NewBlock(TSize &s) {
  if (TBlock *b = s.Spare) {
    s.Spare = nullptr;
    return b;
  }
  void *memory = TakeBlock();
  ++s.Blocks;
  auto *b = new (memory) TBlock;
  b->Owner = &s;
  return b;
}
} // namespace

void *Allocate(std::size_t size) {
  if (size > MaxSlot)
    return ::operator new(size);
  const std::size_t index = size == 0 ? 0 : (size - 1) / SlotAlignment;
  TSize &s = TheSizes[index];
  std::lock_guard<std::mutex> lock(s.Lock);
  if (s.Slot == 0) {
    s.Slot = std::uint32_t((index + 1) * SlotAlignment);
    s.Slots = std::uint32_t((BlockSize - HeaderSize) / s.Slot);
  }
  TBlock *b = s.Open;
  if (!b) {
    b = NewBlock(s);
    PushOpen(s, b);
  }
  void *p;
  if (b->Freed) {
    p = b->Freed;
    b->Freed = *static_cast<void **>(p);
  } else {
    p = reinterpret_cast<char *>(b) + HeaderSize + std::size_t(b->Fresh) * s.Slot;
    ++b->Fresh;
  }
  if (++b->Live == s.Slots)
    Unlink(s, b);
  ++s.Records;
  return p;
}

void Free(void *p, std::size_t size) noexcept {
  if (!p)
    return;
  if (size > MaxSlot) {
    ::operator delete(p);
    return;
  }
  auto *b = reinterpret_cast<TBlock *>(reinterpret_cast<std::uintptr_t>(p) & ~std::uintptr_t(BlockSize - 1));
  TSize &s = *b->Owner;
  std::lock_guard<std::mutex> lock(s.Lock);
  if (b->Live == s.Slots)
    PushOpen(s, b);
  *static_cast<void **>(p) = b->Freed;
  b->Freed = p;
  --s.Records;
  if (--b->Live > 0)
    return;
  Unlink(s, b);
  b->Freed = nullptr;
  b->Fresh = 0;
  if (!s.Spare) {
    s.Spare = b;
    return;
  }
  --s.Blocks;
  b->~TBlock();
  GiveBlock(b);
}

TUsage Usage() {
  TUsage u;
  for (TSize &s : TheSizes) {
    std::lock_guard<std::mutex> lock(s.Lock);
    u.Blocks += s.Blocks;
    u.Records += s.Records;
  }
  return u;
}
} // namespace SlotAllocator
