#pragma once
// The text of one compare side held once: its lines in UTF-8, each followed by one LF, whatever
// breaks the file had. No string and no entry per line: the lines are walked in order with a
// cursor, which is all the comparison and the side-by-side rows need.
#include <QByteArray>
#include <QByteArrayView>
#include <QStringList>
#include <functional>

class TLinesCopy {
public:
  TLinesCopy() = default;
  // The lines of a text split at CR LF, LF or CR; a text ending in a line break has no empty
  // last line.
  static TLinesCopy FromText(QStringView text);
  // The lines of UTF-8 text (breaks CR LF, LF or CR), keeping only those keep(line) accepts.
  // As rows, every break ends a line and the part after the last break is a line too, empty
  // or not (an editor's rows); otherwise a text ending in a break has no empty last line.
  static TLinesCopy FromUtf8(QByteArrayView utf8, bool asRows = false, const std::function<bool(int)> &keep = {});
  // The lines of UTF-8 text, made in the text's own room (its breaks become LF); counts the
  // breaks of each kind it had, and tells whether it had any byte of 0x80 or above.
  struct TBreaks {
    qsizetype crlf = 0, lf = 0, cr = 0;
    bool nonAscii = false;
  };
  static TLinesCopy Take(QByteArray &&utf8, TBreaks *breaks = nullptr);
  // The lines of a copy taken from Windows-1252 bytes, as UTF-8, made in the copy's own room.
  static TLinesCopy FromAnsi(TLinesCopy &&ansi);

  int Count() const { return count_; }
  bool isEmpty() const { return count_ == 0; }
  // Every line followed by LF.
  const QByteArray &Bytes() const { return bytes_; }
  // The lines as strings (for small texts).
  QStringList Lines() const;
  void clear() {
    bytes_.clear();
    count_ = 0;
  }

private:
  QByteArray bytes_;
  int count_ = 0;
};

// Walks the lines of a copy from the first on.
class TLineCursor {
public:
  explicit TLineCursor(const TLinesCopy &copy)
      : p_(copy.Bytes().constData()), end_(p_ + copy.Bytes().size()), count_(copy.Count()) {}
  // The index of the line Next gives.
  int Index() const { return index_; }
  bool AtEnd() const { return index_ >= count_; }
  // The next line without its LF; empty past the last line.
  QByteArrayView Next();
  // Moves on to line index (never back).
  void SkipTo(int index);

private:
  const char *p_, *end_;
  int count_, index_ = 0;
};
