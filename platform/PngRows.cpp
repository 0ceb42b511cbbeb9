#include "platform/PngRows.h"

#include <QByteArray>
#include <QIODevice>
#include <QtEndian>
#include <zlib.h>

namespace {

constexpr int kChunkBytes = 1 << 16; // the data chunks' size: what the deflater fills before a write

void Put32(QByteArray &to, quint32 v) {
  char b[4];
  qToBigEndian(v, b);
  to.append(b, 4);
}

} // namespace

struct TPngRows::State {
  QIODevice *to;
  int width, height, rows = 0;
  bool ok = true;
  z_stream z{};
  QByteArray out, row;

  void chunk(const char *type, const char *data, qsizetype size) {
    QByteArray c;
    c.reserve(size + 12);
    Put32(c, quint32(size));
    c.append(type, 4);
    c.append(data, size);
    Put32(c, quint32(crc32(0, reinterpret_cast<const Bytef *>(c.constData() + 4), uInt(size + 4))));
    ok = ok && to->write(c) == c.size();
  }
  // Deflates what is given (flush: Z_NO_FLUSH or Z_FINISH) and writes every full chunk.
  void deflateIn(const uchar *data, qsizetype size, int flush) {
    z.next_in = const_cast<Bytef *>(data);
    z.avail_in = uInt(size);
    for (;;) {
      z.next_out = reinterpret_cast<Bytef *>(out.data()) + (kChunkBytes - z.avail_out);
      const int ret = deflate(&z, flush);
      if (z.avail_out == 0) {
        chunk("IDAT", out.constData(), kChunkBytes);
        z.avail_out = kChunkBytes;
        continue;
      }
      if (flush == Z_FINISH ? ret == Z_STREAM_END : z.avail_in == 0)
        break;
      if (ret != Z_OK && ret != Z_BUF_ERROR) {
        ok = false;
        break;
      }
    }
  }
};

TPngRows::TPngRows(QIODevice *to, int width, int height, const QList<QRgb> &palette, int dotsPerMeterX,
                   int dotsPerMeterY)
    : s_(std::make_unique<State>()) {
  s_->to = to;
  s_->width = width;
  s_->height = height;
  s_->ok = to->write("\x89PNG\r\n\x1a\n", 8) == 8;
  QByteArray header;
  Put32(header, quint32(width));
  Put32(header, quint32(height));
  header.append("\x08\x03\x00\x00\x00", 5); // 8 bits, palette, deflate, no filter method, no interlace
  s_->chunk("IHDR", header.constData(), header.size());
  if (dotsPerMeterX > 0 && dotsPerMeterY > 0) {
    QByteArray phys;
    Put32(phys, quint32(dotsPerMeterX));
    Put32(phys, quint32(dotsPerMeterY));
    phys.append('\x01'); // per metre
    s_->chunk("pHYs", phys.constData(), phys.size());
  }
  QByteArray colours;
  for (const QRgb c : palette.mid(0, 256)) {
    colours.append(char(qRed(c)));
    colours.append(char(qGreen(c)));
    colours.append(char(qBlue(c)));
  }
  s_->chunk("PLTE", colours.constData(), colours.size());
  s_->ok = s_->ok && deflateInit(&s_->z, Z_DEFAULT_COMPRESSION) == Z_OK;
  s_->out.resize(kChunkBytes);
  s_->z.avail_out = kChunkBytes;
  s_->row.resize(qsizetype(width) + 1);
  s_->row[0] = 0; // filter: none
}

TPngRows::~TPngRows() { deflateEnd(&s_->z); }

void TPngRows::Row(const uchar *indices) {
  if (!s_->ok || s_->rows >= s_->height)
    return;
  std::copy(indices, indices + s_->width, s_->row.data() + 1);
  s_->deflateIn(reinterpret_cast<const uchar *>(s_->row.constData()), s_->row.size(), Z_NO_FLUSH);
  ++s_->rows;
}

bool TPngRows::Finish() {
  if (!s_->ok || s_->rows != s_->height)
    return false;
  s_->deflateIn(nullptr, 0, Z_FINISH);
  const qsizetype left = kChunkBytes - s_->z.avail_out;
  if (left > 0)
    s_->chunk("IDAT", s_->out.constData(), left);
  s_->chunk("IEND", nullptr, 0);
  return s_->ok;
}
