#include "util/CompactText.h"
#include "util/BytePacker.h"
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

struct TCompactText::Block {
  std::atomic<int> Holders{1};
};

namespace {
// The characters follow the count, aligned for two-byte ones.
constexpr std::size_t Head =
    sizeof(std::atomic<int>) < alignof(char16_t) ? alignof(char16_t) : sizeof(std::atomic<int>);
} // namespace

void TCompactText::Ref() const {
  if (FData)
    FData->Holders.fetch_add(1, std::memory_order_relaxed);
}

void TCompactText::Unref() {
  if (FData && FData->Holders.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    FData->~Block();
    std::free(FData);
  }
  FData = nullptr;
  FSizeWide = 0;
}

const void *TCompactText::Chars() const { return reinterpret_cast<const char *>(FData) + Head; }

TCompactText &TCompactText::operator=(const TCompactText &other) noexcept {
  if (FData != other.FData) {
    other.Ref();
    Unref();
    FData = other.FData;
  }
  FSizeWide = other.FSizeWide;
  return *this;
}

TCompactText &TCompactText::operator=(TCompactText &&other) noexcept {
  if (this != &other) {
    Unref();
    FData = other.FData;
    FSizeWide = other.FSizeWide;
    other.FData = nullptr;
    other.FSizeWide = 0;
  }
  return *this;
}

void TCompactText::Assign(QStringView text) {
  Unref();
  const qsizetype n = text.size();
  if (n == 0)
    return;
  const char16_t *from = text.utf16();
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
  const bool isPacked = !packed.empty();
  // A packed text's bytes begin with their count.
  const std::size_t stored = isPacked ? sizeof(std::uint32_t) + packed.size() : bytes;
  void *memory = std::malloc(Head + stored);
  if (!memory)
    throw std::bad_alloc();
  FData = new (memory) Block;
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
  FSizeWide = std::uint64_t(n) << 2 | std::uint64_t(isPacked) << 1 | std::uint64_t(wide);
}

QString TCompactText::Unpacked() const {
  const unsigned char *at = static_cast<const unsigned char *>(Chars());
  std::uint32_t count;
  std::memcpy(&count, at, sizeof count);
  at += sizeof count;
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
