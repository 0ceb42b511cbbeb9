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
#include <cerrno>
#include <cstring>
#include <unistd.h>

using namespace ArZipHelpers;

namespace {
quint32 u32(const char *p) { return qFromLittleEndian<quint32>(p); }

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
      m = star + 1;
      s = ++resume;
    } else {
      return false;
    }
  }
  while (m != me && *m == QLatin1Char('*'))
    ++m;
  return m == me;
}

// The bytes of a memory stream, when the archive stream is one.
const char *bufferData(QIODevice *stream, qint64 &size) {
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
  ~Source() {
    if (file && map)
      file->unmap(map);
  }
};

TArZip::TArZip(QObject *owner) : QObject(owner), FZipHeader(new TArZipEntries(this)) {}

TArZip::~TArZip() {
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
  FFileName = fileName;
}

void TArZip::Open(QIODevice *stream) {
  Close();
  LoadFromStream(stream);
}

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
  if (!info.exists())
    throw EZipError(ZipTexts::Text("LNGZipFileNotFound", {fileName}));
  const bool ro = readOnly || (info.permissions() & (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther)) == 0;
  auto *file = new QFile(fileName);
  if (info.isDir() || !file->open(ro ? QIODevice::ReadOnly : QIODevice::ReadWrite)) {
    const QString why = info.isDir() ? ZipTexts::Text("LNGZipIsAFolder") : file->errorString();
    delete file;
    MessageDlg(ZipTexts::Text("LNGZipCannotOpen", {QDir::toNativeSeparators(fileName), why}), TMsgDlgType::mtError,
               mbOK);
    return;
  }
  FReadOnly = ro;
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
    Close();
    throw;
  }
  if (!FIsZipFile)
    Close();
  FIsDirty = true;
  DoChange(zcOpened);
}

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
  mapped(0, 0);
  return source_->data ? source_->size : FZipStream->size();
}

const char *TArZip::mapped(qint64 pos, qint64 size) const {
  if (!FZipStream)
    return nullptr;
  if (!source_) {
    source_ = std::make_unique<Source>();
    if (auto *file = qobject_cast<QFile *>(FZipStream)) {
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
      source_->data = data;
    }
  }
  if (!source_->data || pos < 0 || size < 0 || pos > source_->size || size > source_->size - pos)
    return nullptr;
  return source_->data + pos;
}

void TArZip::dropMap() const { source_.reset(); }

bool TArZip::readAt(qint64 pos, char *buffer, qint64 size) const {
  if (const char *p = mapped(pos, size)) {
    std::memcpy(buffer, p, size_t(size));
    return true;
  }
  if (!FZipStream || source_->data || pos < 0 || size < 0) // a mapped archive ends where the mapping does
    return false;
  const qint64 total = FZipStream->size();
  if (pos > total || size > total - pos)
    return false;
  return FZipStream->seek(pos) && FZipStream->read(buffer, size) == size;
}

bool TArZip::readPast(qint64 pos, char *buffer, qint64 size) const {
  mapped(0, 0);
  if (!source_->file || pos < 0 || size < 0 || pos > source_->size || size > source_->size - pos)
    return readAt(pos, buffer, size);
  const int fd = source_->file->handle();
  for (qint64 done = 0; done < size;) {
    const ssize_t n = ::pread(fd, buffer + done, size_t(size - done), off_t(pos + done));
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return false;
    done += n;
  }
  return true;
}

// ---------------------------------------------------------------- parsing

bool TArZip::parseZip(QIODevice *stream) {
  if (stream != FZipStream) {
    dropMap();
    FZipStream = stream;
  }
  dropMap();
  FZipHeader->FIsZipFile = false;
  FZipHeader->clear();
  FHasBadEntries = recovered_ = false;
  badEntriesKnown_ = true;
  commentBytes_.clear();
  FEndOfCentralDir = {};
  if (FindEndOfCentralDirectory()) {
    if (ParseCentralHeaders()) {
      FZipHeader->FIsZipFile = true;
      badEntriesKnown_ = false; // the local headers are read when asked for
    }
  } else if (ParseLocalHeaders()) {
    FZipHeader->FIsZipFile = FZipHeader->Count() > 0;
    recovered_ = true; // what the scan lists may not be all the archive held
  }
  layoutChanged();
  FZipHeader->invalidateIndex();
  FIsDirty = true;
  return FZipHeader->FIsZipFile;
}

// The end record stands in the last 22 bytes, or further up by its comment, which is at most
// 65,535 bytes long. Every record in that reach is looked at: the one taken is the last whose
// comment fits into the archive and whose directory stands before it, unless it lies inside the
// comment of another such record (an archive kept in the comment of an archive). Without such a
// record the last signature is taken.
bool TArZip::FindEndOfCentralDirectory() {
  const qint64 size = archiveSize();
  if (size < TEndOfCentralDir::kSize)
    return false;
  const qint64 tailStart = std::max<qint64>(0, size - (TEndOfCentralDir::kSize + 0xFFFF));
  QByteArray copy;
  const char *tail = mapped(tailStart, size - tailStart);
  if (!tail) {
    copy.resize(size - tailStart);
    if (!readAt(tailStart, copy.data(), copy.size()))
      return false;
    tail = copy.constData();
  }
  const auto at = [&](qint64 p) { return tail + (p - tailStart); };
  const auto sound = [&](qint64 p, const TEndOfCentralDir &r) {
    if (p + TEndOfCentralDir::kSize + r.ZipfileCommentLength > size)
      return false;
    const qint64 dirStart = r.OffsetOfStartOfCentralDirectory, dirEnd = dirStart + r.SizeOfTheCentralDirectory;
    if (dirEnd > p)
      return false;
    if (r.TotalNumberOfEntriesOnThisDisk == 0)
      return true;
    char sig[4];
    return readAt(dirStart, sig, 4) && u32(sig) == kCentralFileHeaderSignature;
  };
  qint64 chosen = -1, last = -1;
  qint64 coveredUntil = 0; // the end of the comments of the sound records met so far
  for (qint64 p = tailStart; p + TEndOfCentralDir::kSize <= size; ++p) {
    const char *b = at(p);
    if (b[0] != 'P' || b[1] != 'K' || b[2] != 5 || b[3] != 6)
      continue;
    last = p;
    TEndOfCentralDir r;
    r.Decode(b);
    if (!sound(p, r))
      continue;
    if (p >= coveredUntil)
      chosen = p;
    coveredUntil = std::max(coveredUntil, p + TEndOfCentralDir::kSize + r.ZipfileCommentLength);
  }
  if (chosen < 0)
    chosen = last;
  if (chosen < 0)
    return false;
  const char *b = at(chosen);
  FEndOfCentralDirPos = chosen;
  FEndOfCentralDir.Decode(b);
  FZipCommentPos = chosen + TEndOfCentralDir::kSize;
  const qint64 commentLength = std::min<qint64>(FEndOfCentralDir.ZipfileCommentLength, size - FZipCommentPos);
  commentBytes_ = QByteArray(b + TEndOfCentralDir::kSize, commentLength);
  dataEnd_ = FEndOfCentralDir.OffsetOfStartOfCentralDirectory;
  // A ZIP64 archive keeps its real numbers elsewhere, and this record then holds their saturated
  // stand-ins; reading those would misread it. A ZIP64 record beside exact numbers here (as a
  // zip of its standard input writes) repeats them and is passed.
  if (FEndOfCentralDir.OffsetOfStartOfCentralDirectory == 0xFFFFFFFFu ||
      FEndOfCentralDir.SizeOfTheCentralDirectory == 0xFFFFFFFFu ||
      FEndOfCentralDir.TotalNumberOfEntriesOnThisDisk == 0xFFFFu || FEndOfCentralDir.TotalNumberOfEntries == 0xFFFFu)
    throw EZipError(ZipTexts::Text("LNGZipZip64"));
  return true;
}

bool TArZip::ParseCentralHeaders() {
  const int total = FEndOfCentralDir.TotalNumberOfEntriesOnThisDisk;
  const qint64 start = FEndOfCentralDir.OffsetOfStartOfCentralDirectory;
  const qint64 size = archiveSize();
  if (start > size)
    return false;
  // The records are parsed from the archive's bytes behind the directory's start, which never
  // reach past the real end of the archive.
  QByteArray copy;
  const char *base = mapped(start, size - start);
  if (!base) {
    copy.resize(size - start);
    if (!readAt(start, copy.data(), copy.size()))
      return false;
    base = copy.constData();
  }
  const qint64 length = size - start;
  qint64 pos = 0;
  const auto part = [&](qint64 at, qint64 n) { return n > 0 ? QByteArray(base + at, n) : QByteArray(); };
  for (int i = 0; i < total; ++i) {
    if (length - pos < TCentralDirectoryFile::kSize)
      return false;
    TCentralDirectoryFile record;
    record.Decode(base + pos);
    if (record.CentralFileHeaderSignature != kCentralFileHeaderSignature)
      return false;
    const qint64 variable = qint64(record.FilenameLength) + record.ExtraFieldLength + record.FileCommentLength;
    if (length - pos - TCentralDirectoryFile::kSize < variable)
      return false;
    const qint64 names = pos + TCentralDirectoryFile::kSize;
    record.FileName = part(names, record.FilenameLength);
    record.ExtraField = part(names + record.FilenameLength, record.ExtraFieldLength);
    record.FileComment = part(names + record.FilenameLength + record.ExtraFieldLength, record.FileCommentLength);
    if (record.CompressedSize == 0xFFFFFFFFu || record.UncompressedSize == 0xFFFFFFFFu ||
        record.RelativeOffsetOfLocalHeader == 0xFFFFFFFFu)
      throw EZipError(ZipTexts::Text("LNGZipZip64"));
    FZipHeader->append(std::make_unique<TArZipEntriesEntry>(FZipHeader, record));
    if (OnZipOpen)
      OnZipOpen(this, i, total);
    pos = names + variable;
  }
  return FZipHeader->Count() == total;
}

bool TArZip::HasBadEntries() const {
  if (recovered_)
    return true;
  if (!badEntriesKnown_)
    LoadLocalHeaders();
  return FHasBadEntries;
}

void TArZip::LoadLocalHeaders() const {
  bool bad = false;
  for (const TArZipEntriesEntry *entry : std::as_const(FZipHeader->items_))
    bad = bad || entry->LocalFile().LocalFileHeaderSignature != kLocalFileHeaderSignature || entry->Overlaps();
  FHasBadEntries = bad;
  badEntriesKnown_ = true;
}

void TArZip::layoutChanged() {
  ++layout_;
  badEntriesKnown_ = false;
}

// Entries of a sound archive lie one after the other before the central directory. One whose
// bytes reach into the next entry's local header or into the directory, or that shares its local
// header with another, would let a small archive unpack to any size: it is refused when read.
// The entries that remain then hold bytes of their own, each read once.
bool TArZip::overlaps(const TArZipEntriesEntry *entry) const {
  const TLocalFile &l = entry->LocalFile();
  if (l.LocalFileHeaderSignature != kLocalFileHeaderSignature)
    return false; // no local header: refused on reading anyway
  if (startsLayout_ != layout_) {
    starts_.clear();
    starts_.reserve(size_t(FZipHeader->Count()));
    for (const TArZipEntriesEntry *e : std::as_const(FZipHeader->items_))
      starts_.emplace_back(e->LocalOffset(), e);
    std::sort(starts_.begin(), starts_.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    startsLayout_ = layout_;
  }
  const qint64 start = entry->LocalOffset();
  const qint64 end = start + TLocalFile::kSize + l.FilenameLength + l.ExtraFieldLength + entry->SizeCompressed();
  const qint64 dirStart = FEndOfCentralDir.OffsetOfStartOfCentralDirectory;
  const qint64 dirEnd = dirStart + FEndOfCentralDir.SizeOfTheCentralDirectory;
  if (start < dirEnd && dirStart < end)
    return true;
  const auto byOffset = [](const auto &s, quint32 offset) { return s.first < offset; };
  auto it = std::lower_bound(starts_.begin(), starts_.end(), quint32(start), byOffset);
  for (; it != starts_.end() && it->first == start; ++it)
    if (it->second != entry)
      return true;
  // The next local header that is one: an offset without a header holds no entry's bytes.
  for (; it != starts_.end(); ++it)
    if (it->second->LocalFile().LocalFileHeaderSignature == kLocalFileHeaderSignature)
      return end > qint64(it->first);
  return false;
}

bool TArZip::readLocalAt(qint64 offset, TLocalFile &local, const QByteArray &likelyName) const {
  // Read past a mapping, as the entry's data is: a header read for each entry would otherwise
  // bring in a page of the archive each. One read takes the header with a name and extra field
  // of usual lengths.
  char head[TLocalFile::kSize + 480];
  const qint64 reach = std::min<qint64>(qint64(sizeof head), archiveSize() - offset);
  if (reach < TLocalFile::kSize || !readPast(offset, head, reach) || u32(head) != kLocalFileHeaderSignature)
    return false;
  local.Decode(head);
  const qint64 n = local.FilenameLength, m = local.ExtraFieldLength;
  QByteArray copy;
  const char *rest = head + TLocalFile::kSize;
  if (TLocalFile::kSize + n + m > reach) {
    copy.resize(n + m);
    if (!readPast(offset + TLocalFile::kSize, copy.data(), copy.size()))
      return false;
    rest = copy.constData();
  }
  // The local name is nearly always the directory's: then both share one copy.
  if (likelyName.size() == n && std::memcmp(likelyName.constData(), rest, size_t(n)) == 0)
    local.FileName = likelyName;
  else
    local.FileName = QByteArray(rest, n);
  local.ExtraField = m > 0 ? QByteArray(rest + n, m) : QByteArray();
  return true;
}

bool TArZip::ReadLocalHeader(const TArZipEntriesEntry *entry, TLocalFile &local) const {
  local = {};
  TLocalFile read;
  if (!readLocalAt(entry->FCentralDirectoryFile.RelativeOffsetOfLocalHeader, read,
                   entry->FCentralDirectoryFile.FileName))
    return false;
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
  if (entry->FDescriptorSize >= 0)
    return entry->FDescriptorSize;
  const TLocalFile &l = entry->LocalFile();
  const qint64 end = qint64(entry->LocalOffset()) + TLocalFile::kSize + l.FilenameLength + l.ExtraFieldLength +
                     entry->SizeCompressed();
  char sig[4];
  int size = 0;
  if (readAt(end, sig, 4) && u32(sig) == kDataDescriptorSignature && end + 16 <= archiveSize())
    size = 16;
  else if (end + 12 <= archiveSize())
    size = 12;
  entry->FDescriptorSize = size;
  return size;
}

bool TArZip::findDescriptor(qint64 dataStart, quint32 &crc, quint32 &compressed, quint32 &uncompressed) const {
  // The descriptor's signature, followed by a compressed size that matches the distance.
  const qint64 size = archiveSize();
  QByteArray block;
  for (qint64 from = dataStart; from + 16 <= size;) {
    const qint64 n = std::min<qint64>(kChunk + 16, size - from);
    block.resize(n);
    if (!readAt(from, block.data(), n))
      return false;
    const char *b = block.constData();
    for (qint64 i = 0; i + 16 <= n; ++i) {
      if (b[i] != 'P' || u32(b + i) != kDataDescriptorSignature)
        continue;
      const qint64 distance = from + i - dataStart;
      if (u32(b + i + 8) == quint64(distance)) {
        crc = u32(b + i + 4);
        compressed = u32(b + i + 8);
        uncompressed = u32(b + i + 12);
        return true;
      }
    }
    from += n - 15;
  }
  return false;
}

bool TArZip::ParseLocalHeaders() {
  FZipHeader->FLocalHeaderNumFiles = 0;
  FZipHeader->clear();
  qint64 pos = 0;
  qint64 directorySize = 0;
  bool found = false;
  const qint64 size = archiveSize();
  for (;;) {
    char fixed[4];
    if (!readAt(pos, fixed, 4) || u32(fixed) != kLocalFileHeaderSignature) {
      FEndOfCentralDir = {};
      FEndOfCentralDir.EndOfCentralDirSignature = kEndOfCentralDirSignature;
      FEndOfCentralDir.TotalNumberOfEntriesOnThisDisk = FEndOfCentralDir.TotalNumberOfEntries =
          quint16(FZipHeader->Count());
      FEndOfCentralDir.SizeOfTheCentralDirectory = quint32(directorySize);
      FEndOfCentralDir.OffsetOfStartOfCentralDirectory = quint32(std::min(pos + 4, size));
      dataEnd_ = pos;
      FEndOfCentralDirPos = FZipCommentPos = size;
      return found;
    }
    TLocalFile local;
    if (!readLocalAt(pos, local, {}))
      return found;
    found = true;
    ++FZipHeader->FLocalHeaderNumFiles;
    const qint64 dataStart = pos + TLocalFile::kSize + local.FilenameLength + local.ExtraFieldLength;
    qint64 next = dataStart + local.CompressedSize;
    if (local.GeneralPurposeBitFlag & 8) {
      // No sizes in the header: only an entry whose descriptor is found can be sized.
      if (!findDescriptor(dataStart, local.Crc32, local.CompressedSize, local.UncompressedSize))
        return found;
      next = dataStart + local.CompressedSize + 16;
    }
    // A cut-off entry is not listed. One entry more than the records hold is, so that a rewrite
    // refuses instead of leaving out the rest.
    if (next > size || FZipHeader->Count() > TArZip::MaxEntries)
      return found;
    TCentralDirectoryFile c;
    c.CentralFileHeaderSignature = kCentralFileHeaderSignature;
    c.VersionMadeBy = 20;
    c.VersionNeededToExtract = local.VersionNeededToExtract;
    c.GeneralPurposeBitFlag = local.GeneralPurposeBitFlag;
    c.CompressionMethod = local.CompressionMethod;
    c.LastModFileTimeDate = local.LastModFileTimeDate;
    c.Crc32 = local.Crc32;
    c.CompressedSize = local.CompressedSize;
    c.UncompressedSize = local.UncompressedSize;
    c.FilenameLength = local.FilenameLength;
    c.ExtraFieldLength = local.ExtraFieldLength;
    c.ExternalFileAttributes = local.FileName.endsWith('/') ? 0x10 : 0x20;
    c.RelativeOffsetOfLocalHeader = quint32(pos);
    c.FileName = local.FileName;
    c.ExtraField = local.ExtraField;
    auto entry = std::make_unique<TArZipEntriesEntry>(FZipHeader, c);
    entry->StoredLocalFile() = local;
    entry->StoredLocalFile().LocalFileHeaderSignature = kLocalFileHeaderSignature;
    entry->FLocalFileRead = true;
    directorySize += entry->CentralEntrySize();
    FZipHeader->append(std::move(entry));
    pos = next;
  }
}

// ---------------------------------------------------------------- names

QByteArray TArZip::ToZipName(const QString &path) { return ToZipNameText(path).toUtf8(); }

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
  s.replace(QLatin1String("//"), QLatin1String("\\"));
  s.replace(QLatin1Char('/'), QLatin1Char('\\'));
  const int i = s.indexOf(QLatin1String(":\\"));
  if (i >= 0)
    s.remove(0, i + 2);
  return s;
}
int lastDelimiter(const QString &s) {
  return std::max(s.lastIndexOf(QLatin1Char('\\')), s.lastIndexOf(QLatin1Char(':')));
}
} // namespace

QString TArZip::GetFileName(const QString &entryName) {
  const QString s = localEntryForm(entryName);
  return s.mid(lastDelimiter(s) + 1);
}

QString TArZip::GetFilePath(const QString &entryName) {
  const QString s = localEntryForm(entryName);
  return s.left(lastDelimiter(s) + 1);
}

QString TArZip::RemoveRootFolder(const QString &path, const QString &rootFolder) {
  if (rootFolder.isEmpty() || !path.startsWith(rootFolder, Qt::CaseInsensitive))
    return path;
  QString s = path.mid(rootFolder.size());
  if (s.startsWith(QLatin1Char('\\')) || s.startsWith(QLatin1Char('/')))
    s.remove(0, 1);
  return s;
}

bool TArZip::MatchesMask(const QString &name, const QString &mask) {
  if (mask == QLatin1String("*.*") || mask == QLatin1String("*"))
    return true;
  return wildcardMatch(name.constData(), name.constData() + name.size(), mask.constData(),
                       mask.constData() + mask.size());
}

QString TArZip::GetTempFileName() {
  QTemporaryFile file(QDir::tempPath() + QStringLiteral("/XXXXXX"));
  file.setAutoRemove(false);
  if (!file.open())
    return QDir::currentPath();
  return file.fileName();
}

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
    lines.setText(QByteArrayView(commentBytes_).isValidUtf8() ? QString::fromUtf8(commentBytes_)
                                                              : QString::fromLatin1(commentBytes_));
  }
  return lines;
}

void TArZip::setComment(const StringList &lines) {
  if (lines.Text() == Comment().Text() || !FZipStream)
    return;
  checkWritable();
  commentBytes_ = lines.Text().toUtf8().left(0xFFFF);
  if (directoryPending_) {
    writeDirectory();
    return;
  }
  FEndOfCentralDir.ZipfileCommentLength = quint16(commentBytes_.size());
  writeAt(FEndOfCentralDirPos, FEndOfCentralDir.Encode() + commentBytes_);
  FZipCommentPos = FEndOfCentralDirPos + TEndOfCentralDir::kSize;
  truncateAt(FZipCommentPos + commentBytes_.size());
}
