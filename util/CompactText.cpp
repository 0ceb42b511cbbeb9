#include "util/CompactText.h"
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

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
  void *memory = std::malloc(Head + std::size_t(n) * (wide ? 2 : 1));
  if (!memory)
    throw std::bad_alloc();
  FData = new (memory) Block;
  char *to = static_cast<char *>(memory) + Head;
  if (wide) {
    std::memcpy(to, from, std::size_t(n) * 2);
  } else {
    for (qsizetype i = 0; i < n; ++i)
      to[i] = char(from[i]);
  }
  FSizeWide = std::uint64_t(n) << 1 | std::uint64_t(wide);
}

QString TCompactText::toString() const {
  if (isEmpty())
    return QString();
  if (isWide())
    return QString(static_cast<const QChar *>(Chars()), size());
  return QString::fromLatin1(static_cast<const char *>(Chars()), size());
}

bool operator==(const TCompactText &a, QStringView b) {
  if (a.size() != b.size())
    return false;
  if (a.isEmpty())
    return true;
  if (a.isWide())
    return std::memcmp(a.Chars(), b.utf16(), std::size_t(b.size()) * 2) == 0;
  return QLatin1StringView(static_cast<const char *>(a.Chars()), a.size()) == b;
}
