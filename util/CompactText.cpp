/*
 * Stores a text in one counted heap block: a head with the holder count and the length with its
 * form bits, then the characters. Assign chooses among one byte a character, two bytes, and a
 * packed run of either, and the two form bits tell every reader which one it meets. Ref and Unref
 * keep the count, and the last Unref works out the block's size again to free it. A null FData is
 * the empty text, so no block has length zero.
 */
#include "util/CompactText.h"
#include "util/BytePacker.h"
#include "util/SlotAllocator.h"
#include <atomic>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

namespace {
// The characters follow the block's head, aligned for two-byte ones.
constexpr std::size_t Head = 8;
// Texts of more characters do not fit the length's bits; no reader gives one.
constexpr qsizetype MaxSize = qsizetype(std::numeric_limits<std::uint32_t>::max() >> 2);

std::atomic_ref<std::uint32_t> HoldersOf(std::uint32_t &holders) { return std::atomic_ref<std::uint32_t>(holders); }
} // namespace

void TCompactText::Ref() const {
  if (FData)
    HoldersOf(FData->Holders).fetch_add(1, std::memory_order_relaxed);
}

void TCompactText::Unref() {
  // fetch_sub gives the count before the step, so 1 means that this was the last holder. The
  // acquire-release order makes the other threads' use of the block end before it is freed.
  if (FData && HoldersOf(FData->Holders).fetch_sub(1, std::memory_order_acq_rel) == 1) {
    // The block's size follows from its text's length and form.
    std::size_t stored;
    if (isPacked()) {
      // The head holds only the unpacked length, so the packed size is read from the block. With
      // 40 packed bytes, stored is 4 + 40 = 44 and the block 52.
      std::uint32_t count;
      std::memcpy(&count, Chars(), sizeof count);
      stored = sizeof count + count;
    } else {
      stored = std::size_t(size()) * (isWide() ? 2 : 1);
    }
    SlotAllocator::Free(FData, Head + stored);
  }
  FData = nullptr;
}

const void *TCompactText::Chars() const { return reinterpret_cast<const char *>(FData) + Head; }

TCompactText &TCompactText::operator=(const TCompactText &other) noexcept {
  if (FData != other.FData) {
    other.Ref();
    Unref();
    FData = other.FData;
  }
  return *this;
}

TCompactText &TCompactText::operator=(TCompactText &&other) noexcept {
  // Moving onto itself would release the block and then clear the only pointer to it.
  if (this != &other) {
    Unref();
    FData = other.FData;
    other.FData = nullptr;
  }
  return *this;
}

void TCompactText::Assign(QStringView text) {
  // The old block goes first, so an empty text ends here with FData null, and a throw further down
  // leaves an empty text.
  Unref();
  const qsizetype n = text.size();
  if (n == 0)
    return;
  if (n > MaxSize)
    throw std::bad_alloc();
  const char16_t *from = text.utf16();
  // ORing the units keeps each high bit seen: 0x41 | 0x20AC is 0x20ED, above 0xFF, so the text is
  // wide.
  char16_t high = 0;
  for (qsizetype i = 0; i < n; ++i)
    high |= from[i];
  const bool wide = high > 0xFF;
  const std::size_t bytes = std::size_t(n) * (wide ? 2 : 1);
  std::vector<unsigned char> narrow;
  std::vector<unsigned char> packed;
  if (n >= PackedFrom) {
    const unsigned char *plain = reinterpret_cast<const unsigned char *>(from);
    if (!wide) {
      narrow.resize(bytes);
      for (qsizetype i = 0; i < n; ++i)
        narrow[std::size_t(i)] = static_cast<unsigned char>(from[i]);
      plain = narrow.data();
    }
    packed = PackBytes(plain, bytes);
  }
  // An empty result from the packer selects the plain form.
  const bool isPacked = !packed.empty();
  // A packed text's bytes begin with their count.
  const std::size_t stored = isPacked ? sizeof(std::uint32_t) + packed.size() : bytes;
  void *memory = SlotAllocator::Allocate(Head + stored);
  // A packed one-byte text of 100 characters stores 100 * 4 + 2 = 402. The MaxSize check keeps the
  // shift from losing bits.
  FData = new (memory) Block{1, std::uint32_t(n) << 2 | std::uint32_t(isPacked) << 1 | std::uint32_t(wide)};
  char *to = static_cast<char *>(memory) + Head;
  if (isPacked) {
    const std::uint32_t count = std::uint32_t(packed.size());
    std::memcpy(to, &count, sizeof count);
    std::memcpy(to + sizeof count, packed.data(), packed.size());
  } else if (wide) {
    std::memcpy(to, from, bytes);
  } else {
    for (qsizetype i = 0; i < n; ++i)
      to[i] = char(from[i]);
  }
}

QString TCompactText::Unpacked() const {
  const unsigned char *at = static_cast<const unsigned char *>(Chars());
  std::uint32_t count;
  std::memcpy(&count, at, sizeof count);
  at += sizeof count;
  // Two-byte text unpacks straight into the QString; one-byte text needs a buffer first, since
  // each byte widens to a QChar.
  if (isWide()) {
    QString text(size(), Qt::Uninitialized);
    UnpackBytes(at, count, reinterpret_cast<unsigned char *>(text.data()), std::size_t(size()) * 2);
    return text;
  }
  std::vector<unsigned char> bytes(static_cast<std::size_t>(size()));
  UnpackBytes(at, count, bytes.data(), bytes.size());
  return QString::fromLatin1(reinterpret_cast<const char *>(bytes.data()), size());
}

QString TCompactText::toString() const {
  if (isEmpty())
    return QString();
  if (isPacked())
    return Unpacked();
  if (isWide())
    return QString(static_cast<const QChar *>(Chars()), size());
  return QString::fromLatin1(static_cast<const char *>(Chars()), size());
}

bool operator==(const TCompactText &a, QStringView b) {
  // Differing lengths settle it without unpacking anything.
  if (a.size() != b.size())
    return false;
  if (a.isEmpty())
    return true;
  if (a.isPacked())
    return a.Unpacked() == b;
  if (a.isWide())
    return std::memcmp(a.Chars(), b.utf16(), std::size_t(b.size()) * 2) == 0;
  return QLatin1StringView(static_cast<const char *>(a.Chars()), a.size()) == b;
}
