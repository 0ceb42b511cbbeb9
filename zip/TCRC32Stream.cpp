/*
 * Checksums bytes on their way to another device, compresses one new archive entry as it is
 * written, and deletes temporary files once their stream ends. In the entry writer, writeData
 * hands its input to a deflater, and pump moves the output in blocks of up to 64 KiB through the
 * parent archive's writeAt. The checksum and uncompressed size grow with each accepted write.
 * Finish ends the deflate data and then calls the archive's finishStream; until that has run, the
 * entry is incomplete.
 */
#include "zip/TCRC32Stream.h"
#include "zip/ZipTexts.h"
#include "zip/TArZip.h"
#include "zip/core/ZipInflate.h"
#include <QBuffer>
#include <algorithm>
#include <zlib.h>

// The crc argument is the result for the bytes before these, so a checksum can be built in pieces:
// starting from 0 with "12" and passing that result on with "3" gives the checksum of "123".
quint32 UpdateCRC32(quint32 crc, const char *data, qint64 size) { return ZipCore::UpdateCrc(crc, data, size); }

quint32 UpdateCRC32(const QByteArray &data) { return UpdateCRC32(0, data.constData(), data.size()); }

// ---------------------------------------------------------------- TCRC32Stream

TCRC32Stream::TCRC32Stream(QIODevice *target, TStreamOwnership ownership) : target_(target), ownership_(ownership) {
  QIODevice::open(QIODevice::ReadWrite | QIODevice::Unbuffered);
}

TCRC32Stream::~TCRC32Stream() {
  if (ownership_ == TStreamOwnership::soOwned)
    delete target_;
}

// Moves the target only: crc_ and total_ stay as they are, because they count bytes in the order
// written, not by position.
bool TCRC32Stream::seek(qint64 pos) {
  if (!target_)
    return false;
  QIODevice::seek(pos);
  return target_->seek(pos);
}

qint64 TCRC32Stream::readData(char *data, qint64 maxSize) {
  if (!target_)
    throw EZipError(QStringLiteral("Cannot read from CRC stream when no target stream is present"));
  return target_->read(data, maxSize);
}

// Without a target the data is only counted and checksummed, and the write reports full success.
qint64 TCRC32Stream::writeData(const char *data, qint64 size) {
  crc_ = UpdateCRC32(crc_, data, size);
  total_ += size;
  return target_ ? target_->write(data, size) : size;
}

// Writes each text once whole and once byte by byte; both streams must pass on the same bytes and
// reach the one-pass checksum, however the writes are split.
void TCRC32Stream::SelfTest() {
  const char *texts[] = {"",
                         "1",
                         "12",
                         "123",
                         "1234",
                         "Franz jagt im komplett verwahrlosten Taxi quer durch Bayern",
                         "The quick brown fox jumps over the lazy dog"};
  for (const char *text : texts) {
    const QByteArray bytes(text);
    const quint32 expected = UpdateCRC32(bytes);
    QBuffer whole, single;
    whole.open(QIODevice::WriteOnly);
    single.open(QIODevice::WriteOnly);
    TCRC32Stream a(&whole), b(&single);
    a.write(bytes);
    for (char c : bytes)
      b.write(&c, 1);
    for (const QBuffer *target : {&whole, &single})
      if (target->data() != bytes)
        throw EZipError(QStringLiteral("Expected \"%1\", but was \"%2\"")
                            .arg(QString::fromLatin1(bytes), QString::fromLatin1(target->data())));
    for (const TCRC32Stream *s : {&a, &b})
      if (s->GetCRC32() != expected)
        throw EZipError(QStringLiteral("Expected <%1>, but was <%2>.  %3")
                            .arg(expected)
                            .arg(s->GetCRC32())
                            .arg(QString::fromLatin1(bytes)));
  }
}

// ---------------------------------------------------------------- TArZIPStream

struct TArZIPStream::Deflater {
  z_stream z{};
  QByteArray out = QByteArray(64 * 1024, Qt::Uninitialized);
  qint64 written = 0;
  int level = 0;
  bool ready = false; // z holds an initialised deflate state
  ~Deflater() {
    if (ready)
      deflateEnd(&z);
  }
};

namespace {
// One deflate state kept for the next entry: adding many small files would otherwise set up and
// tear down the compressor's large tables for each of them.
thread_local std::unique_ptr<TArZIPStream::Deflater> spareDeflater;
} // namespace

// The compressed data starts right behind the local header: with the header at offset 100, a
// 5-byte name and no extra field, start_ is 100 + 30 + 5 = 135. The entry's stored header must
// therefore have its lengths set before this runs.
TArZIPStream::TArZIPStream(TArZip *parent, TArZipEntriesEntry *entry, int level)
    : parent_(parent), entry_(entry), level_(level),
      start_(qint64(entry->LocalOffset()) + TLocalFile::kSize + entry->StoredLocalFile().FilenameLength +
             entry->StoredLocalFile().ExtraFieldLength) {
  // Open for reading too, so that a read reaches readData and raises there.
  QIODevice::open(QIODevice::ReadWrite | QIODevice::Unbuffered);
}

TArZIPStream::~TArZIPStream() {
  // A destructor must not throw, so a failure here is swallowed; callers that need to hear of it
  // call Finish themselves.
  if (!finished_) {
    try {
      Finish();
    } catch (...) {
    }
  }
}

bool TArZIPStream::seek(qint64) { throw EZipError(QStringLiteral("Cannot seek a zip compressor stream")); }

qint64 TArZIPStream::readData(char *, qint64) {
  throw EZipError(QStringLiteral("Cannot read from zip compressor stream"));
}

qint64 TArZIPStream::compressedBytes() const { return deflater_ ? deflater_->written : 0; }

// Runs the deflater over what it holds and writes its output into the archive.
void TArZIPStream::pump(bool finish) {
  z_stream &z = deflater_->z;
  for (;;) {
    z.next_out = reinterpret_cast<Bytef *>(deflater_->out.data());
    z.avail_out = uInt(deflater_->out.size());
    const int ret = deflate(&z, finish ? Z_FINISH : Z_NO_FLUSH);
    if (ret == Z_STREAM_ERROR)
      throw EZipError(ZipTexts::Text("LNGZipCompressFailed"));
    const qint64 n = deflater_->out.size() - z.avail_out;
    if (n > 0) {
      parent_->writeAt(start_ + deflater_->written, deflater_->out.constData(), n);
      deflater_->written += n;
    }
    // While data is being fed, a full output buffer may hide more pending output, so the loop goes
    // on until the input is used up and room is left. When finishing, only Z_STREAM_END proves
    // that the last block is out.
    if (finish ? ret == Z_STREAM_END : (z.avail_in == 0 && z.avail_out != 0))
      break;
  }
}

qint64 TArZIPStream::writeData(const char *data, qint64 size) {
  if (finished_)
    return -1;
  try {
    if (!deflater_) {
      // deflateReset keeps the compression level, so the spare serves only an entry of the same
      // level.
      if (spareDeflater && spareDeflater->level == level_ && deflateReset(&spareDeflater->z) == Z_OK) {
        deflater_ = std::move(spareDeflater);
        deflater_->written = 0;
      } else {
        deflater_ = std::make_unique<Deflater>();
        // Negative window bits give raw deflate data without zlib header or trailer, the form ZIP
        // entries hold.
        if (deflateInit2(&deflater_->z, level_, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
          throw EZipError(ZipTexts::Text("LNGZipCompressStart"));
        deflater_->ready = true;
        deflater_->level = level_;
      }
    }
    // Refused as soon as the entry outgrows the records, not after compressing all of it.
    if (total_ + size > TArZip::MaxSize)
      throw EZipError(ZipTexts::Text("LNGZipNeedsZip64"));
    crc_ = UpdateCRC32(crc_, data, size);
    total_ += size;
    for (qint64 left = size; left > 0;) {
      // zlib counts input in 32 bits, so a write of 2.5 GiB goes in as 1, 1 and 0.5 GiB.
      const uInt n = uInt(std::min<qint64>(left, 1 << 30));
      deflater_->z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data));
      deflater_->z.avail_in = n;
      pump(false);
      data += n;
      left -= n;
    }
    return size;
  } catch (const Exception &e) {
    // The message is kept so that Finish can drop the entry and raise it; the writer itself sees
    // just -1.
    error_ = e.Message;
    return -1;
  }
}

void TArZIPStream::Finish() {
  if (finished_)
    return;
  // Set before anything can throw, so that the destructor does not finish a second time.
  finished_ = true;
  QIODevice::close();
  if (!error_.isEmpty()) {
    parent_->dropNewEntry(entry_);
    throw EZipError(error_);
  }
  // Nothing written: no deflate data at all, the entry is stored and empty.
  if (deflater_ && total_ > 0) {
    deflater_->z.next_in = nullptr;
    deflater_->z.avail_in = 0;
    pump(true);
  }
  parent_->finishStream(this);
  // Comes after finishStream, because compressedBytes() gives 0 once the deflater has moved away.
  if (deflater_)
    spareDeflater = std::move(deflater_);
}

// ---------------------------------------------------------------- TTempFileStream

TTempFileStream::TTempFileStream(const QString &fileName, QIODevice::OpenMode mode) : QFile(fileName) { open(mode); }

TTempFileStream::~TTempFileStream() {
  // Closed first, since Windows does not delete a file that is still open this way.
  close();
  QFile::remove(fileName());
}
