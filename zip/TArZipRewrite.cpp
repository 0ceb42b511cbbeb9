// The archive component's rewrites: removing, renaming, rebuilding and repairing an archive.
#include "zip/TArZip.h"
#include "platform/FileAccess.h"
#include "zip/TArZipHelpers.h"
#include "zip/ZipTexts.h"
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <algorithm>

using namespace ArZipHelpers;

// Closes the gap a removed record leaves by moving what follows it down. With offset 100, size 50
// and the data ending at 400, bytes 150 to 399 move to 100, the data ends at 350 and an entry at
// 200 is now at 150. The removed entry must be out of the list already, and the directory has to
// be written afterwards, as its place has changed.
void TArZip::cutLocalRecord(qint64 offset, qint64 size) {
  const qint64 end = dataEnd_;
  // A size that reaches past the data is cut to its end, so the directory's bytes are not moved
  // along as if they were entries.
  const qint64 from0 = std::min(offset + size, end);
  const qint64 shift = from0 - offset;
  if (shift <= 0)
    return;
  dropMap();
  QByteArray block(kChunk, Qt::Uninitialized);
  // Source and target may overlap. Going from front to back is sound because the target lies below
  // the source and a block is read whole before it is written.
  for (qint64 from = from0, to = offset; from < end;) {
    const qint64 n = std::min(kChunk, end - from);
    if (!FZipStream->seek(from) || FZipStream->read(block.data(), n) != n)
      throw EFileError(ZipTexts::Text("LNGZipReadError"));
    writeAt(to, block.constData(), n);
    from += n;
    to += n;
  }
  dataEnd_ -= shift;
  for (TArZipEntriesEntry *e : std::as_const(FZipHeader->items_))
    if (e->LocalOffset() > offset)
      e->FCentralDirectoryFile.RelativeOffsetOfLocalHeader -= quint32(shift);
  layoutChanged();
}

// One index is cut out in place where the save method allows it; several, or a batch, leave the
// list first and share a single rebuild. When writing fails, the archive is parsed again and the
// first error is passed on.
void TArZip::removeEntries(QList<int> indexes, bool asBatch) {
  checkWritable();
  for (int i : std::as_const(indexes))
    FZipHeader->Items(i); // a bad index fails before anything changes
  if (!asBatch && indexes.size() == 1) {
    std::unique_ptr<TArZipEntriesEntry> entry = FZipHeader->take(indexes.first());
    // Both values are read while the record is still where the entry says it is; cutLocalRecord
    // then overwrites it.
    const qint64 offset = entry->LocalOffset(), size = entry->LocalEntrySize();
    FIsDirty = true;
    try {
      // With no entry left there is nothing to move, so an emptied archive goes through Rebuild
      // even under FastSave.
      if (FZipSaveMethod == FastSave && FZipHeader->Count() > 0) {
        cutLocalRecord(offset, size);
        if (FBatchMode)
          directoryPending_ = true;
        else
          writeDirectory();
      } else {
        Rebuild();
      }
    } catch (...) {
      try { // back in step with what the archive holds
        parseZip(FZipStream);
      } catch (...) {
      }
      throw;
    }
    if (!FBatchMode)
      DoChange(zcRemoved);
    return;
  }
  // The indexes mean positions in the list before any removal. Sorted, freed of duplicates and
  // taken from the highest down, they stay valid: 3, 1, 3 becomes 1, 3, and taking 3 first leaves
  // 1 in place. A duplicate would take out a neighbour.
  std::sort(indexes.begin(), indexes.end());
  indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
  const bool saved = FBatchMode;
  FBatchMode = true;
  try {
    for (int k = int(indexes.size()) - 1, removed = 1; k >= 0; --k, ++removed) {
      FZipHeader->take(indexes.at(k));
      if (OnRemoveItems)
        OnRemoveItems(this, removed, indexes.size());
    }
    FIsDirty = true;
    if (!indexes.isEmpty())
      Rebuild();
  } catch (...) {
    FBatchMode = saved;
    try {
      parseZip(FZipStream);
    } catch (...) {
    }
    DoChange(zcRemoved);
    throw;
  }
  FBatchMode = saved;
  DoChange(zcRemoved);
}

// Copies the record without inflating it. The name is taken from the central directory, which is
// how a rename reaches the local header: setEntryName changes the central record, and the next
// rebuild writes that name here. The checks come before the first write, so a refused entry puts
// nothing into the output.
void TArZip::copyEntryTo(const TArZipEntriesEntry *entry, QIODevice *out) const {
  TLocalFile local;
  if (!ReadLocalHeader(entry, local))
    throw EZipError(entryError(entry->FileName(), ZipTexts::Text("LNGZipNoLocalHeader")));
  // Worked out before the name is replaced below, because the data's place depends on the length
  // of the name that is still in the archive.
  const qint64 start = qint64(entry->LocalOffset()) + TLocalFile::kSize + local.FilenameLength + local.ExtraFieldLength;
  const qint64 length = qint64(entry->SizeCompressed()) + descriptorSize(entry);
  if (start + length > archiveSize())
    throw EZipError(entryError(entry->FileName(), ZipTexts::Text("LNGZipBeyondEnd")));
  if (entry->Overlaps())
    throw EZipError(entryError(entry->FileName(), ZipTexts::Text("LNGZipOverlap")));
  local.FileName = entry->FCentralDirectoryFile.FileName;
  local.FilenameLength = entry->FCentralDirectoryFile.FilenameLength;
  writeAll(out, local.Encode() + local.FileName + local.ExtraField);
  QByteArray block;
  for (qint64 done = 0; done < length;) {
    const qint64 n = std::min(kChunk, length - done);
    // Where the block is not mapped, it is read through the stream instead.
    if (const char *p = mapped(start + done, n)) {
      writeAll(out, p, n);
    } else {
      block.resize(n);
      if (!readAt(start + done, block.data(), n))
        throw EFileError(ZipTexts::Text("LNGZipReadError"));
      writeAll(out, block);
    }
    done += n;
  }
}

// Writes the records first and the directory after them, and returns one offset per list entry,
// with -1 for an entry a repair left out. The list itself keeps its old offsets, so a failure here
// leaves it matching the archive it was read from. Offsets are positions in the device: a stream
// standing at 100 on entry gives the first record the offset 100.
QList<qint64> TArZip::writeArchive(QIODevice *out, bool repair, TEndOfCentralDir &end) {
  const int count = FZipHeader->Count();
  // A repair may drop entries, so its count is judged further down, by what was kept.
  if (!repair && count > MaxEntries)
    throw EZipError(Zip64Needed());
  QList<qint64> offsets;
  offsets.reserve(count + 1);
  for (int i = 0; i < count; ++i) {
    const TArZipEntriesEntry *entry = FZipHeader->items_.at(i);
    TLocalFile local;
    if (repair && (!ReadLocalHeader(entry, local) || !entry->Test())) {
      offsets.append(-1);
    } else {
      const qint64 at = out->pos();
      if (at > MaxSize)
        throw EZipError(Zip64Needed());
      copyEntryTo(entry, out);
      offsets.append(at);
    }
    if (OnRebuildZip)
      OnRebuildZip(this, i, count - 1);
  }
  const qint64 directoryStart = out->pos();
  QByteArray directory;
  int kept = 0;
  for (int i = 0; i < count; ++i) {
    if (offsets.at(i) < 0)
      continue;
    // Changed as a copy; Rebuild puts the new offsets into the list once the new archive is in
    // place.
    TCentralDirectoryFile c = FZipHeader->items_.at(i)->FCentralDirectoryFile;
    c.CentralFileHeaderSignature = kCentralFileHeaderSignature;
    c.RelativeOffsetOfLocalHeader = quint32(offsets.at(i));
    directory += c.Encode();
    ++kept;
    if (OnRebuildZip)
      OnRebuildZip(this, i, count - 1);
  }
  if (kept > MaxEntries || directoryStart + directory.size() > MaxSize)
    throw EZipError(Zip64Needed());
  // Starting from the present end record carries over the fields that are not set below.
  end = FEndOfCentralDir;
  end.EndOfCentralDirSignature = kEndOfCentralDirSignature;
  end.TotalNumberOfEntriesOnThisDisk = end.TotalNumberOfEntries = quint16(kept);
  end.OffsetOfStartOfCentralDirectory = quint32(directoryStart);
  end.SizeOfTheCentralDirectory = quint32(directory.size());
  end.ZipfileCommentLength = quint16(commentBytes_.size());
  writeAll(out, directory);
  writeAll(out, end.Encode());
  writeAll(out, commentBytes_);
  if (OnRebuildZip)
    OnRebuildZip(this, 100, 100);
  return offsets;
}

void TArZip::SaveToStream(QIODevice *stream) {
  TEndOfCentralDir end;
  writeArchive(stream, false, end);
}

// Entries without a readable local header, or whose test fails, are left out of the copy. The open
// archive is not rewritten.
void TArZip::FixZip(QIODevice *stream) {
  TEndOfCentralDir end;
  writeArchive(stream, true, end);
}

// Writes the archive anew, then brings the list and the positions into step with it. No entry is
// left out on this path, so the offsets match the list index by index.
void TArZip::Rebuild() {
  checkWritable();
  TEndOfCentralDir end;
  QList<qint64> offsets;
  // An external stream is not swapped for a reopened file, so it takes the in-place way.
  auto *file = FExternalStream ? nullptr : qobject_cast<QFile *>(FZipStream);
  // A sibling file renamed over the archive: a failure leaves the archive as it was. Where no
  // sibling can be made (a folder without write permission) the archive is rewritten in place.
  std::unique_ptr<PlatformFiles::TFileWriter> sibling;
  if (file) {
    sibling = std::make_unique<PlatformFiles::TFileWriter>(file->fileName());
    if (!sibling->Open())
      sibling.reset();
  }
  if (sibling) {
    const QString path = file->fileName();
    offsets = writeArchive(sibling->Device(), false, end);
    if (!sibling->Commit())
      throw EFileError(ZipTexts::Text("LNGZipCannotCreateFile", {QDir::toNativeSeparators(path), sibling->Reason()}));
    dropMap();
    // After the rename the old handle still belongs to the replaced file, so the archive is opened
    // again by its path. If that fails the component closes, as the old handle no longer stands
    // for the file under that name.
    auto *reopened = new QFile(path);
    if (!reopened->open(QIODevice::ReadWrite)) {
      delete reopened;
      Close();
      throw EFileError(ZipTexts::Text("LNGZipCannotOpen", {QDir::toNativeSeparators(path), QString()}).trimmed());
    }
    delete FZipStream;
    FZipStream = reopened;
  } else {
    // Source and target are one stream here, so the new archive is completed in a temporary file
    // or in memory before the first byte is copied over the old one.
    std::unique_ptr<QIODevice> work;
    if (FUseTempFiles)
      work = std::make_unique<TTempFileStream>(GetTempFileName(), QIODevice::ReadWrite | QIODevice::Truncate);
    else
      work = std::make_unique<QBuffer>();
    if (!work->isOpen() && !work->open(QIODevice::ReadWrite))
      throw EFileError(WriteError());
    offsets = writeArchive(work.get(), false, end);
    const qint64 size = work->pos();
    work->seek(0);
    QByteArray block(kChunk, Qt::Uninitialized);
    for (qint64 done = 0; done < size;) {
      const qint64 n = work->read(block.data(), std::min(kChunk, size - done));
      if (n <= 0)
        throw EFileError(ZipTexts::Text("LNGZipReadError"));
      writeAt(done, block.constData(), n);
      done += n;
    }
    // The new archive may be shorter, and the rest of the old one would otherwise stay behind its
    // end record.
    truncateAt(size);
  }
  for (int i = 0; i < FZipHeader->Count(); ++i) {
    TArZipEntriesEntry *e = FZipHeader->items_.at(i);
    e->FCentralDirectoryFile.RelativeOffsetOfLocalHeader = quint32(offsets.at(i));
    e->FLocalFileRead = false; // written anew, with the entry's name: read again when asked for
  }
  FEndOfCentralDir = end;
  dataEnd_ = end.OffsetOfStartOfCentralDirectory;
  FEndOfCentralDirPos = dataEnd_ + end.SizeOfTheCentralDirectory;
  FZipCommentPos = FEndOfCentralDirPos + TEndOfCentralDir::kSize;
  FHasBadEntries = recovered_ = false;
  layoutChanged();
  directoryPending_ = rebuildPending_ = false;
  FIsDirty = true;
}

// An end record alone, without entries or directory, is a valid empty zip archive.
void TArZip::CreateZip(QIODevice *stream) {
  TEndOfCentralDir end;
  end.EndOfCentralDirSignature = kEndOfCentralDirSignature;
  writeAll(stream, end.Encode());
}

void TArZip::CreateZip(const QString &fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
    throw EFileError(
        ZipTexts::Text("LNGZipCannotCreateFile", {QDir::toNativeSeparators(fileName), file.errorString()}));
  CreateZip(&file);
}

// The new name goes into the central record at once and into the local header with the next
// rebuild. A match with the entry itself is allowed, so giving it the name it already has does not
// fail. In a batch the rebuild is left pending and no change is reported here.
void TArZip::setEntryName(TArZipEntriesEntry *entry, const QString &name) {
  const QString zipName = ToZipNameText(name);
  const int existing = IndexOf(zipName);
  if (existing >= 0 && FZipHeader->items_.at(existing) != entry)
    throw EZipError(ZipTexts::Text("LNGZipSameName"));
  const QByteArray bytes = zipName.toUtf8();
  // The limit counts UTF-8 bytes, as the length field has 16 bits: 40000 characters of two bytes
  // make 80000 and are refused.
  if (bytes.isEmpty() || bytes.size() > 0xFFFF)
    throw EZipError(entryError(name, ZipTexts::Text("LNGZipNameNotStored")));
  entry->FCentralDirectoryFile.FileName = bytes;
  entry->FCentralDirectoryFile.FilenameLength = quint16(bytes.size());
  const TDateTime date = entry->FDate;
  entry->Derive();
  entry->FDate = date;
  FZipHeader->invalidateIndex();
  FIsDirty = true;
  if (FBatchMode) {
    rebuildPending_ = true;
    return;
  }
  Rebuild();
  DoChange(zcRenamed);
}

// The closing separator makes the prefix match whole folder names: renaming doc to text turns
// doc/a.txt into text/a.txt and leaves docs/a.txt alone. If the new folder already has an entry,
// nothing is renamed and no error is raised.
void TArZip::renameFolder(const QString &folderName, const QString &newFolderName) {
  const auto folderForm = [](QString s) {
    if (!s.endsWith(QLatin1Char('\\')) && !s.endsWith(QLatin1Char('/')))
      s += QLatin1Char('\\');
    return ToZipNameText(s);
  };
  const QString from = folderForm(folderName), to = folderForm(newFolderName);
  if (IndexOf(to) >= 0)
    return;
  // The renames go in one batch, so the archive is rebuilt once; each still reports itself.
  int renamed = 0;
  const bool saved = FBatchMode;
  FBatchMode = true;
  try {
    for (TArZipEntriesEntry *e : std::as_const(FZipHeader->items_))
      if (e->FileName().startsWith(from)) {
        setEntryName(e, to + e->FileName().mid(from.size()));
        ++renamed;
      }
  } catch (...) {
    // Renames made before the failure stay. Outside a batch they are written now; inside one,
    // rebuildPending_ leaves them to whoever began it.
    FBatchMode = saved;
    if (!saved && renamed > 0)
      try {
        Rebuild();
      } catch (...) {
      }
    throw;
  }
  FBatchMode = saved;
  if (renamed > 0 && !saved) {
    Rebuild();
    for (int k = 0; k < renamed; ++k)
      DoChange(zcRenamed);
  }
}

// A name that ends in a separator renames a folder, others a single entry. Since the batch is
// already on, renameFolder sees it and does not rebuild, which leaves one rebuild and one event
// for the whole list.
void TArZip::renameMultiple(const QStringList &names, const QStringList &newNames) {
  if (names.size() != newNames.size())
    throw EZipError(ZipTexts::Text("LNGZipNamesCount"));
  const bool saved = FBatchMode;
  FBatchMode = true;
  try {
    for (int i = 0; i < names.size(); ++i) {
      const QString &name = names.at(i);
      if (name.endsWith(QLatin1Char('\\')) || name.endsWith(QLatin1Char('/')))
        renameFolder(name, newNames.at(i));
      else
        FZipHeader->Rename(name, newNames.at(i));
    }
  } catch (...) {
    FBatchMode = saved;
    if (!saved && rebuildPending_)
      try {
        Rebuild();
      } catch (...) {
      }
    throw;
  }
  FBatchMode = saved;
  if (!names.isEmpty() && !saved) {
    Rebuild();
    DoChange(zcRenamedMultiple);
  }
}
