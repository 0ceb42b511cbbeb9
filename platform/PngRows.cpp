#include "platform/PngRows.h"

#include <QByteArray>
#include <QIODevice>
#include <QtEndian>
#include <algorithm>
#include <thread>
#include <vector>
#include <zlib.h>

namespace {

constexpr int kChunkBytes = 1 << 16; // the data chunks' size: what the deflater fills before a write

void Put32(QByteArray &to, quint32 v) {
  char b[4];
  qToBigEndian(v, b);
  to.append(b, 4);
}

// The rows of one part deflated alone (no header, no check value), ending on a byte boundary so
// that the parts join into one stream; the last part ends the stream. With the check value of its
// bytes (filter byte and indices of each row) for joining.
struct TPart {
  std::vector<uchar> data;
  uLong adler = 1;
  qint64 bytes = 0;
  bool ok = true;
};

void DeflatePart(TPart &part, int width, int first, int count, bool last, const TPngRows::TPartRows &rowsOf) {
  z_stream z{};
  if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    part.ok = false;
    return;
  }
  std::vector<uchar> row(size_t(width) + 1, 0); // filter: none
  uchar buffer[1 << 15];
  const auto feed = [&](const uchar *data, size_t size, int flush) {
    z.next_in = const_cast<Bytef *>(data);
    z.avail_in = uInt(size);
    do {
      z.next_out = buffer;
      z.avail_out = sizeof buffer;
      const int ret = deflate(&z, flush);
      if (ret == Z_STREAM_ERROR)
        part.ok = false;
      part.data.insert(part.data.end(), buffer, buffer + (sizeof buffer - z.avail_out));
    } while (z.avail_out == 0 && part.ok);
  };
  rowsOf(first, count, [&](const uchar *indices) {
    std::copy(indices, indices + width, row.data() + 1);
    part.adler = adler32_z(part.adler, row.data(), row.size());
    part.bytes += qint64(row.size());
    feed(row.data(), row.size(), Z_NO_FLUSH);
  });
  part.ok = part.ok && part.bytes == qint64(count) * qint64(row.size());
  feed(nullptr, 0, last ? Z_FINISH : Z_SYNC_FLUSH);
  deflateEnd(&z);
}

} // namespace

struct TPngRows::State {
  QIODevice *to;
  int width, height, rows = 0;
  bool ok = true;
  bool allAtOnce = false; // the data was written whole by AllRows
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

void TPngRows::AllRows(const TPartRows &rowsOf, int threads) {
  if (!s_->ok || s_->rows > 0)
    return;
  // Parts of some rows each: a part's deflater starts without the rows before it, which costs
  // little over a few megabytes of pixels.
  const qint64 rowBytes = qint64(s_->width) + 1;
  const int byBytes = int(std::max<qint64>(1, qint64(s_->height) * rowBytes / (1 << 20)));
  const int parts = std::max(1, std::min({threads, byBytes, s_->height}));
  std::vector<TPart> done(static_cast<size_t>(parts));
  std::vector<std::thread> running;
  for (int k = 0; k < parts; ++k) {
    const int first = int(qint64(s_->height) * k / parts), end = int(qint64(s_->height) * (k + 1) / parts);
    const auto run = [&, k, first, end] {
      DeflatePart(done[size_t(k)], s_->width, first, end - first, k == parts - 1, rowsOf);
    };
    if (k == parts - 1)
      run(); // the last on this thread
    else
      running.emplace_back(run);
  }
  for (std::thread &t : running)
    t.join();
  // One zlib stream: its header (deflate, a window of 32 KiB, the default level), the parts, the
  // check value of all bytes.
  std::vector<uchar> stream{0x78, 0x9C};
  uLong adler = 1;
  for (const TPart &p : done) {
    s_->ok = s_->ok && p.ok;
    stream.insert(stream.end(), p.data.begin(), p.data.end());
    adler = adler32_combine(adler, p.adler, z_off_t(p.bytes));
  }
  for (int shift = 24; shift >= 0; shift -= 8)
    stream.push_back(uchar(adler >> shift));
  for (size_t at = 0; at < stream.size() && s_->ok; at += kChunkBytes)
    s_->chunk("IDAT", reinterpret_cast<const char *>(stream.data() + at),
              qsizetype(std::min<size_t>(kChunkBytes, stream.size() - at)));
  s_->rows = s_->height;
  s_->allAtOnce = true;
}

bool TPngRows::Finish() {
  if (!s_->ok || s_->rows != s_->height)
    return false;
  if (!s_->allAtOnce) {
    s_->deflateIn(nullptr, 0, Z_FINISH);
    const qsizetype left = kChunkBytes - s_->z.avail_out;
    if (left > 0)
      s_->chunk("IDAT", s_->out.constData(), left);
  }
  s_->chunk("IEND", nullptr, 0);
  return s_->ok;
}
