/*
 * Turns integers and strings into little-endian bytes and back over one buffer. Reads go through
 * Take, which moves a shared position forward, while writes append at the end and leave that
 * position alone. Values carry no type marks, so a reader must ask for them in the order they were
 * written.
 */
#include "structogram/core/TStrStream.h"
#include "platform/Win1252.h"
#include "structogram/core/TStructogramSettings.h"

EStructogramTooDeep::EStructogramTooDeep(int depth)
    : EStructogramFormat(
          QString(StructogramSettings().LNGTooDeep).replace(QLatin1String("%d"), QString::number(depth))) {}

const char *TStrStream::Take(qsizetype n) {
  // Compares with the bytes left instead of adding n to FPos, so a huge n cannot overflow; on
  // failure the position stays put.
  if (n < 0 || n > Left())
    throw EStructogramFormat(StructogramSettings().LNGInvalidFileFormat);
  const char *p = FData.constData() + FPos;
  FPos += n;
  return p;
}

uint8_t TStrStream::ReadByte() { return uint8_t(*Take(1)); }

int32_t TStrStream::ReadInt32() {
  const auto *p = reinterpret_cast<const uint8_t *>(Take(4));
  return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

int TStrStream::ReadUInt16() {
  const auto *p = reinterpret_cast<const uint8_t *>(Take(2));
  return int(p[0] | p[1] << 8);
}

// The cast through 16 bits restores the sign: bytes FE FF read as 65534 and become -2.
int TStrStream::ReadInt16() { return int(int16_t(uint16_t(ReadUInt16()))); }

QString TStrStream::ReadString() {
  const int32_t n = ReadInt32();
  // The count is in bytes, two per UTF-16 unit, so an odd one is refused. Take runs before the
  // string is allocated, so a false length fails without claiming memory.
  if (n < 0 || n % 2 != 0)
    throw EStructogramFormat(StructogramSettings().LNGInvalidFileFormat);
  const char *p = Take(n);
  QString s(n / 2, Qt::Uninitialized);
  for (int i = 0; i < n / 2; ++i)
    s[i] = QChar(char16_t(uint8_t(p[2 * i]) | uint8_t(p[2 * i + 1]) << 8));
  return s;
}

QString TStrStream::ReadShortString() {
  const int n = ReadByte();
  const char *p = Take(n);
  return Win1252::Decode(p, n);
}

void TStrStream::WriteInt32(int32_t v) {
  const auto u = uint32_t(v);
  for (int i = 0; i < 4; ++i)
    FData.append(char(uint8_t(u >> (8 * i))));
}

void TStrStream::WriteInt16(int v) {
  const auto u = uint16_t(v);
  FData.append(char(uint8_t(u)));
  FData.append(char(uint8_t(u >> 8)));
}

void TStrStream::WriteString(const QString &s) {
  WriteInt32(int32_t(s.size() * 2));
  for (QChar c : s) {
    FData.append(char(uint8_t(c.unicode())));
    FData.append(char(uint8_t(c.unicode() >> 8)));
  }
}

void TStrStream::WriteShortString(const QString &s) {
  // Cut after encoding, since the length byte counts encoded bytes and holds at most 255.
  QByteArray b = Win1252::Encode(s).left(255);
  WriteByte(uint8_t(b.size()));
  FData.append(b);
}
