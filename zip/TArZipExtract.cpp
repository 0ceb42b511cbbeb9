// The archive component's extraction: an entry's data inflated to a stream, to a file, or below a
// folder that no entry may leave.
#include "zip/TArZip.h"
#include "zip/TArZipHelpers.h"
#include "zip/ZipTexts.h"
#include "zip/core/ZipFolders.h"
#include <QDir>
#include <QFile>
#include <cstring>
#include <sys/stat.h>

using namespace ArZipHelpers;

namespace {
// What lstat says of a path: missing, a real folder, a symbolic link or something else.
enum class PathKind { Missing, Folder, Link, Other };
// Works on lstat, which does not follow links, so a link to a folder comes back as Link and not as
// Folder. Whatever makes lstat fail counts as Missing.
PathKind pathKind(const QString &path) {
  struct stat st;
  if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
    return PathKind::Missing;
  if (S_ISLNK(st.st_mode))
    return PathKind::Link;
  return S_ISDIR(st.st_mode) ? PathKind::Folder : PathKind::Other;
}

std::string utf8(const QString &text) { return text.toUtf8().toStdString(); }

// The core's file writer, its failures raised with the target's name.
class AtomicFile {
public:
  // Opening in the constructor means a target that cannot be created raises its error before any
  // data is inflated.
  explicit AtomicFile(const QString &fileName) : target_(fileName) { check(file_.Open(utf8(fileName))); }
  void write(const char *data, qint64 size) { check(file_.Write(data, size)); }
  void commit(bool readOnly, quint32 unixMode) { check(file_.Commit(readOnly, unixMode)); }

private:
  void check(int err) {
    if (err)
      throw EFileError(ZipTexts::Text("LNGZipCannotCreateFile",
                                      {QDir::toNativeSeparators(target_), QString::fromLocal8Bit(std::strerror(err))}));
  }
  QString target_;
  ZipCore::FileWriter file_;
};

[[noreturn]] void folderFailed(const ZipCore::FolderResult &r) {
  throw EFileError(ZipTexts::Text("LNGZipCannotCreateFolder", {QDir::toNativeSeparators(QString::fromStdString(r.path)),
                                                               QString::fromLocal8Bit(std::strerror(r.error))}));
}
} // namespace

// Gives the entry's bytes as they lie in the archive. For method 8 a two-byte zlib header goes in
// front, because a zip holds bare deflate data; no zlib checksum is added at the end. An empty
// array stands for failure: another method, no local header, a size past the end, a short read. A
// stored entry of length 0 gives the same empty array.
QByteArray TArZip::compressedData(const TArZipEntriesEntry *entry) const {
  const quint16 method = entry->CompressionMethod();
  TLocalFile local;
  if ((method != 0 && method != 8) || !ReadLocalHeader(entry, local))
    return {};
  // The lengths come from the local header, since its extra field may differ from the central
  // directory's. With the header at 100, its 30 fixed bytes, a name of 5 and no extra field, the
  // data starts at 135.
  const qint64 start = qint64(entry->LocalOffset()) + TLocalFile::kSize + local.FilenameLength + local.ExtraFieldLength;
  QByteArray data;
  if (method == 8) {
    static const uchar flg[4] = {0x9C, 0xDA, 0x5E, 0x01};
    data.append(char(0x78));
    // Bits 1 and 2 of the flags pick the byte: flags of 2 give index 1 and so 0xDA.
    data.append(char(flg[(entry->BitFlag() >> 1) & 3]));
  }
  if (start + qint64(entry->SizeCompressed()) > archiveSize())
    return {}; // a size no archive of this length holds
  const qint64 head = data.size();
  data.resize(head + entry->SizeCompressed());
  if (!readAt(start, data.data() + head, entry->SizeCompressed()))
    return {};
  return data;
}

// Sizes, checksum and offset go to the core from the central directory, not from the local header.
// A fault is thrown after the core returns, when the sink may already have taken bytes, so what it
// received counts once this method returns normally.
void TArZip::extractTo(const TArZipEntriesEntry *entry, const Sink &sink) const {
  const TCentralDirectoryFile &c = entry->FCentralDirectoryFile;
  const ZipCore::EntryData data{c.GeneralPurposeBitFlag, c.CompressionMethod, c.Crc32,
                                c.CompressedSize,        c.UncompressedSize,  c.RelativeOffsetOfLocalHeader};
  FCurrentDFS = c.UncompressedSize;
  std::string zlibReason;
  ZipCore::Progress progress;
  if (OnDecompressFile)
    progress = [this](int64_t produced, int64_t total) {
      OnDecompressFile(const_cast<TArZip *>(this), produced, total);
    };
  const ZipCore::Fault fault = ZipCore::Extract(
      Bytes(*this), data, [entry] { return entry->Overlaps(); },
      sink ? ZipCore::Sink([&sink](const char *bytes, int64_t size) { sink(bytes, size); }) : ZipCore::Sink(), progress,
      &zlibReason);
  if (fault != ZipCore::Fault::None)
    throw EZipError(entryError(entry->FileNameOnce(), ZipTexts::Reason(fault, zlibReason, c.CompressionMethod)));
}

// A limit of 0 or less switches the check off, and a total equal to the limit passes. The message
// rounds the size up and the limit down to whole MiB: one byte over a limit of 10 MiB reads as 11
// against 10.
void TArZip::checkExtractedSize(qint64 total) const {
  if (FMaxExtractedSize > 0 && total > FMaxExtractedSize)
    throw EZipError(ZipTexts::Text(
        "LNGZipTooLarge", {QString::number((total + (1 << 20) - 1) >> 20), QString::number(FMaxExtractedSize >> 20)}));
}

void TArZip::extractToFile(TArZipEntriesEntry *entry, const QString &fileName, TOverwriteAction &action) {
  checkExtractedSize(entry->SizeUncompressed());
  if (entry->IsFolder()) {
    if (pathKind(fileName) != PathKind::Folder && !QDir().mkpath(fileName))
      throw EFileError(
          ZipTexts::Text("LNGZipCannotCreateFolder", {QDir::toNativeSeparators(fileName), QString()}).trimmed());
    return;
  }
  QString target = fileName;
  if (pathKind(target) != PathKind::Missing) {
    // The listener is asked for oaSkip and oaOverwrite alone, and the action is tested again
    // afterwards so that its answer counts. Being a reference, the action also carries that answer
    // to the caller's next entry.
    if ((action == oaSkip || action == oaOverwrite) && OnOverwriteFile)
      OnOverwriteFile(this, target, action);
    if (action == oaSkip || action == oaSkipAll)
      return;
  }
  AtomicFile file(target);
  extractTo(entry, [&file](const char *data, qint64 size) { file.write(data, size); });
  // A Unix mode gives the permissions; the DOS read-only bit counts where there is none.
  const bool readOnly = entry->UnixFileType() == 0 && (entry->Attributes() & 1);
  // A fault in the data or a failed write leaves by exception before this point, so an incomplete
  // file is not committed.
  file.commit(FApplyAttributes && readOnly, FApplyAttributes ? entry->UnixMode() : 0);
}

// Sizes are summed first; then an entry passes the name check, the making of its folders and the
// same-path test before its file is opened. A refused entry is skipped, while a folder that cannot
// be made or a fault in the data ends the whole extraction.
void TArZip::extractBelow(const QString &targetDirectory, bool selectedOnly) {
  ZipCore::FolderTarget target(QFile::encodeName(targetDirectory).toStdString()); // never the file system's root
  const QString root = QFile::decodeName(QByteArray::fromStdString(target.Root()));
  TOverwriteAction action = FOverwriteAction; // carries from entry to entry
  const auto refuse = [this](const TArZipEntriesEntry *e, const QString &reason) {
    if (OnRefuseFile)
      OnRefuseFile(this, e->FileName(), reason);
  };
  qint64 total = 0;
  for (const TArZipEntriesEntry *entry : std::as_const(FZipHeader->items_))
    if (!selectedOnly || entry->Selected())
      total += entry->SizeUncompressed();
  checkExtractedSize(total);
  // A second entry to one path of this extraction is refused, through the refusal event, or
  // without a listener by the error raised when the others are out.
  const auto relativeOf = [this](int k) {
    std::vector<std::string> parts;
    return ZipCore::TargetParts(utf8(FZipHeader->items_.at(k)->FileNameOnce()), parts) == ZipCore::Refusal::None
               ? ZipCore::JoinParts(parts, parts.size())
               : std::string();
  };
  QString sameName;
  std::vector<std::string> parts;
  for (int i = 0; i < FZipHeader->Count(); ++i) {
    TArZipEntriesEntry *entry = FZipHeader->items_.at(i);
    if (selectedOnly && !entry->Selected())
      continue;
    if (const ZipCore::Refusal why = target.Check(utf8(entry->FileNameOnce()), parts); why != ZipCore::Refusal::None) {
      refuse(entry, ZipTexts::Reason(why));
      continue;
    }
    // Every folder on the way must be a real folder or missing: nothing is written through a link.
    const ZipCore::FolderResult made =
        ZipCore::MakeFolders(target.Root(), parts, entry->IsFolder() ? parts.size() : parts.size() - 1);
    // For a file the last part is its own name: a/b/c.txt has three parts and needs two folders. A
    // folder entry has all its parts made.
    if (made.kind == ZipCore::FolderResult::Failed)
      folderFailed(made);
    if (made.kind == ZipCore::FolderResult::Refused) {
      refuse(entry, ZipTexts::Reason(made.reason));
      continue;
    }
    if (entry->IsFolder()) {
      // Modes are kept back until the loop is done: a folder made read-only at once would take no
      // files from later entries.
      if (const int mode = ZipCore::FolderMode(entry->FCentralDirectoryFile.Fields()); FApplyAttributes && mode >= 0)
        target.KeepFolderMode(parts, mode);
      continue;
    }
    const std::string relative = ZipCore::JoinParts(parts, parts.size());
    if (target.WrittenBefore(relative, relativeOf)) {
      if (!OnRefuseFile && sameName.isEmpty())
        sameName = entry->FileName();
      refuse(entry, ZipTexts::Text("LNGZipSamePath"));
      continue;
    }
    // Noted before the file is written, so an entry left out by the overwrite action still claims
    // its path.
    target.NoteWritten(relative, i);
    extractToFile(entry, root + QLatin1Char('/') + QString::fromUtf8(relative), action);
  }
  if (const ZipCore::FolderResult applied = target.ApplyFolderModes(); applied.kind == ZipCore::FolderResult::Failed)
    folderFailed(applied);
  if (!sameName.isEmpty())
    throw EZipError(ZipTexts::Text("LNGZipCannotProcess", {sameName, ZipTexts::Text("LNGZipSamePath")}));
}
