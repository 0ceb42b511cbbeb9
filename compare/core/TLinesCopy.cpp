#include "compare/core/TLinesCopy.h"

#include <QString>
#include <cstring>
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
  TBreaks counted;
  char *p = c.bytes_.data();
  const qsizetype n = c.bytes_.size();
  qsizetype out = 0;
  qint64 lines = 0;
  for (qsizetype i = 0; i < n; ++i) {
    const char ch = p[i];
    if (ch == '\r') {
      if (i + 1 < n && p[i + 1] == '\n') {
        ++i;
        ++counted.crlf;
      } else {
        ++counted.cr;
      }
      p[out++] = '\n';
      ++lines;
    } else {
      if (ch == '\n') {
        ++counted.lf;
        ++lines;
      }
      p[out++] = ch;
    }
  }
  c.bytes_.truncate(out);
  if (out > 0 && p[out - 1] != '\n') {
    c.bytes_.append('\n');
    ++lines;
  }
  if (lines > std::numeric_limits<int>::max())
    throw std::length_error("too many lines");
  c.count_ = int(lines);
  c.bytes_.squeeze();
  if (breaks)
    *breaks = counted;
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
