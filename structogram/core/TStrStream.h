#pragma once
// The binary element stream of structograms and the older binary file form: little-endian
// integers, strings as a byte count and UTF-16, short strings as a length byte and ANSI. Every
// read is bounded by the bytes left; a read past the end raises EStructogramFormat.
#include "platform/Exception.h"
#include <QByteArray>
#include <QString>
#include <cstdint>

class EStructogramFormat : public Exception {
public:
  using Exception::Exception;
};

// Compound elements nested in each other that a diagram holds at most. The readers refuse deeper
// files and the generator deeper Pascal, so that whatever is written can be read back.
constexpr int kMaxNesting = 200;

// Raised for a file or a text nested deeper than kMaxNesting; the message names the depth.
class EStructogramTooDeep : public EStructogramFormat {
public:
  explicit EStructogramTooDeep(int depth);
};

class TStrStream {
public:
  TStrStream() = default;
  explicit TStrStream(QByteArray data) : FData(std::move(data)) {}

  const QByteArray &Data() const { return FData; }
  qsizetype Position() const { return FPos; }
  qsizetype Left() const { return FData.size() - FPos; }
  bool AtEnd() const { return FPos >= FData.size(); }

  uint8_t ReadByte();
  int32_t ReadInt32();
  int ReadUInt16();
  int ReadInt16();
  QString ReadString();
  QString ReadShortString();

  void WriteByte(uint8_t b) { FData.append(char(b)); }
  void WriteInt32(int32_t v);
  void WriteInt16(int v);
  void WriteString(const QString &s);
  void WriteShortString(const QString &s);

private:
  const char *Take(qsizetype n);
  QByteArray FData;
  qsizetype FPos = 0;
};
