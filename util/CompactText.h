#pragma once
// A text kept in one byte a character while every character fits in Latin-1 (two bytes otherwise)
// and decoded to a QString when asked for. It suits texts that are many and seldom read, such as
// the documentation comments of a code model: most are plain ASCII, and a QString would double
// them. A long text is kept packed (BytePacker) where that makes it smaller: the tables and
// comments of large sources repeat much of themselves. Copies share the bytes; a holder is one
// pointer, the length and the form stand beside the bytes.
#include <QString>
#include <QStringView>
#include <cstdint>

class TCompactText {
public:
  TCompactText() = default;
  explicit TCompactText(QStringView text) { Assign(text); }
  TCompactText(const TCompactText &other) noexcept : FData(other.FData) { Ref(); }
  TCompactText(TCompactText &&other) noexcept : FData(other.FData) { other.FData = nullptr; }
  TCompactText &operator=(const TCompactText &other) noexcept;
  TCompactText &operator=(TCompactText &&other) noexcept;
  TCompactText &operator=(const QString &text) {
    Assign(text);
    return *this;
  }
  ~TCompactText() { Unref(); }

  void Assign(QStringView text);
  void clear() { *this = TCompactText(); }
  bool isEmpty() const { return size() == 0; }
  qsizetype size() const { return qsizetype(SizeWide() >> 2); }
  // Whether the text needs two bytes a character (a character beyond Latin-1).
  bool isWide() const { return SizeWide() & 1; }
  // Whether the text is kept packed.
  bool isPacked() const { return SizeWide() & 2; }
  // The texts from this length on are packed where that makes them smaller.
  static constexpr qsizetype PackedFrom = 64;
  QString toString() const;
  operator QString() const { return toString(); }

  friend bool operator==(const TCompactText &a, QStringView b);
  friend bool operator==(const TCompactText &a, const QString &b) { return a == QStringView(b); }
  friend bool operator!=(const TCompactText &a, const QString &b) { return !(a == QStringView(b)); }

private:
  // A count of holders, the length times four plus two for a packed text and one for two-byte
  // characters, then the characters.
  struct Block {
    std::uint32_t Holders;
    std::uint32_t SizeWide;
  };
  std::uint32_t SizeWide() const { return FData ? FData->SizeWide : 0; }
  void Ref() const;
  void Unref();
  const void *Chars() const;
  QString Unpacked() const;
  Block *FData = nullptr;
};
