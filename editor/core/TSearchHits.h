#pragma once
// The hits of a search in files, with the texts of their lines.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <bit>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <vector>

// A hit of a search in files: where it stands. The list that holds it keeps its line's text.
struct TSearchHit {
  int Line = 0; // 1-based
  int SPos = 0; // 1-based column where the hit starts
  int EPos = 0; // the column after the hit, or after its replacement
  TSearchHit() = default;
  TSearchHit(int line, int sPos, int ePos) : Line(line), SPos(sPos), EPos(ePos) {}

private:
  friend class TSearchHits;
  quint32 TextSize = 0;         // bytes
  const char *TextAt = nullptr; // in the list's blocks of text
};

// The hits of a text or a file, in their order, with the texts of their lines. The hits of one
// line share its text, and a text read from a file stays in the file's bytes (UTF-8 or ANSI)
// until it is asked for, so that many hits cost no string each. Hits and texts are kept in
// blocks that are never moved: a list with many hits grows without copying what it holds.
class TSearchHits {
public:
  // How the list's texts are held. ASCII bytes read the same in each; a list whose texts
  // would mix the others holds them all in UTF-16.
  enum class TEncoding : quint8 { Ascii, Utf8, Ansi, Utf16 };

  TSearchHits() = default;
  TSearchHits(const TSearchHits &other) : TSearchHits(Merged(other, TSearchHits())) {}
  TSearchHits &operator=(const TSearchHits &other);
  TSearchHits(TSearchHits &&other) noexcept { swap(other); }
  TSearchHits &operator=(TSearchHits &&other) noexcept;
  void swap(TSearchHits &other) noexcept;

  qsizetype size() const { return size_; }
  bool isEmpty() const { return size_ == 0; }
  const TSearchHit &operator[](qsizetype i) const { return At(i); }

  class const_iterator {
  public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = TSearchHit;
    using difference_type = qsizetype;
    using pointer = const TSearchHit *;
    using reference = const TSearchHit &;
    const_iterator(const TSearchHits *list, qsizetype i) : list_(list), i_(i) {}
    const TSearchHit &operator*() const { return list_->At(i_); }
    const TSearchHit *operator->() const { return &list_->At(i_); }
    const_iterator &operator++() {
      ++i_;
      return *this;
    }
    bool operator==(const const_iterator &o) const { return i_ == o.i_; }
    bool operator!=(const const_iterator &o) const { return i_ != o.i_; }

  private:
    const TSearchHits *list_;
    qsizetype i_;
  };
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, size_}; }
  void clear();
  TEncoding Encoding() const { return encoding_; }

  // The text of a hit's line, as the editor decodes the file.
  QString Text(const TSearchHit &hit) const;
  // The same in UTF-8; the bytes stay valid as long as the list.
  QByteArray TextUtf8(const TSearchHit &hit) const;

  // A hit whose text is given afterwards by SetText.
  void Add(int line, int sPos, int ePos) { Grow() = TSearchHit(line, sPos, ePos); }
  // The text of the hits from first on: one copy that they share.
  void SetText(qsizetype first, QStringView text);
  // The same from a file's bytes: ASCII, UTF-8 or ANSI.
  void SetText(qsizetype first, QByteArrayView bytes, TEncoding encoding);
  // The hits of two lists of one text, each in the order of its lines and with no line in
  // both, in the order of their lines.
  static TSearchHits Merged(const TSearchHits &a, const TSearchHits &b);

private:
  // The blocks of hits: the first holds eight, each next one as many as all before it, up to
  // the small ones' end; from there on each holds the same large number (so that its pages
  // can be large ones).
  static constexpr int kFirstShift = 3, kSmallBlocks = 10, kLargeShift = 16;
  static constexpr qsizetype kSmallHits = qsizetype(1) << (kFirstShift + kSmallBlocks - 1);
  // The block of hit i and where in it the hit is.
  static void Locate(qsizetype i, int &block, qsizetype &at) {
    if (i >= kSmallHits) {
      block = kSmallBlocks + int((i - kSmallHits) >> kLargeShift);
      at = (i - kSmallHits) & ((qsizetype(1) << kLargeShift) - 1);
      return;
    }
    block = int(std::bit_width(quint64(i) >> kFirstShift));
    at = block == 0 ? i : i - (qsizetype(1) << (kFirstShift + block - 1));
  }
  const TSearchHit &At(qsizetype i) const {
    int k;
    qsizetype at;
    Locate(i, k, at);
    return hits_[size_t(k)][at];
  }
  TSearchHit &Grow();
  const char *Store(QByteArrayView bytes, size_t align);
  void Assign(qsizetype first, const char *at, qsizetype size);
  void ToUtf16();
  // Blocks of hits are filled as hits come, so a large block's pages are touched only as far
  // as it is used.
  struct TFree {
    void operator()(TSearchHit *p) const { std::free(p); }
  };
  std::vector<std::unique_ptr<TSearchHit[], TFree>> hits_;
  qsizetype size_ = 0;
  // Texts: blocks that lists may share, as a copy shares what it was copied from; each list
  // writes only into its own last block.
  std::vector<std::shared_ptr<char[]>> texts_;
  char *free_ = nullptr;
  size_t room_ = 0, nextBlock_ = 0;
  TEncoding encoding_ = TEncoding::Ascii;
};
