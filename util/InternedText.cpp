#include "util/InternedText.h"
#include "util/SlotAllocator.h"
#include <QHash>
#include <mutex>
#include <new>
#include <vector>

constinit const QString TInternedText::Empty;

// The texts held, in open addressing with linear probing: a slot is a pointer, so that the table
// costs a few bytes a text. A text leaves its slot without a mark: the texts after it in its run
// move back. Every change and every lookup is made under the lock.
class TInternedTable {
public:
  using TEntry = TInternedText::TEntry;

  static constexpr std::size_t MinSlots = 1024;
  std::mutex Lock;

  TEntry *Find(QStringView text, std::uint32_t hash) const {
    if (Slots.empty())
      return nullptr;
    for (std::size_t i = Home(hash);; i = (i + 1) & Mask()) {
      TEntry *e = Slots[i];
      if (!e)
        return nullptr;
      if (e->Hash == hash && QStringView(e->Text) == text)
        return e;
    }
  }

  void Insert(TEntry *entry) {
    if ((Used + 1) * 4 > Slots.size() * 3)
      Resize(std::max(MinSlots, Slots.size() * 2));
    Place(entry);
    ++Used;
  }

  void Erase(TEntry *entry) {
    std::size_t i = Home(entry->Hash);
    while (Slots[i] != entry)
      i = (i + 1) & Mask();
    // The texts of the run behind the freed slot move back where their home allows it.
    for (std::size_t j = (i + 1) & Mask(); Slots[j]; j = (j + 1) & Mask()) {
      const std::size_t home = Home(Slots[j]->Hash);
      // j's text may fill i when its home does not lie in (i, j], cyclically.
      const bool stays = i <= j ? (home > i && home <= j) : (home > i || home <= j);
      if (!stays) {
        Slots[i] = Slots[j];
        i = j;
      }
    }
    Slots[i] = nullptr;
    --Used;
    if (Slots.size() > MinSlots && Used * 8 < Slots.size()) {
      try {
        Resize(Slots.size() / 2);
      } catch (const std::bad_alloc &) {
        // The larger table stays; it holds the texts as well.
      }
    }
  }

  std::size_t Count() const { return Used; }

private:
  std::size_t Mask() const { return Slots.size() - 1; }
  std::size_t Home(std::uint32_t hash) const { return (std::size_t(hash) * 0x9E3779B97F4A7C15ull >> 20) & Mask(); }
  void Place(TEntry *entry) {
    std::size_t i = Home(entry->Hash);
    while (Slots[i])
      i = (i + 1) & Mask();
    Slots[i] = entry;
  }
  void Resize(std::size_t size) {
    std::vector<TEntry *> old(size, nullptr);
    old.swap(Slots);
    for (TEntry *e : old)
      if (e)
        Place(e);
  }
  std::vector<TEntry *> Slots;
  std::size_t Used = 0;
};

namespace {
TInternedTable &Table() {
  static TInternedTable table;
  return table;
}

// The entries come from the slot allocator: there are as many as there are distinct names.
struct TSlotEntry {
  static void *New() { return SlotAllocator::Allocate(sizeof(TInternedTable::TEntry)); }
  static void Delete(void *p) { SlotAllocator::Free(p, sizeof(TInternedTable::TEntry)); }
};
} // namespace

TInternedText::TEntry *TInternedText::Hold(const QString &text) {
  if (text.isEmpty())
    return nullptr;
  const auto hash = std::uint32_t(qHash(QStringView(text)));
  TInternedTable &table = Table();
  std::lock_guard<std::mutex> lock(table.Lock);
  if (TEntry *e = table.Find(text, hash)) {
    e->Holders.fetch_add(1, std::memory_order_relaxed);
    return e;
  }
  // A text of its own size is shared as it is; a piece of a larger buffer is copied, so that it
  // does not keep the buffer.
  auto *e = new (TSlotEntry::New()) TEntry;
  e->Text = text.capacity() == text.size() ? text : QString(text.constData(), text.size());
  e->Hash = hash;
  try {
    table.Insert(e);
  } catch (...) {
    e->~TEntry();
    TSlotEntry::Delete(e);
    throw;
  }
  return e;
}

void TInternedText::Release(TEntry *entry) noexcept {
  if (!entry)
    return;
  // Down to one without the lock: a count that reaches none does so under it, where no other
  // thread takes the text up meanwhile.
  std::uint32_t holders = entry->Holders.load(std::memory_order_relaxed);
  while (holders > 1)
    if (entry->Holders.compare_exchange_weak(holders, holders - 1, std::memory_order_acq_rel))
      return;
  TInternedTable &table = Table();
  std::lock_guard<std::mutex> lock(table.Lock);
  if (entry->Holders.fetch_sub(1, std::memory_order_acq_rel) != 1)
    return;
  table.Erase(entry);
  entry->~TEntry();
  TSlotEntry::Delete(entry);
}

std::size_t TInternedText::Count() {
  TInternedTable &table = Table();
  std::lock_guard<std::mutex> lock(table.Lock);
  return table.Count();
}
