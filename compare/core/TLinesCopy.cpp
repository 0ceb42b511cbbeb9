#include "compare/core/TLinesCopy.h"

#include "platform/ByteScans.h"
#include "platform/Win1252.h"

#include <QString>
#include <cstring>
#include <algorithm>
#include <limits>
#include <stdexcept>

namespace {

// Appends a line and its LF; the count must stay an int.
void AppendLine(QByteArray &out, int &count, const char *p, qsizetype n) {
  if (count == std::numeric_limits<int>::max())
    throw std::length_error("too many lines");
  out.append(p, n);
  out.append('\n');
  ++count;
}

} // namespace

TLinesCopy TLinesCopy::FromText(QStringView text) {
  // A break is a single code unit, so the UTF-8 of the whole text has the same lines; it is split
  // in its own room.
  return Take(text.toUtf8());
}

TLinesCopy TLinesCopy::FromUtf8(QByteArrayView utf8, bool asRows, const std::function<bool(int)> &keep) {
  TLinesCopy c;
  c.bytes_.reserve(utf8.size() + 1);
  const char *p = utf8.data();
  const qsizetype n = utf8.size();
  qsizetype start = 0;
  int line = 0;
  for (qsizetype i = 0; i <= n; ++i) {
    if (i < n && p[i] != '\r' && p[i] != '\n')
      continue;
    if (i == n && start == n && !asRows)
      break;
    if (!keep || keep(line))
      AppendLine(c.bytes_, c.count_, p + start, i - start);
    ++line;
    if (i < n && p[i] == '\r' && i + 1 < n && p[i + 1] == '\n')
      ++i;
    start = i + 1;
  }
  c.bytes_.squeeze();
  return c;
}

TLinesCopy TLinesCopy::Take(QByteArray &&utf8, TBreaks *breaks) {
  TLinesCopy c;
  c.bytes_ = std::move(utf8);
  // One pass makes every break an LF in the text's own room, counts them by kind and looks for
  // other than ASCII; a text without a CR is only read.
  Scan::TBreakCounts counted;
  const qsizetype n = c.bytes_.size();
  const qsizetype out = n ? Scan::BreaksToLf(c.bytes_.data(), n, counted) : 0;
  qint64 lines = qint64(counted.CrLf) + counted.Lf + counted.Cr;
  c.bytes_.truncate(out);
  if (out > 0 && c.bytes_.at(out - 1) != '\n') {
    c.bytes_.append('\n');
    ++lines;
  }
  if (lines > std::numeric_limits<int>::max())
    throw std::length_error("too many lines");
  c.count_ = int(lines);
  // A copy of the whole text only when the breaks gave up much of it: room never written to
  // costs no memory, and a file's bytes come with room to spare (the final LF takes some).
  if (n - out > out / 4)
    c.bytes_.squeeze();
  if (breaks)
    *breaks = {counted.CrLf, counted.Lf, counted.Cr, counted.High};
  return c;
}

TLinesCopy TLinesCopy::FromAnsi(TLinesCopy &&ansi) {
  // Windows-1252 as UTF-8: ASCII stays, every other byte becomes two or three bytes. The line
  // breaks are ASCII, so the lines stay as they were. The text grows in its own room, from its
  // end, so no second copy of it is made.
  struct Table {
    char bytes[128][3];
    quint8 size[128];
    Table() {
      for (int b = 0; b < 128; ++b) {
        const QByteArray u = QString(Win1252::ToUnicode(uchar(0x80 + b))).toUtf8();
        size[b] = quint8(u.size());
        std::memcpy(bytes[b], u.constData(), size_t(u.size()));
      }
    }
  };
  static const Table table;
  TLinesCopy c = std::move(ansi);
  const qsizetype n = c.bytes_.size();
  qsizetype size = n;
  for (qsizetype i = Scan::NextNonAscii(c.bytes_.constData(), 0, n); i < n;
       i = Scan::NextNonAscii(c.bytes_.constData(), i + 1, n))
    size += table.size[uchar(c.bytes_[i]) - 0x80] - 1;
  if (size == n)
    return c;
  c.bytes_.resize(size);
  char *p = c.bytes_.data();
  qsizetype from = n, to = size; // what is left to move lies before from, and goes before to
  while (from > 0) {
    const qsizetype high = Scan::PrevNonAscii(p, from); // -1: none
    const qsizetype run = from - (high + 1);
    std::memmove(p + to - run, p + high + 1, size_t(run));
    to -= run;
    if (high < 0)
      break;
    const int b = uchar(p[high]) - 0x80;
    to -= table.size[b];
    std::memcpy(p + to, table.bytes[b], table.size[b]);
    from = high;
  }
  return c;
}

QStringList TLinesCopy::Lines() const {
  QStringList lines;
  for (TLineCursor c(*this); !c.AtEnd();)
    lines << QString::fromUtf8(c.Next());
  return lines;
}

QByteArrayView TLineCursor::Next() {
  if (AtEnd())
    return {};
  const char *lf = static_cast<const char *>(std::memchr(p_, '\n', size_t(end_ - p_)));
  if (!lf)
    lf = end_;
  const QByteArrayView line(p_, lf - p_);
  p_ = lf < end_ ? lf + 1 : end_;
  ++index_;
  return line;
}

void TLineCursor::SkipTo(int index) {
  while (index_ < index && !AtEnd())
    Next();
}
