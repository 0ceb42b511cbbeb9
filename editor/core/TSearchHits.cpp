/*
 * Keeps search hits and the texts of their lines in two separate sets of blocks, so neither moves
 * as a list grows. Hits are added first, and SetText then gives one stored text to the hits from
 * an index to the end; calls go in ascending order, as a later one replaces what it covers. Texts
 * stay in the file's bytes while one encoding fits the whole list, and a mix turns them into
 * UTF-16. Merged also does the copying of lists.
 */
#include "editor/core/TSearchHits.h"

#include "platform/LargePages.h"
#include "platform/Win1252.h"
#include "util/SourceFile.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace {
using TEncoding = TSearchHits::TEncoding;

QString decodeBytes(QByteArrayView bytes, TEncoding encoding) {
  switch (encoding) {
  case TEncoding::Utf8:
    return SourceFile::DecodeUtf8(bytes);
  case TEncoding::Ansi:
    return Win1252::Decode(bytes.data(), bytes.size());
  case TEncoding::Ascii:
    return QString::fromLatin1(bytes);
  case TEncoding::Utf16:
    break;
  }
  // Sizes of stored texts count bytes, so 10 bytes give 5 UTF-16 units.
  QString text(bytes.size() / 2, Qt::Uninitialized);
  std::memcpy(text.data(), bytes.data(), size_t(text.size()) * 2);
  return text;
}

// The view borrows the string's memory, so the string must live until Store has copied the bytes.
QByteArrayView utf16Bytes(QStringView text) {
  return QByteArrayView(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
}

// Text blocks grow from small, for the many files with few hits, to large ones.
constexpr size_t kFirstTextBlock = 256, kLastSmallTextBlock = 64 << 10, kLargeTextBlock = 2 << 20;

struct TFreeText {
  void operator()(char *p) const { std::free(p); }
};
} // namespace

// The copy is made before anything here changes, so an exception while copying leaves this list as
// it was.
TSearchHits &TSearchHits::operator=(const TSearchHits &other) {
  if (this != &other) {
    TSearchHits copy(other);
    swap(copy);
  }
  return *this;
}

TSearchHits &TSearchHits::operator=(TSearchHits &&other) noexcept {
  if (this != &other) {
    clear();
    swap(other);
  }
  return *this;
}

// free_ and room_ describe the last block this list opened, so they must change hands together
// with texts_, and encoding_ with the bytes it explains.
void TSearchHits::swap(TSearchHits &o) noexcept {
  std::swap(hits_, o.hits_);
  std::swap(size_, o.size_);
  std::swap(texts_, o.texts_);
  std::swap(free_, o.free_);
  std::swap(room_, o.room_);
  std::swap(nextBlock_, o.nextBlock_);
  std::swap(encoding_, o.encoding_);
}

void TSearchHits::clear() {
  hits_.clear();
  size_ = 0;
  texts_.clear();
  free_ = nullptr;
  room_ = nextBlock_ = 0;
  encoding_ = TEncoding::Ascii;
}

TSearchHit &TSearchHits::Grow() {
  int k;
  qsizetype at;
  Locate(size_, k, at);
  // Blocks fill in order, so the index equals the number of blocks just when the next one is still
  // to be allocated. Hit 8 is place 0 of block 1, which holds 8, and hit 16 is place 0 of block 2,
  // which holds 16. From hit 4096 on, blocks hold 65536 each.
  if (size_t(k) == hits_.size()) {
    const size_t n = k >= kSmallBlocks ? size_t(1) << kLargeShift : size_t(1) << (kFirstShift + std::max(0, k - 1));
    hits_.emplace_back(static_cast<TSearchHit *>(LargePages::Allocate(n * sizeof(TSearchHit))));
  }
  ++size_;
  return *new (&hits_[size_t(k)][at]) TSearchHit();
}

const char *TSearchHits::Store(QByteArrayView bytes, size_t align) {
  const size_t n = size_t(bytes.size());
  size_t pad = free_ ? (align - quintptr(free_) % align) % align : 0;
  // The rest of a block too small for the text stays unused. Planned sizes run 256, 512 and so on
  // to 65536, then 2 MB each.
  if (!free_ || room_ < n + pad) {
    // from the small ones' end straight to large ones
    nextBlock_ = !nextBlock_ ? kFirstTextBlock : nextBlock_ < kLastSmallTextBlock ? nextBlock_ * 2 : kLargeTextBlock;
    // A text longer than the planned size gets a block of exactly its own length.
    const size_t size = std::max(nextBlock_, n);
    texts_.emplace_back(static_cast<char *>(LargePages::Allocate(size)), TFreeText());
    free_ = texts_.back().get();
    room_ = size;
    pad = 0;
  }
  char *at = free_ + pad;
  if (n)
    std::memcpy(at, bytes.data(), n);
  free_ = at + n;
  room_ -= pad + n;
  return at;
}

void TSearchHits::Assign(qsizetype first, const char *at, qsizetype size) {
  for (qsizetype i = first; i < size_; ++i) {
    TSearchHit &h = const_cast<TSearchHit &>(At(i));
    h.TextAt = at;
    h.TextSize = quint32(size);
  }
}

void TSearchHits::ToUtf16() {
  if (encoding_ == TEncoding::Utf16)
    return;
  // Every text anew, each once for the hits that share it; the old blocks go.
  const TEncoding was = encoding_;
  // The hits still point into the old blocks while their texts are decoded, so old keeps these
  // alive until the function returns.
  std::vector<std::shared_ptr<char[]>> old;
  old.swap(texts_);
  // Otherwise Store would go on writing into a block that this list is about to release.
  free_ = nullptr;
  room_ = nextBlock_ = 0;
  encoding_ = TEncoding::Utf16;
  const char *last = nullptr, *made = nullptr;
  quint32 madeSize = 0;
  for (qsizetype i = 0; i < size_; ++i) {
    TSearchHit &h = const_cast<TSearchHit &>(At(i));
    if (!h.TextAt)
      continue;
    if (h.TextAt != last) {
      last = h.TextAt;
      const QString text = decodeBytes(QByteArrayView(h.TextAt, h.TextSize), was);
      made = Store(utf16Bytes(text), 2);
      madeSize = quint32(text.size() * 2);
    }
    h.TextAt = made;
    h.TextSize = madeSize;
  }
}

QString TSearchHits::Text(const TSearchHit &h) const {
  return decodeBytes(QByteArrayView(h.TextAt, h.TextSize), encoding_);
}

// ASCII and UTF-8 results borrow the list's memory, so clear() or a SetText that turns the list to
// UTF-16 can end them too.
QByteArray TSearchHits::TextUtf8(const TSearchHit &h) const {
  // ASCII and bytes that are valid UTF-8 (so the file was taken for UTF-8) serve as they are.
  if (encoding_ == TEncoding::Ascii || encoding_ == TEncoding::Utf8)
    return QByteArray::fromRawData(h.TextAt, h.TextSize);
  return Text(h).toUtf8();
}

void TSearchHits::SetText(qsizetype first, QByteArrayView bytes, TEncoding encoding) {
  if (first >= size_)
    return;
  // ASCII bytes fit any list. An ASCII list takes on the first other encoding without touching its
  // texts, while UTF-8 meeting ANSI converts everything.
  if (encoding != TEncoding::Ascii && encoding != encoding_) {
    if (encoding_ == TEncoding::Ascii)
      encoding_ = encoding;
    else
      ToUtf16();
  }
  if (encoding_ == TEncoding::Utf16) {
    const QString text = decodeBytes(bytes, encoding);
    Assign(first, Store(utf16Bytes(text), 2), text.size() * 2);
    return;
  }
  Assign(first, Store(bytes, 1), bytes.size());
}

void TSearchHits::SetText(qsizetype first, QStringView text) {
  if (first >= size_)
    return;
  // Converting comes first, because it replaces the list's blocks and the new text must land in
  // the new ones.
  ToUtf16();
  Assign(first, Store(utf16Bytes(text), 2), text.size() * 2);
}

TSearchHits TSearchHits::Merged(const TSearchHits &a, const TSearchHits &b) {
  TSearchHits out;
  const TEncoding x = a.encoding_, y = b.encoding_;
  // ASCII with UTF-8 gives UTF-8, equal encodings stay, and UTF-8 with ANSI gives UTF-16.
  out.encoding_ = x == TEncoding::Ascii ? y : y == TEncoding::Ascii || x == y ? x : TEncoding::Utf16;
  // A list whose texts can stay as they are lends its blocks; the other's texts are decoded,
  // each once.
  struct TSource {
    const TSearchHits &List;
    bool Share;
    const char *Last = nullptr, *Made = nullptr;
    quint32 Size = 0;
  };
  const auto shares = [&](TEncoding e) {
    return e == out.encoding_ || (e == TEncoding::Ascii && out.encoding_ != TEncoding::Utf16);
  };
  TSource sa{a, shares(x)}, sb{b, shares(y)};
  // Only the blocks are taken over, not free_, which stays null: the first Store into out opens a
  // block of its own and never writes into a lent one.
  for (const TSource *s : {&sa, &sb})
    if (s->Share)
      out.texts_.insert(out.texts_.end(), s->List.texts_.begin(), s->List.texts_.end());
  const auto take = [&](TSource &s, qsizetype i) {
    const TSearchHit &h = s.List.At(i);
    TSearchHit &mine = out.Grow();
    mine = h;
    if (s.Share || !h.TextAt)
      return;
    if (h.TextAt != s.Last) {
      s.Last = h.TextAt;
      const QString text = s.List.Text(h);
      s.Made = out.Store(utf16Bytes(text), 2);
      s.Size = quint32(text.size() * 2);
    }
    mine.TextAt = s.Made;
    mine.TextSize = s.Size;
  };
  qsizetype i = 0, j = 0;
  while (i < a.size_ || j < b.size_) {
    // On equal lines the hit of a goes first. Both lists must already be sorted by line, as only
    // their next hits are compared.
    if (j >= b.size_ || (i < a.size_ && a.At(i).Line <= b.At(j).Line))
      take(sa, i++);
    else
      take(sb, j++);
  }
  return out;
}
