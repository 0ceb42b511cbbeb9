#pragma once
// Standard output through one large buffer, for the command-line tools whose output is long:
// a write per line would cost more than the work.
#include <QByteArray>
#include <QtGlobal>
#include <cstdio>
#include <cstring>

class TStdoutBuffer {
public:
  TStdoutBuffer() = default;
  TStdoutBuffer(const TStdoutBuffer &) = delete;
  TStdoutBuffer &operator=(const TStdoutBuffer &) = delete;
  ~TStdoutBuffer() { Flush(); }
  void Append(const char *data, qsizetype n) {
    if (used_ + n > qsizetype(sizeof buffer_))
      Flush();
    if (n > qsizetype(sizeof buffer_)) {
      std::fwrite(data, 1, size_t(n), stdout);
      return;
    }
    std::memcpy(buffer_ + used_, data, size_t(n));
    used_ += n;
  }
  void Append(const QByteArray &bytes) { Append(bytes.constData(), bytes.size()); }
  void Append(char c) { Append(&c, 1); }
  void Decimal(quint64 value) {
    char digits[20];
    int n = 20;
    do {
      digits[--n] = char('0' + value % 10);
      value /= 10;
    } while (value);
    Append(digits + n, 20 - n);
  }
  // Eight lower-case hexadecimal digits.
  void Hex8(quint32 value) {
    static const char hex[] = "0123456789abcdef";
    char digits[8];
    for (int i = 0; i < 8; ++i)
      digits[i] = hex[(value >> (28 - 4 * i)) & 15];
    Append(digits, 8);
  }
  void Flush() {
    std::fwrite(buffer_, 1, size_t(used_), stdout);
    std::fflush(stdout);
    used_ = 0;
  }

private:
  char buffer_[1 << 16];
  qsizetype used_ = 0;
};
