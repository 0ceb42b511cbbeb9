#pragma once
// CRC-32 of the archive format and the three small streams of the archive component: a pass-through
// stream that sums what is written through it, the write-only stream that deflates a new entry into
// an archive, and a file stream that deletes its file when it goes.
#include "platform/Exception.h"
#include <QByteArray>
#include <QFile>
#include <QIODevice>
#include <memory>

class TArZip;
class TArZipEntriesEntry;

// Raised by the archive component and its streams; the message names the entry when there is one.
class EZipError : public Exception {
public:
  using Exception::Exception;
};

// The CRC-32 of a byte string (reflected polynomial 0xEDB88320, 0 for no bytes); the second form
// continues a running value, starting from 0.
quint32 UpdateCRC32(const QByteArray &data);
quint32 UpdateCRC32(quint32 crc, const char *data, qint64 size);

enum class TStreamOwnership { soReference, soOwned };

// Passes written bytes on to a target (when there is one) and sums their CRC-32 and count.
class TCRC32Stream : public QIODevice {
public:
  explicit TCRC32Stream(QIODevice *target = nullptr, TStreamOwnership ownership = TStreamOwnership::soReference);
  ~TCRC32Stream() override;
  quint32 GetCRC32() const { return crc_; }
  qint64 TotalBytes() const { return total_; }
  bool isSequential() const override { return target_ == nullptr || target_->isSequential(); }
  bool seek(qint64 pos) override;
  // Checks the routines against known texts; raises EZipError with what differed.
  static void SelfTest();

protected:
  qint64 readData(char *data, qint64 maxSize) override;
  qint64 writeData(const char *data, qint64 size) override;

private:
  QIODevice *target_;
  TStreamOwnership ownership_;
  quint32 crc_ = 0;
  qint64 total_ = 0;
};

// Handed out by TArZip::AddEntryThroughStream: what the caller writes is deflated straight into the
// archive after the entry's local header. Finish (or destruction) completes the entry and the
// archive's directory. Reading and seeking raise.
class TArZIPStream : public QIODevice {
public:
  TArZIPStream(TArZip *parent, TArZipEntriesEntry *entry, int level);
  ~TArZIPStream() override;
  // Completes the entry; raises when the archive cannot be written. Destruction calls it and
  // swallows the failure, so call it when the failure matters.
  void Finish();
  bool isSequential() const override { return true; }
  bool seek(qint64 pos) override;
  struct Deflater;

protected:
  qint64 readData(char *data, qint64 maxSize) override;
  qint64 writeData(const char *data, qint64 size) override;

private:
  friend class TArZip;
  qint64 compressedBytes() const;
  void pump(bool finish);
  TArZip *parent_;
  TArZipEntriesEntry *entry_;
  int level_;
  qint64 start_; // where the entry's data begins in the archive
  std::unique_ptr<Deflater> deflater_;
  quint32 crc_ = 0;
  qint64 total_ = 0;
  bool finished_ = false;
  QString error_;
};

// A file stream whose file is deleted when the stream is destroyed (a failure to delete is ignored).
class TTempFileStream : public QFile {
public:
  TTempFileStream(const QString &fileName, QIODevice::OpenMode mode);
  ~TTempFileStream() override;
};
