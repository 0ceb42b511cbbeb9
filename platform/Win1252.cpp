#include "platform/Win1252.h"

#include "platform/ByteScans.h"

namespace {

// 0x80..0x9F; the five holes of the code page map to the C1 control of the same number.
constexpr char16_t kHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                                0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

} // namespace

namespace Win1252 {

QChar ToUnicode(unsigned char byte) {
  if (byte >= 0x80 && byte <= 0x9F)
    return QChar(kHigh[byte - 0x80]);
  return QChar(char16_t(byte));
}

int FromUnicode(QChar c) {
  const char16_t u = c.unicode();
  if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
    return u;
  for (int i = 0; i < 32; ++i)
    if (kHigh[i] == u)
      return 0x80 + i;
  return -1;
}

void Decode(QByteArrayView bytes, QString &out) {
  const qsizetype n = bytes.size();
  out.resize(n);
  char16_t *d = reinterpret_cast<char16_t *>(out.data());
  const uchar *b = reinterpret_cast<const uchar *>(bytes.data());
  // Widened as Latin-1; the bytes 0x80 to 0x9F, where the code page differs, mended afterwards.
  const bool mend = Scan::Widen(bytes.data(), n, d);
  if (mend)
    for (qsizetype i = 0; i < n; ++i)
      if (unsigned(b[i] - 0x80u) < 0x20u)
        d[i] = kHigh[b[i] - 0x80];
}

QString Decode(const char *data, qsizetype size) {
  QString r;
  Decode(QByteArrayView(data, size), r);
  return r;
}

QString Decode(const QByteArray &bytes) { return Decode(bytes.constData(), bytes.size()); }

QByteArray Encode(const QString &text, bool *ok) {
  QByteArray r;
  r.reserve(text.size());
  bool all = true;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    const int b = FromUnicode(c);
    if (b >= 0) {
      r.append(char(b));
      continue;
    }
    all = false;
    r.append('?');
    // One question mark per character, not per half of a surrogate pair.
    if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
      ++i;
  }
  if (ok)
    *ok = all;
  return r;
}

bool CanEncode(const QString &text) {
  for (QChar c : text)
    if (FromUnicode(c) < 0)
      return false;
  return true;
}

} // namespace Win1252
