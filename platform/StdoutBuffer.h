#pragma once
// Standard output through one large buffer, for the command-line tools whose output is long:
// a write per line would cost more than the work.
#include <QByteArray>
#include <QtGlobal>
#include <cstdio>
#include <cstring>
#include <vector>

class TStdoutBuffer {
public:
  TStdoutBuffer() = default;
  TStdoutBuffer(const TStdoutBuffer &) = delete;
  TStdoutBuffer &operator=(const TStdoutBuffer &) = delete;
  ~TStdoutBuffer() { Flush(); }
  void Append(const char *data, qsizetype n) {
    if (used_ + n > qsizetype(buffer_.size()))
      Flush();
    if (n > qsizetype(buffer_.size())) {
      std::fwrite(data, 1, size_t(n), stdout);
      return;
    }
    std::memcpy(buffer_.data() + used_, data, size_t(n));
    used_ += n;
  }
  // Room for n bytes, for output made in place and then taken with Commit.
  char *Reserve(qsizetype n) {
    if (used_ + n > qsizetype(buffer_.size())) {
      Flush();
      if (n > qsizetype(buffer_.size()))
        buffer_.resize(size_t(n));
    }
    return buffer_.data() + used_;
  }
  // The bytes up to end are made.
  void Commit(const char *end) { used_ = end - buffer_.data(); }
  // The decimal digits of value at at; returns their end.
  static char *DecimalAt(char *at, quint64 value) {
    int digits = 1;
    for (quint64 rest = value; rest >= 10; rest /= 10)
      ++digits;
    for (char *p = at + digits; p != at; value /= 10)
      *--p = char('0' + value % 10);
    return at + digits;
  }
  void Append(const QByteArray &bytes) { Append(bytes.constData(), bytes.size()); }
  void Append(char c) { Append(&c, 1); }
  void Decimal(quint64 value) { Commit(DecimalAt(Reserve(20), value)); }
  // Eight lower-case hexadecimal digits.
  void Hex8(quint32 value) {
    static const char hex[] = "0123456789abcdef";
    char digits[8];
    for (int i = 0; i < 8; ++i)
      digits[i] = hex[(value >> (28 - 4 * i)) & 15];
    Append(digits, 8);
  }
  void Flush() {
    std::fwrite(buffer_.data(), 1, size_t(used_), stdout);
    std::fflush(stdout);
    used_ = 0;
  }

private:
  std::vector<char> buffer_ = std::vector<char>(size_t(1) << 16);
  qsizetype used_ = 0;
};
