#pragma once
// One copy of each text that many records hold at once, such as the names of a code model's
// entities ("i", "value", "String" recur in every file): a holder is a pointer to the copy, and the
// copy goes when its last holder lets go of it. Holders on every thread share one table.
#include <QString>
#include <atomic>
#include <cstddef>
#include <cstdint>

class TInternedText {
public:
  TInternedText() noexcept = default;
  explicit TInternedText(const QString &text) : FEntry(Hold(text)) {}
  TInternedText(const TInternedText &other) noexcept : FEntry(other.FEntry) {
    if (FEntry)
      FEntry->Holders.fetch_add(1, std::memory_order_relaxed);
  }
  TInternedText &operator=(const TInternedText &other) noexcept {
    TInternedText copy(other);
    std::swap(FEntry, copy.FEntry);
    return *this;
  }
  TInternedText &operator=(const QString &text) {
    TInternedText held(text);
    std::swap(FEntry, held.FEntry);
    return *this;
  }
  ~TInternedText() { Release(FEntry); }

  const QString &text() const noexcept { return FEntry ? FEntry->Text : Empty; }
  // Equal texts are one copy.
  friend bool operator==(const TInternedText &a, const TInternedText &b) noexcept { return a.FEntry == b.FEntry; }

  // The texts held now (the empty text is none of them).
  static std::size_t Count();

private:
  struct TEntry {
    QString Text;
    std::atomic<std::uint32_t> Holders{1};
    std::uint32_t Hash = 0;
  };
  static TEntry *Hold(const QString &text);
  static void Release(TEntry *entry) noexcept;
  static const QString Empty;
  TEntry *FEntry = nullptr; // nullptr: the empty text
  friend class TInternedTable;
};
