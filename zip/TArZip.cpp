/*
 * Opens a ZIP archive from a file or a stream, turns its directory into entries, and answers for
 * their local headers, names and the archive comment. An archive is closed before the next is
 * opened, and an end that fails part way closes it again. Bytes are reached through source_, a
 * view built on first use over a mapped file or a memory buffer, with the stream itself as the
 * fallback. Local headers are read only when asked for, and what is worked out from their
 * positions is kept until layout_ moves on.
 */
#include "zip/TArZip.h"
#include "platform/Dialogs.h"
#include "zip/TArZipHelpers.h"
#include "zip/ZipTexts.h"
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QtEndian>
#include <algorithm>
#include <cstring>

using namespace ArZipHelpers;

namespace {
// The fields of a ZIP lie at any address; this read needs no alignment.
quint32 u32(const char *p) { return qFromLittleEndian<quint32>(p); }

// Ignores case by folding both sides. "abcb" against "*b" first meets the b at index 1, finds the
// mask used up with "cb" left, goes back to the star and ends on the last b.
bool wildcardMatch(const QChar *s, const QChar *se, const QChar *m, const QChar *me) {
  // Iterative glob with one backtrack point: "*" any run, "?" one character.
  const QChar *star = nullptr, *resume = nullptr;
  while (s != se) {
    if (m != me && (*m == QLatin1Char('?') || m->toCaseFolded() == s->toCaseFolded())) {
      ++s;
      ++m;
    } else if (m != me && *m == QLatin1Char('*')) {
      star = m++;
      resume = s;
    } else if (star) {
      // The last star takes one character more and the rest of the mask is tried again from there.
      m = star + 1;
      s = ++resume;
    } else {
      return false;
    }
  }
  // Stars left at the end may stand for nothing, so "a*" takes "a"; any other mask character left
  // over means the name was too short.
  while (m != me && *m == QLatin1Char('*'))
    ++m;
  return m == me;
}

// The bytes of a memory stream, when the archive stream is one.
const char *bufferData(QIODevice *stream, qint64 &size) {
  // The pointer lasts only until the buffer's array is changed, which may move its bytes.
  if (auto *buffer = qobject_cast<QBuffer *>(stream)) {
    size = buffer->buffer().size();
    return buffer->buffer().constData();
  }
  return nullptr;
}
} // namespace

// A read-only view of the archive: the mapped file or the memory stream's bytes, when either is
// to be had; otherwise reads go through the stream.
struct TArZip::Source {
  QFile *file = nullptr;
  uchar *map = nullptr;
  const char *data = nullptr;
  qint64 size = 0;
  // Unmapping goes through the QFile, so the view has to be dropped while that file object still
  // lives.
  ~Source() {
    if (file && map)
      file->unmap(map);
  }
};

TArZip::TArZip(QObject *owner) : QObject(owner), FZipHeader(new TArZipEntries(this)) {}

TArZip::~TArZip() {
  // The view goes before the stream it was made from. A stream handed in by the caller is not
  // deleted.
  dropMap();
  FZipHeader->clear();
  if (!FExternalStream)
    delete FZipStream;
  delete FZipHeader;
}

void TArZip::DoChange(int changeType) {
  if (OnZipChange)
    OnZipChange(this, changeType);
}

// ---------------------------------------------------------------- opening and closing

void TArZip::Open(const QString &fileName, bool readOnly) {
  Close();
  LoadFromFile(fileName, readOnly);
  // An exception from the load skips this and leaves the former name in place.
  FFileName = fileName;
}

void TArZip::Open(QIODevice *stream) {
  // LoadFromStream only replaces the FZipStream pointer, so a file opened for the former archive
  // has to be released first.
  Close();
  LoadFromStream(stream);
}

// Puts back the state of no archive and reports zcClosed even if none was open. FFileName and the
// settings stay, which lets setActive(true) open the same file again.
void TArZip::Close() {
  dropMap();
  FZipHeader->clear();
  if (!FExternalStream)
    delete FZipStream;
  FZipStream = nullptr;
  FExternalStream = false;
  FIsZipFile = false;
  FHasBadEntries = recovered_ = false;
  badEntriesKnown_ = true;
  FReadOnly = false;
  FIsDirty = true;
  directoryPending_ = rebuildPending_ = false;
  FEndOfCentralDir = {};
  FEndOfCentralDirPos = FZipCommentPos = dataEnd_ = 0;
  commentBytes_.clear();
  DoChange(zcClosed);
}

void TArZip::LoadFromFile(const QString &fileName, bool readOnly) {
  const QFileInfo info(fileName);
  // Tested before opening, because a QFile opened for ReadWrite would create a missing file.
  if (!info.exists())
    throw EZipError(ZipTexts::Text("LNGZipFileNotFound", {fileName}));
  // A file with no write permission for owner, group or others is opened for reading only,
  // whatever the caller asked.
  const bool ro = readOnly || (info.permissions() & (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther)) == 0;
  auto *file = new QFile(fileName);
  if (info.isDir() || !file->open(ro ? QIODevice::ReadOnly : QIODevice::ReadWrite)) {
    // The reason is copied out before the QFile that holds it is deleted.
    const QString why = info.isDir() ? ZipTexts::Text("LNGZipIsAFolder") : file->errorString();
    delete file;
    MessageDlg(ZipTexts::Text("LNGZipCannotOpen", {QDir::toNativeSeparators(fileName), why}), TMsgDlgType::mtError,
               mbOK);
    return;
  }
  FReadOnly = ro;
  // Set before the call below, which takes a stream other than FZipStream to be the caller's and
  // would then never delete this file.
  FZipStream = file;
  FExternalStream = false;
  LoadFromStream(file);
}

void TArZip::LoadFromStream(QIODevice *stream) {
  if (stream != FZipStream) {
    FZipStream = stream;
    FExternalStream = true;
  }
  try {
    FIsZipFile = FZipHeader->ParseZip(stream);
  } catch (...) {
    // Releases the stream and resets the state before the error goes on to the caller.
    Close();
    throw;
  }
  // A stream that is no ZIP is let go: an own file is deleted, a caller's stream is only
  // forgotten.
  if (!FIsZipFile)
    Close();
  FIsDirty = true;
  DoChange(zcOpened);
}

// Needs a file name, so an archive opened from a stream alone cannot be reactivated. Opening asks
// for write access, but a file without write permission still ends up read-only.
void TArZip::setActive(bool value) {
  if (FFileName.isEmpty())
    return;
  if (value)
    Open(FFileName, false);
  else
    Close();
}

void TArZip::setCompressionType(TZipCompressionType value) {
  FZipCompressionType = value == ctUnknown ? ctNormal : value;
}

// ---------------------------------------------------------------- access to the archive's bytes

qint64 TArZip::archiveSize() const {
  if (!FZipStream)
    return 0;
  // An empty request, made only to have source_ built.
  mapped(0, 0);
  return source_->data ? source_->size : FZipStream->size();
}

// Builds the view on the first call and keeps it until dropMap, even when it holds no data, so a
// failed mapping is not tried again for each read.
const char *TArZip::mapped(qint64 pos, qint64 size) const {
  if (!FZipStream)
    return nullptr;
  if (!source_) {
    source_ = std::make_unique<Source>();
    if (auto *file = qobject_cast<QFile *>(FZipStream)) {
      // An empty file cannot be mapped and is left to the stream.
      const qint64 n = file->size();
      if (n > 0) {
        source_->map = file->map(0, n);
        if (source_->map) {
          // Only the pages read come in: opening reads the end record and the central
          // directory, and each entry's bytes are read when it is used.
          source_->file = file;
          source_->data = reinterpret_cast<const char *>(source_->map);
          source_->size = n;
        }
      }
    } else if (const char *data = bufferData(FZipStream, source_->size)) {
      // The call in the condition has already put the length into source_->size.
      source_->data = data;
    }
  }
  // Subtracting after pos is known to lie inside avoids the overflow that pos + size could cause.
  // With 100 bytes, pos 90 and size 20, 20 > 10 gives null.
  if (!source_->data || pos < 0 || size < 0 || pos > source_->size || size > source_->size - pos)
    return nullptr;
  return source_->data + pos;
}

// Const because the view is only a cache; the next call of mapped builds one from the stream as it
// is then.
void TArZip::dropMap() const { source_.reset(); }

bool TArZip::readAt(qint64 pos, char *buffer, qint64 size) const {
  if (const char *p = mapped(pos, size)) {
    std::memcpy(buffer, p, size_t(size));
    return true;
  }
  if (!FZipStream || source_->data || pos < 0 || size < 0) // a mapped archive ends where the mapping does
    return false;
  // Reached only without a view; this way moves the stream's position, and a short read counts as
  // a failure.
  const qint64 total = FZipStream->size();
  if (pos > total || size > total - pos)
    return false;
  return FZipStream->seek(pos) && FZipStream->read(buffer, size) == size;
}

bool TArZip::readPast(qint64 pos, char *buffer, qint64 size) const {
  mapped(0, 0);
  // Only a mapped file is read past its mapping; a memory buffer, a plain stream or a range out of
  // bounds goes to readAt, which makes its own checks.
  if (!source_->file || pos < 0 || size < 0 || pos > source_->size || size > source_->size - pos)
    return readAt(pos, buffer, size);
  return ZipCore::ReadAt(source_->file->handle(), pos, buffer, size);
}

// ---------------------------------------------------------------- parsing

bool TArZip::parseZip(QIODevice *stream) {
  if (stream != FZipStream) {
    dropMap();
    FZipStream = stream;
  }
  // Dropped for the same stream too, whose bytes or length may have changed since the view was
  // made.
  dropMap();
  FZipHeader->FIsZipFile = false;
  FZipHeader->clear();
  FHasBadEntries = recovered_ = false;
  badEntriesKnown_ = true;
  commentBytes_.clear();
  FEndOfCentralDir = {};
  ZipCore::ZipIndex index;
  const ZipCore::ZipIndex::Status status = index.Read(Bytes(*this));
  const ZipCore::EndRecord &end = index.End();
  // With a zero signature the end record stays as reset above and the comment stays empty.
  if (end.Signature != 0) {
    FEndOfCentralDir.EndOfCentralDirSignature = end.Signature;
    FEndOfCentralDir.NumberOfThisDisk = end.Disk;
    FEndOfCentralDir.NumberOfTheDiskWithTheStart = end.DiskWithStart;
    FEndOfCentralDir.TotalNumberOfEntriesOnThisDisk = end.EntriesOnDisk;
    FEndOfCentralDir.TotalNumberOfEntries = end.Entries;
    FEndOfCentralDir.SizeOfTheCentralDirectory = end.DirectorySize;
    FEndOfCentralDir.OffsetOfStartOfCentralDirectory = end.DirectoryOffset;
    FEndOfCentralDir.ZipfileCommentLength = end.CommentLength;
    FEndOfCentralDirPos = index.EndPosition();
    FZipCommentPos = index.CommentPosition();
    dataEnd_ = index.DataEnd();
    commentBytes_ = QByteArray::fromStdString(index.ArchiveComment());
  }
  FZipHeader->FLocalHeaderNumFiles = index.LocalHeadersFound();
  // Thrown while the entry list is still cleared and its FIsZipFile false, so no half-read list
  // remains.
  if (status == ZipCore::ZipIndex::Status::Zip64)
    throw EZipError(ZipTexts::Text("LNGZipZip64"));
  if (status == ZipCore::ZipIndex::Status::Read) {
    takeEntries(index);
    FZipHeader->FIsZipFile = true;
    recovered_ = index.Recovered(); // what the scan lists may not be all the archive held
  }
  layoutChanged(); // the local headers are read when asked for
  FZipHeader->invalidateIndex();
  FIsDirty = true;
  return FZipHeader->FIsZipFile;
}

const char *TArZip::Bytes::InMemory(int64_t pos, int64_t size) const {
  // The empty request builds source_. A mapped file gives null here, which leaves Read as the way
  // to its bytes; a memory buffer is handed out in place.
  zip_.mapped(0, 0);
  return zip_.source_ && !zip_.source_->file ? zip_.mapped(pos, size) : nullptr;
}

// An entry a record of the table, with its name, extra field and comment copied out; an entry
// the scan of the local headers found knows its local header already.
void TArZip::takeEntries(const ZipCore::ZipIndex &index) {
  // The index is a local of parseZip, while the entries live on, so they need bytes of their own.
  const auto bytes = [](std::string_view v) {
    return v.empty() ? QByteArray() : QByteArray(v.data(), qsizetype(v.size()));
  };
  const int total = index.Count();
  for (int i = 0; i < total; ++i) {
    TCentralDirectoryFile c;
    c.SetFields(index.Record(i));
    c.FileName = bytes(index.Name(i));
    c.ExtraField = bytes(index.Extra(i));
    c.FileComment = bytes(index.Comment(i));
    auto entry = std::make_unique<TArZipEntriesEntry>(FZipHeader, c);
    if (index.Recovered()) {
      TLocalFile &local = entry->StoredLocalFile();
      local.LocalFileHeaderSignature = kLocalFileHeaderSignature;
      local.VersionNeededToExtract = c.VersionNeededToExtract;
      local.GeneralPurposeBitFlag = c.GeneralPurposeBitFlag;
      local.CompressionMethod = c.CompressionMethod;
      local.LastModFileTimeDate = c.LastModFileTimeDate;
      local.Crc32 = c.Crc32;
      local.CompressedSize = c.CompressedSize;
      local.UncompressedSize = c.UncompressedSize;
      local.FilenameLength = c.FilenameLength;
      local.ExtraFieldLength = c.ExtraFieldLength;
      // QByteArray shares its data when copied, so the name and extra field take no second block
      // of memory.
      local.FileName = entry->FCentralDirectoryFile.FileName;
      local.ExtraField = entry->FCentralDirectoryFile.ExtraField;
      entry->FLocalFileRead = true;
    }
    FZipHeader->append(std::move(entry));
    // Runs from 0 to total - 1, once the entry is in the list; recovered entries are not reported.
    if (OnZipOpen && !index.Recovered())
      OnZipOpen(this, i, total);
  }
}

// A recovered archive answers without reading anything; otherwise the result is kept until
// layoutChanged.
bool TArZip::HasBadEntries() const {
  if (recovered_)
    return true;
  if (!badEntriesKnown_)
    LoadLocalHeaders();
  return FHasBadEntries;
}

void TArZip::LoadLocalHeaders() const {
  bool bad = false;
  // The || stops at the first bad entry, so the headers after it are not read here.
  for (const TArZipEntriesEntry *entry : std::as_const(FZipHeader->items_))
    bad = bad || entry->LocalFile().LocalFileHeaderSignature != kLocalFileHeaderSignature || entry->Overlaps();
  FHasBadEntries = bad;
  badEntriesKnown_ = true;
}

void TArZip::layoutChanged() {
  ++layout_;
  badEntriesKnown_ = false;
}

// An entry that shares its bytes is refused when read: the entries that remain then hold bytes of
// their own, each read once.
bool TArZip::overlaps(const TArZipEntriesEntry *entry) const {
  const TLocalFile &l = entry->LocalFile();
  if (l.LocalFileHeaderSignature != kLocalFileHeaderSignature)
    return false; // no local header: refused on reading anyway
  // The table is built once for each layout, since checking every entry would otherwise sort the
  // list each time. startsLayout_ begins at 0 and layout_ at 1, so the first call builds it.
  if (startsLayout_ != layout_) {
    starts_.clear();
    starts_.reserve(size_t(FZipHeader->Count()));
    // Holds plain pointers to entries: removing one calls for layoutChanged before the next check.
    for (const TArZipEntriesEntry *e : std::as_const(FZipHeader->items_))
      starts_.emplace_back(e->LocalOffset(), e);
    std::sort(starts_.begin(), starts_.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    startsLayout_ = layout_;
  }
  const qint64 start = entry->LocalOffset();
  // The first byte after the entry's data, without a data descriptor. At offset 100, with the
  // format's 30 fixed bytes, a name of 8, no extra field and 50 compressed bytes, it is 188.
  const qint64 end = start + TLocalFile::kSize + l.FilenameLength + l.ExtraFieldLength + entry->SizeCompressed();
  const qint64 dirStart = FEndOfCentralDir.OffsetOfStartOfCentralDirectory;
  const qint64 dirEnd = dirStart + FEndOfCentralDir.SizeOfTheCentralDirectory;
  // The range is held against the central directory as well as the other entries; the last
  // argument tells which of those have a local header of their own.
  return ZipCore::OverlapsOthers(start, end, dirStart, dirEnd, starts_, entry, [](const TArZipEntriesEntry *e) {
    return e->LocalFile().LocalFileHeaderSignature == kLocalFileHeaderSignature;
  });
}

bool TArZip::readLocalAt(qint64 offset, TLocalFile &local, const QByteArray &likelyName) const {
  // Read past a mapping, as the entry's data is: a header read for each entry would otherwise
  // bring in a page of the archive each.
  ZipCore::LocalHeader h;
  // Receives the name with the extra field right behind it, which is why the extra field is taken
  // from rest.data() + n.
  std::string rest;
  if (!ZipCore::ReadLocalHeader(Bytes(*this), offset, h, &rest))
    return false;
  local.LocalFileHeaderSignature = h.Signature;
  local.VersionNeededToExtract = h.VersionNeeded;
  local.GeneralPurposeBitFlag = h.Flag;
  local.CompressionMethod = h.Method;
  local.LastModFileTimeDate = h.TimeDate;
  local.Crc32 = h.Crc;
  local.CompressedSize = h.Compressed;
  local.UncompressedSize = h.Uncompressed;
  local.FilenameLength = h.NameLength;
  local.ExtraFieldLength = h.ExtraLength;
  const qint64 n = h.NameLength, m = h.ExtraLength;
  // The local name is nearly always the directory's: then both share one copy.
  if (likelyName.size() == n && std::memcmp(likelyName.constData(), rest.data(), size_t(n)) == 0)
    local.FileName = likelyName;
  else
    local.FileName = QByteArray(rest.data(), n);
  local.ExtraField = m > 0 ? QByteArray(rest.data() + n, m) : QByteArray();
  return true;
}

bool TArZip::ReadLocalHeader(const TArZipEntriesEntry *entry, TLocalFile &local) const {
  // Cleared first, so that after a failure the signature is zero and the entry counts as having no
  // local header.
  local = {};
  TLocalFile read;
  if (!readLocalAt(entry->FCentralDirectoryFile.RelativeOffsetOfLocalHeader, read,
                   entry->FCentralDirectoryFile.FileName))
    return false;
  // Bit 3 says that the checksum and sizes follow the data in a descriptor; the local fields are
  // then usually zero, so the directory's values are used.
  if (read.GeneralPurposeBitFlag & 8) {
    read.Crc32 = entry->FCentralDirectoryFile.Crc32;
    read.CompressedSize = entry->FCentralDirectoryFile.CompressedSize;
    read.UncompressedSize = entry->FCentralDirectoryFile.UncompressedSize;
  }
  local = read;
  return true;
}

int TArZip::descriptorSize(const TArZipEntriesEntry *entry) const {
  if (!(entry->FCentralDirectoryFile.GeneralPurposeBitFlag & 8))
    return 0;
  // A negative value means not yet looked up; the entry keeps the answer.
  if (entry->FDescriptorSize >= 0)
    return entry->FDescriptorSize;
  const TLocalFile &l = entry->LocalFile();
  const qint64 end = qint64(entry->LocalOffset()) + TLocalFile::kSize + l.FilenameLength + l.ExtraFieldLength +
                     entry->SizeCompressed();
  char sig[4];
  int size = 0;
  // A descriptor is three 4-byte fields, 12 bytes, or 16 with the optional signature. In an
  // archive of 1000 bytes, an entry ending at 988 can have only the 12-byte form, and one ending
  // at 990 gets 0.
  if (readAt(end, sig, 4) && u32(sig) == kDataDescriptorSignature && end + 16 <= archiveSize())
    size = 16;
  else if (end + 12 <= archiveSize())
    size = 12;
  entry->FDescriptorSize = size;
  return size;
}

// ---------------------------------------------------------------- names

QByteArray TArZip::ToZipName(const QString &path) { return ToZipNameText(path).toUtf8(); }

// "C:\a\b.txt" becomes "a/b.txt". For "\\srv\share\a.txt" the "//" goes first, then the loop drops
// "srv/" and "share/", leaving "a.txt".
QString TArZip::ToZipNameText(const QString &path) {
  QString s = path;
  s.replace(QLatin1Char('\\'), QLatin1Char('/'));
  int i = s.indexOf(QLatin1String(":/"));
  if (i >= 0)
    s.remove(0, i + 2);
  i = s.indexOf(QLatin1String("//"));
  if (i >= 0) {
    s.remove(0, i + 2);
    for (int k = 0; k < 2; ++k) {
      const int j = s.indexOf(QLatin1Char('/'));
      if (j >= 0)
        s.remove(0, j + 1);
    }
  }
  // An absolute path here has no drive: its leading "/" goes the way of the drive.
  int lead = 0;
  // "/home/a" becomes "home/a"; a path of slashes alone becomes empty.
  while (lead < s.size() && s.at(lead) == QLatin1Char('/'))
    ++lead;
  s.remove(0, lead);
  return s;
}

QString TArZip::ToLocalZipName(const QString &path) {
  QString s = ToZipNameText(path);
  s.replace(QLatin1Char('/'), QLatin1Char('\\'));
  return s;
}

namespace {
QString localEntryForm(const QString &entryName) {
  QString s = entryName;
  // Pairs go before single slashes, or "a//b" would end up with two backslashes. "C:/a//b" becomes
  // "a\b".
  s.replace(QLatin1String("//"), QLatin1String("\\"));
  s.replace(QLatin1Char('/'), QLatin1Char('\\'));
  const int i = s.indexOf(QLatin1String(":\\"));
  if (i >= 0)
    s.remove(0, i + 2);
  return s;
}
// Gives -1 when there is no delimiter; the callers add 1, so the whole text is then the name and
// the folder part is empty.
int lastDelimiter(const QString &s) {
  return std::max(s.lastIndexOf(QLatin1Char('\\')), s.lastIndexOf(QLatin1Char(':')));
}
} // namespace

// "dir/a.txt" gives "a.txt", and a folder entry such as "dir/" gives an empty name.
QString TArZip::GetFileName(const QString &entryName) {
  const QString s = localEntryForm(entryName);
  return s.mid(lastDelimiter(s) + 1);
}

// Keeps the closing backslash, so this part and GetFileName's together make the whole local form,
// as FileNames relies on.
QString TArZip::GetFilePath(const QString &entryName) {
  const QString s = localEntryForm(entryName);
  return s.left(lastDelimiter(s) + 1);
}

// With root "SRC", "src/a.txt" becomes "a.txt"; an empty root or a path that does not begin with
// it comes back unchanged.
QString TArZip::RemoveRootFolder(const QString &path, const QString &rootFolder) {
  if (rootFolder.isEmpty() || !path.startsWith(rootFolder, Qt::CaseInsensitive))
    return path;
  QString s = path.mid(rootFolder.size());
  if (s.startsWith(QLatin1Char('\\')) || s.startsWith(QLatin1Char('/')))
    s.remove(0, 1);
  return s;
}

bool TArZip::MatchesMask(const QString &name, const QString &mask) {
  // "*.*" is answered here because the matcher would demand a dot and turn down a name such as
  // "README".
  if (mask == QLatin1String("*.*") || mask == QLatin1String("*"))
    return true;
  return wildcardMatch(name.constData(), name.constData() + name.size(), mask.constData(),
                       mask.constData() + mask.size());
}

QString TArZip::GetTempFileName() {
  QTemporaryFile file(QDir::tempPath() + QStringLiteral("/XXXXXX"));
  // The file has to outlive this object, so deleting it falls to the caller.
  file.setAutoRemove(false);
  if (!file.open())
    return QDir::currentPath();
  return file.fileName();
}

// The list is rebuilt only after a change; the reference returned is to the member itself, so its
// contents change with a later rebuild.
const StringList &TArZip::FileNames() const {
  if (FIsDirty) {
    FFileNames.Clear();
    for (const TArZipEntriesEntry *e : std::as_const(FZipHeader->items_))
      FFileNames.Add(GetFilePath(e->FileName()) + GetFileName(e->FileName()));
    FIsDirty = false;
  }
  return FFileNames;
}

StringList TArZip::Comment() const {
  StringList lines;
  if (FZipStream && !commentBytes_.isEmpty()) {
    // Bytes that are not valid UTF-8 are read as Latin-1, which has a character for each byte: a
    // lone 0xE9 becomes "é".
    lines.setText(QByteArrayView(commentBytes_).isValidUtf8() ? QString::fromUtf8(commentBytes_)
                                                              : QString::fromLatin1(commentBytes_));
  }
  return lines;
}

void TArZip::setComment(const StringList &lines) {
  if (lines.Text() == Comment().Text() || !FZipStream)
    return;
  checkWritable();
  // The end record holds the comment's length in 16 bits, so at most 65535 bytes are kept.
  commentBytes_ = lines.Text().toUtf8().left(0xFFFF);
  // Entries have changed but their directory is not yet written, so the end record's old position
  // cannot be used; the directory is written now instead.
  if (directoryPending_) {
    writeDirectory();
    return;
  }
  // Set before Encode, which has to carry the new length. The record is overwritten in place, and
  // entries and directory stay where they are.
  FEndOfCentralDir.ZipfileCommentLength = quint16(commentBytes_.size());
  writeAt(FEndOfCentralDirPos, FEndOfCentralDir.Encode() + commentBytes_);
  FZipCommentPos = FEndOfCentralDirPos + TEndOfCentralDir::kSize;
  // Cuts off what a longer former comment leaves: going from 50 bytes to 20 would otherwise keep
  // 30 old bytes at the end.
  truncateAt(FZipCommentPos + commentBytes_.size());
}
