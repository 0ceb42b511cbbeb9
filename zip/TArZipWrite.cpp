// The archive component's additions: streams, files, folders and entry streams written in place or
// through a rebuild, with the folder entries their names need.
#include "zip/TArZip.h"
#include "zip/TArZipHelpers.h"
#include "zip/ZipTexts.h"
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <zlib.h>

using namespace ArZipHelpers;

void TArZip::checkWritable() const {
  if (!FZipStream)
    throw EZipError(ZipTexts::Text("LNGZipNotOpen"));
  if (FReadOnly || !FZipStream->isWritable())
    throw EFileError(WriteError());
}

// The mapping is dropped before the bytes under it change.
void TArZip::writeAt(qint64 pos, const char *data, qint64 size) {
  checkWritable();
  dropMap();
  if (!FZipStream->seek(pos))
    throw EFileError(WriteError());
  writeAll(FZipStream, data, size);
}

// A file is resized and a buffer is cut in memory. Another kind of device cannot be shortened
// here, so it passes if its size already fits and fails otherwise.
void TArZip::truncateAt(qint64 size) {
  dropMap();
  if (auto *file = qobject_cast<QFileDevice *>(FZipStream)) {
    if (!file->resize(size))
      throw EFileError(WriteError());
  } else if (auto *buffer = qobject_cast<QBuffer *>(FZipStream)) {
    // The byte array is resized behind the buffer's back, so a position past the new end has to be
    // moved first.
    if (buffer->pos() > size)
      buffer->seek(size);
    buffer->buffer().resize(size);
  } else if (FZipStream->size() != size) {
    throw EFileError(WriteError());
  }
}

// The level does not decide the method: finishStream records method 8 for data of any length above
// 0, with ctNone too.
int TArZip::compressionLevel() const {
  switch (FZipCompressionType) {
  case ctMaximum:
    return 9;
  case ctFast:
  case ctSuperFast:
    return 1;
  case ctNone:
    return 0;
  default:
    return Z_DEFAULT_COMPRESSION;
  }
}

// Writes directory, end record and comment where the entries' data ends, then cuts off what an
// older, longer directory left behind. Everything is put together and measured in memory first, so
// an archive over the limits is refused before the file is touched. The members change after the
// writes have succeeded.
void TArZip::writeDirectory() {
  checkWritable();
  if (FZipHeader->Count() > MaxEntries)
    throw EZipError(Zip64Needed());
  QByteArray bytes;
  for (const TArZipEntriesEntry *e : std::as_const(FZipHeader->items_))
    bytes += e->FCentralDirectoryFile.Encode();
  if (dataEnd_ + bytes.size() > MaxSize)
    throw EZipError(Zip64Needed());
  TEndOfCentralDir end = FEndOfCentralDir;
  end.EndOfCentralDirSignature = kEndOfCentralDirSignature;
  end.TotalNumberOfEntriesOnThisDisk = end.TotalNumberOfEntries = quint16(FZipHeader->Count());
  end.SizeOfTheCentralDirectory = quint32(bytes.size());
  end.OffsetOfStartOfCentralDirectory = quint32(dataEnd_);
  end.ZipfileCommentLength = quint16(commentBytes_.size());
  // Taken before the end record is appended: with the data ending at 1000 and 200 bytes of
  // records, the end record is at 1200 and, being 22 bytes long, the comment at 1222.
  const qint64 endPos = dataEnd_ + bytes.size();
  bytes += end.Encode();
  bytes += commentBytes_;
  writeAt(dataEnd_, bytes);
  truncateAt(dataEnd_ + bytes.size());
  FEndOfCentralDir = end;
  FEndOfCentralDirPos = endPos;
  FZipCommentPos = endPos + TEndOfCentralDir::kSize;
  directoryPending_ = false;
  layoutChanged();
}

void TArZip::WriteCentralDirectory() { writeDirectory(); }

// Callers must have moved dataEnd_ past the new record, because the directory is written there and
// would overwrite it. In a batch the work is noted in the two flags for flushPending.
void TArZip::additionDone() {
  FIsDirty = true;
  if (FBatchMode) {
    directoryPending_ = true;
    rebuildPending_ = rebuildPending_ || FZipSaveMethod == RebuildAll;
    return;
  }
  // Under RebuildAll too the directory is written first, since the new record has taken its place
  // in the file; the rebuild then starts from a complete archive.
  writeDirectory();
  if (FZipSaveMethod == RebuildAll)
    Rebuild();
  DoChange(zcAdded);
}

// A rebuild writes the directory itself and clears both flags, so one of the two steps is enough.
void TArZip::flushPending() {
  if (rebuildPending_)
    Rebuild();
  else if (directoryPending_)
    writeDirectory();
}

// Runs the work with writing of the directory put off. Batches may nest: the flag is restored to
// what it was, and the outermost one flushes. If the work throws, what it had added is still
// flushed, the change is reported and the first error goes on to the caller.
void TArZip::runBatch(int changeType, const std::function<void()> &work) {
  const bool saved = FBatchMode;
  FBatchMode = true;
  try {
    work();
  } catch (...) {
    FBatchMode = saved;
    if (!saved) {
      try {
        flushPending();
      } catch (...) {
      }
    }
    DoChange(changeType);
    throw;
  }
  FBatchMode = saved;
  if (!saved)
    flushPending();
  DoChange(changeType);
}

QString TArZip::newEntryName(const QString &fileName) const {
  QString s = fileName;
  // Keeps what follows the last separator of either kind. Without one both searches give -1, and
  // -1 + 1 = 0 keeps the whole name.
  if (!FStoreRelativePath)
    s = s.mid(std::max(s.lastIndexOf(QLatin1Char('/')), s.lastIndexOf(QLatin1Char('\\'))) + 1);
  s = ToZipNameText(s);
  if (s.isEmpty())
    throw EZipError(ZipTexts::Text("LNGZipNameNeeded"));
  return s;
}

// Makes room for a new entry of this name. Batch mode keeps the removal from writing the directory
// and from reporting zcRemoved, as the addition that follows does the writing.
void TArZip::removeSameName(const QString &name) {
  const int i = IndexOf(name);
  if (i < 0)
    return;
  const bool saved = FBatchMode;
  FBatchMode = true;
  try {
    removeEntries({i}, false);
  } catch (...) {
    FBatchMode = saved;
    throw;
  }
  FBatchMode = saved;
}

// Writes the local header where the data ends, which is where the directory stood, so the archive
// has no complete directory until writeDirectory runs. dataEnd_ is left as it was; the caller
// moves it once the record's full length is known. Checksum, sizes and method are filled in by
// finishStream. The list owns the entry, and the pointer returned is good until the entry leaves
// it.
TArZipEntriesEntry *TArZip::appendNewEntry(const QString &name, quint16 attributes, TDateTime date) {
  checkWritable();
  const QByteArray bytes = name.toUtf8();
  if (bytes.size() > 0xFFFF)
    throw EZipError(entryError(name, ZipTexts::Text("LNGZipNameTooLong")));
  if (dataEnd_ + TLocalFile::kSize + bytes.size() > MaxSize || FZipHeader->Count() >= MaxEntries)
    throw EZipError(Zip64Needed());
  TCentralDirectoryFile c;
  c.CentralFileHeaderSignature = kCentralFileHeaderSignature;
  c.VersionMadeBy = c.VersionNeededToExtract = 20;
  c.LastModFileTimeDate = DateTimeToDosDateTime(date);
  c.FilenameLength = quint16(bytes.size());
  c.ExternalFileAttributes = attributes;
  c.RelativeOffsetOfLocalHeader = quint32(dataEnd_);
  c.FileName = bytes;
  TLocalFile l;
  l.LocalFileHeaderSignature = kLocalFileHeaderSignature;
  l.VersionNeededToExtract = 20;
  l.LastModFileTimeDate = c.LastModFileTimeDate;
  l.FilenameLength = c.FilenameLength;
  l.FileName = bytes;
  writeAt(dataEnd_, l.Encode() + bytes);
  auto entry = std::make_unique<TArZipEntriesEntry>(FZipHeader, c);
  // The header just written is kept with the entry and marked as read.
  entry->StoredLocalFile() = l;
  entry->FLocalFileRead = true;
  entry->FDescriptorSize = 0;
  entry->FDate = date;
  TArZipEntriesEntry *result = entry.get();
  FZipHeader->append(std::move(entry));
  return result;
}

// Adds the folder entries a path still lacks, outermost first. From a\b\c.txt the part after the
// last backslash is dropped, and the levels a and a\b are looked up in turn. To have the last part
// count as a folder, the path must end in a separator.
bool TArZip::AddFolderChain(const QString &path, quint16 attributes, TDateTime date) {
  const QString local = ToLocalZipName(path);
  const QString folder = local.left(local.lastIndexOf(QLatin1Char('\\')) + 1);
  for (int p = folder.indexOf(QLatin1Char('\\')); p >= 0; p = folder.indexOf(QLatin1Char('\\'), p + 1)) {
    const QString level = ToZipNameText(folder.left(p + 1));
    // A path that begins with a separator yields a bare slash as its first level, which is no
    // folder to store.
    if (level == QLatin1String("/") || IndexOf(level) >= 0)
      continue;
    TArZipEntriesEntry *entry = appendNewEntry(level, attributes, date);
    // A folder has no data, so its record ends with the name.
    dataEnd_ += TLocalFile::kSize + entry->FCentralDirectoryFile.FilenameLength;
    additionDone();
  }
  return true;
}

bool TArZip::AddFolderChainNow(const QString &path) { return AddFolderChain(path, 0x10, Now()); }

// Folder entries and the removal of an older entry come before appendNewEntry because both can
// move the end of the data, where the new header goes. A sequential source has no size to test in
// advance; its limit is checked in finishStream.
TArZipEntriesEntry *TArZip::addStream(const QString &fileName, quint16 fileAttr, QIODevice *stream, TDateTime date) {
  checkWritable();
  // A source too large for the records is refused before anything is compressed or changed.
  if (!stream->isSequential() && stream->size() - stream->pos() > MaxSize)
    throw EZipError(Zip64Needed());
  if (FStoreFolders && FStoreRelativePath)
    AddFolderChainNow(fileName);
  const QString name = newEntryName(fileName);
  removeSameName(name);
  TArZipEntriesEntry *entry = appendNewEntry(name, fileAttr, date);
  TArZIPStream out(this, entry, compressionLevel());
  // A listener gets 0 as the total when the source cannot tell its size.
  FCurrentDFS = stream->isSequential() ? 0 : stream->size() - stream->pos();
  QByteArray block(kChunk, Qt::Uninitialized);
  qint64 taken = 0;
  for (;;) {
    const qint64 n = stream->read(block.data(), block.size());
    if (n <= 0)
      break;
    if (out.write(block.constData(), n) != n)
      throw EZipError(out.error_.isEmpty() ? WriteError() : out.error_);
    taken += n;
    if (OnCompressFile)
      OnCompressFile(this, taken, FCurrentDFS);
  }
  out.Finish();
  if (OnAddItem)
    OnAddItem(this, fileName);
  return entry;
}

// The caller owns the stream and writes the data through it. dataEnd_ moves on in finishStream, so
// finish this stream before starting another addition: a second entry begun earlier would get the
// same offset.
std::unique_ptr<TArZIPStream> TArZip::AddEntryThroughStream(const QString &fileName, quint16 fileAttr,
                                                            TDateTime fileDate) {
  checkWritable();
  if (FStoreFolders && FStoreRelativePath)
    AddFolderChainNow(fileName);
  const QString name = newEntryName(fileName);
  removeSameName(name);
  TArZipEntriesEntry *entry = appendNewEntry(name, fileAttr, fileDate);
  return std::make_unique<TArZIPStream>(this, entry, compressionLevel());
}

std::unique_ptr<TArZIPStream> TArZip::AddEntryThroughStream(const QString &fileName) {
  return AddEntryThroughStream(fileName, 0x20, Now());
}

// Completes the header that appendNewEntry wrote, now that checksum and sizes are known. Data that
// outgrew the 32-bit fields is given up: the entry is dropped and the error raised.
void TArZip::finishStream(TArZIPStream *stream) {
  TArZipEntriesEntry *entry = stream->entry_;
  const qint64 compressed = stream->compressedBytes();
  if (stream->total_ > MaxSize || stream->start_ + compressed > MaxSize) {
    dropNewEntry(entry);
    throw EZipError(Zip64Needed());
  }
  // An entry that received no bytes is recorded as stored, method 0.
  const quint16 method = stream->total_ > 0 ? 8 : 0;
  for (auto *fields : {&entry->FCentralDirectoryFile.Crc32, &entry->StoredLocalFile().Crc32})
    *fields = stream->crc_;
  entry->FCentralDirectoryFile.CompressedSize = entry->StoredLocalFile().CompressedSize = quint32(compressed);
  entry->FCentralDirectoryFile.UncompressedSize = entry->StoredLocalFile().UncompressedSize = quint32(stream->total_);
  entry->FCentralDirectoryFile.CompressionMethod = entry->StoredLocalFile().CompressionMethod = method;
  // The fixed part keeps its length, so it can be written over the first one without touching the
  // name and data behind it.
  writeAt(entry->LocalOffset(), entry->StoredLocalFile().Encode());
  dataEnd_ = stream->start_ + compressed;
  // The date given by the caller is put back after Derive.
  const TDateTime date = entry->FDate;
  entry->Derive();
  entry->FDate = date;
  additionDone();
}

// An entry whose data could not be written whole leaves the list again, and the directory is
// written back where its local header began: the archive reads as it did before.
void TArZip::dropNewEntry(TArZipEntriesEntry *entry) {
  const int i = FZipHeader->IndexOfItem(entry);
  if (i < 0)
    return;
  // Read before take, whose result is discarded here: that destroys the entry, and the pointer
  // must not be used afterwards.
  const qint64 offset = entry->LocalOffset();
  FZipHeader->take(i);
  dataEnd_ = offset;
  FIsDirty = true;
  try {
    writeDirectory();
  } catch (...) {
    directoryPending_ = true; // the failure that dropped the entry is the one reported
  }
}

// A missing file or a folder gives nullptr without an error, while a file that exists but cannot
// be opened throws.
TArZipEntriesEntry *TArZip::addFile(const QString &fileName, const QString &newFileName) {
  const QFileInfo info(fileName);
  if (!info.exists() || info.isDir())
    return nullptr;
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly))
    throw EFileError(ZipTexts::Text("LNGZipCannotOpen", {QDir::toNativeSeparators(fileName), file.errorString()}));
  quint16 attributes = 0x20;
  // Bit 0 marks read-only and is set when neither owner, group nor others may write; extractToFile
  // reads the same bit.
  if ((info.permissions() & (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther)) == 0)
    attributes |= 0x01;
  return FZipHeader->AddStream(newFileName, attributes, &file, ToTDateTime(info.lastModified()));
}

// False does not mean that nothing was added: runBatch has by then flushed the files that came
// before the failing one.
bool TArZip::addFiles(const QStringList &fileNames) {
  try {
    runBatch(zcAdded, [&] {
      for (const QString &name : fileNames)
        FZipHeader->AddFile(name);
    });
  } catch (const std::exception &) {
    return false;
  }
  return true;
}

// Stores the folder, then its files that match the mask, and walks down if asked to. The slash
// added to a folder's path makes AddFolderChain take its last part as a folder too.
void TArZip::visitFolder(const QString &folder, const QString &rootFolder, bool withSubFolders,
                         const QString &wildCard) {
  const QFileInfo self(folder);
  AddFolderChain(RemoveRootFolder(folder, rootFolder) + QLatin1Char('/'), 0x10, ToTDateTime(self.lastModified()));
  const QFileInfoList list = QDir(folder).entryInfoList(
      QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase);
  for (const QFileInfo &info : list) {
    const QString path = info.filePath();
    if (info.isDir()) {
      // isDir looks through links, hence the separate test; without it a link to a parent folder
      // could send the walk round in circles. A link to a file passes isFile and is added with the
      // file's content.
      if (info.isSymLink()) // folder walks do not follow links
        continue;
      // Stored even when subfolders are not walked. The deeper call finds the entry present and
      // adds no second one.
      if (FStoreFolders && FStoreRelativePath)
        AddFolderChain(RemoveRootFolder(path, rootFolder) + QLatin1Char('/'), 0x10, ToTDateTime(info.lastModified()));
      if (withSubFolders)
        visitFolder(path, rootFolder, withSubFolders, wildCard);
    } else if (info.isFile() && MatchesMask(path, wildCard)) {
      addFile(path, RemoveRootFolder(path, rootFolder));
    }
  }
}

// Unlike addFiles, an error is passed on to the caller, after runBatch has flushed what was added.
bool TArZip::addFolder(const QString &folderName, const QString &rootFolder, bool withSubFolders,
                       const QString &wildCard) {
  runBatch(zcAdded, [&] { visitFolder(folderName, rootFolder, withSubFolders, wildCard); });
  return true;
}

bool TArZip::addFilesAndFolders(const QStringList &fileNames, const QString &rootFolder, bool withSubFolders) {
  runBatch(zcAdded, [&] {
    for (const QString &name : fileNames) {
      const QFileInfo info(name);
      if (info.isDir())
        visitFolder(name, rootFolder, withSubFolders, QStringLiteral("*.*"));
      else if (info.exists())
        addFile(name, RemoveRootFolder(name, rootFolder));
    }
  });
  return true;
}
