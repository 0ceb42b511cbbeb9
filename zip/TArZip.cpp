#include "zip/TArZip.h"
#include "platform/Dialogs.h"
#include "platform/FileAccess.h"
#include "zip/ZipTexts.h"
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringDecoder>
#include <QTemporaryFile>
#include <QtEndian>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace {
constexpr qint64 kChunk = 64 * 1024; // below the size at which malloc maps fresh pages
QString WriteError() { return ZipTexts::Text("LNGZipWriteError"); }

QString entryError(const QString &name, const QString &reason) {
  return ZipTexts::Text("LNGZipCannotProcess", {name, reason});
}

quint32 u32(const char *p) { return qFromLittleEndian<quint32>(p); }

mode_t processUmask() {
  static const mode_t mask = [] {
    const mode_t m = ::umask(022);
    ::umask(m);
    return m;
  }();
  return mask;
}

// What lstat says of a path: missing, a real folder, a symbolic link or something else.
enum class PathKind { Missing, Folder, Link, Other };
PathKind pathKind(const QString &path) {
  struct stat st;
  if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
    return PathKind::Missing;
  if (S_ISLNK(st.st_mode))
    return PathKind::Link;
  return S_ISDIR(st.st_mode) ? PathKind::Folder : PathKind::Other;
}

// The entry's name as a path below a target folder ("a/b/c.txt"), or false with the reason when it
// would leave the folder.
bool relativeTargetPath(const QString &entryName, QString &relative, QString &reason) {
  QString s = entryName;
  s.replace(QLatin1Char('\\'), QLatin1Char('/'));
  if (s.contains(QChar(0))) {
    reason = ZipTexts::Text("LNGZipNameHasNul");
    return false;
  }
  if (s.startsWith(QLatin1Char('/'))) {
    reason = ZipTexts::Text("LNGZipNameAbsolute");
    return false;
  }
  if (s.size() >= 2 && s.at(1) == QLatin1Char(':')) {
    reason = ZipTexts::Text("LNGZipNameDrive");
    return false;
  }
  QStringList parts;
  for (const QString &part : s.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
    if (part == QLatin1String("..")) {
      reason = ZipTexts::Text("LNGZipNameLeaves");
      return false;
    }
    if (part != QLatin1String("."))
      parts.append(part);
  }
  if (parts.isEmpty()) {
    reason = ZipTexts::Text("LNGZipNameEmpty");
    return false;
  }
  relative = parts.join(QLatin1Char('/'));
  return true;
}

// Writes a file's bytes to a private sibling and renames it over the name when all went well, so
// a failure leaves no partial file and a symbolic link at the name is replaced, not written through.
class AtomicFile {
public:
  explicit AtomicFile(const QString &fileName) : target_(fileName) {
    const QFileInfo info(fileName);
    QByteArray templ =
        QFile::encodeName(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX"));
    fd_ = ::mkstemp(templ.data());
    if (fd_ < 0)
      fail(errno);
    temp_ = templ;
  }
  ~AtomicFile() {
    if (fd_ >= 0)
      ::close(fd_);
    if (!temp_.isEmpty())
      ::unlink(temp_.constData());
  }
  void write(const char *data, qint64 size) {
    while (size > 0) {
      const ssize_t n = ::write(fd_, data, size_t(size));
      if (n < 0) {
        if (errno == EINTR)
          continue;
        fail(errno);
      }
      data += n;
      size -= n;
    }
  }
  // unixMode: the entry's own permission bits (0: none stored). They are kept as unzip keeps
  // them, within rwxr-xr-x: a program stays executable, but no set-uid, set-gid or sticky bit
  // and no write right for others comes out of an archive.
  void commit(bool readOnly, quint32 unixMode) {
    mode_t mode = (unixMode ? (mode_t(unixMode) & 0755) : 0666) & ~processUmask();
    if (readOnly)
      mode &= ~mode_t(0222);
    ::fchmod(fd_, mode);
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0)
      fail(errno);
    // The old file goes first: renaming over it would make the file system write the new data
    // back at once (its guard for replace-by-rename), which costs a wait per replaced file.
    const QByteArray target = QFile::encodeName(target_);
    struct stat st {};
    if (::lstat(target.constData(), &st) == 0 && !S_ISDIR(st.st_mode))
      ::unlink(target.constData());
    if (::rename(temp_.constData(), target.constData()) != 0)
      fail(errno);
    temp_.clear();
  }

private:
  [[noreturn]] void fail(int err) {
    throw EFileError(ZipTexts::Text("LNGZipCannotCreateFile",
                                    {QDir::toNativeSeparators(target_), QString::fromLocal8Bit(std::strerror(err))}));
  }
  QString target_;
  QByteArray temp_;
  int fd_ = -1;
};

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
  char fixed[TLocalFile::kSize];
  if (!readAt(offset, fixed, sizeof fixed) || u32(fixed) != kLocalFileHeaderSignature)
    return false;
  local.Decode(fixed);
  const qint64 n = local.FilenameLength, m = local.ExtraFieldLength;
  QByteArray copy;
  const char *rest = mapped(offset + TLocalFile::kSize, n + m);
  if (!rest) {
    copy.resize(n + m);
    if (!readAt(offset + TLocalFile::kSize, copy.data(), copy.size()))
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
    entry->FLocalFile = local;
    entry->FLocalFile.LocalFileHeaderSignature = kLocalFileHeaderSignature;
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
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(commentBytes_);
    if (utf8.hasError())
      text = QString::fromLatin1(commentBytes_);
    lines.setText(text);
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

// ---------------------------------------------------------------- extraction

QByteArray TArZip::compressedData(const TArZipEntriesEntry *entry) const {
  const quint16 method = entry->CompressionMethod();
  TLocalFile local;
  if ((method != 0 && method != 8) || !ReadLocalHeader(entry, local))
    return {};
  const qint64 start = qint64(entry->LocalOffset()) + TLocalFile::kSize + local.FilenameLength + local.ExtraFieldLength;
  QByteArray data;
  if (method == 8) {
    static const uchar flg[4] = {0x9C, 0xDA, 0x5E, 0x01};
    data.append(char(0x78));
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

void TArZip::extractTo(const TArZipEntriesEntry *entry, const Sink &sink) const {
  const QString name = entry->FileName();
  if (entry->IsEncrypted())
    throw EZipError(entryError(name, ZipTexts::Text("LNGZipEncrypted")));
  const quint16 method = entry->CompressionMethod();
  if (method != 0 && method != 8)
    throw EZipError(entryError(name, ZipTexts::Text("LNGZipUnknownMethod", {QString::number(method)})));
  TLocalFile local;
  if (!ReadLocalHeader(entry, local))
    throw EZipError(entryError(name, ZipTexts::Text("LNGZipNoLocalHeader")));
  const qint64 start = qint64(entry->LocalOffset()) + TLocalFile::kSize + local.FilenameLength + local.ExtraFieldLength;
  const qint64 compressed = entry->SizeCompressed();
  const qint64 size = entry->SizeUncompressed();
  if (start + compressed > archiveSize())
    throw EZipError(entryError(name, ZipTexts::Text("LNGZipBeyondEnd")));
  if (entry->Overlaps())
    throw EZipError(entryError(name, ZipTexts::Text("LNGZipOverlap")));
  FCurrentDFS = size;
  quint32 crc = 0;
  QByteArray buffer;
  // Hands out the compressed data in pieces: straight from the mapping, or read into a buffer.
  qint64 taken = 0;
  const auto nextPiece = [&](const char *&piece, qint64 &length) {
    length = std::min(kChunk, compressed - taken);
    piece = mapped(start + taken, length);
    if (!piece) {
      buffer.resize(length);
      if (!readAt(start + taken, buffer.data(), length))
        throw EZipError(entryError(name, ZipTexts::Text("LNGZipBeyondEnd")));
      piece = buffer.constData();
    }
    taken += length;
  };
  if (method == 0) {
    if (compressed < size)
      throw EZipError(entryError(name, ZipTexts::Text("LNGZipDataShort")));
    qint64 left = size;
    while (left > 0) {
      const char *piece;
      qint64 length;
      nextPiece(piece, length);
      length = std::min(length, left);
      crc = UpdateCRC32(crc, piece, length);
      if (sink)
        sink(piece, length);
      left -= length;
    }
  } else {
    // Raw inflate decodes the same data as the zlib-format inflate behind a made-up header, and
    // tells where the deflate data ends.
    z_stream z{};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
      throw EZipError(entryError(name, ZipTexts::Text("LNGZipInflateStart")));
    struct End {
      z_stream *z;
      ~End() { inflateEnd(z); }
    } end{&z};
    QByteArray out(kChunk, Qt::Uninitialized);
    qint64 produced = 0;
    for (;;) {
      if (z.avail_in == 0 && taken < compressed) {
        const char *piece;
        qint64 length;
        nextPiece(piece, length);
        z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(piece));
        z.avail_in = uInt(length);
      }
      // Room for one byte more than the stated size, so that excess output shows.
      const qint64 room = std::min<qint64>(kChunk, size - produced + 1);
      z.next_out = reinterpret_cast<Bytef *>(out.data());
      z.avail_out = uInt(room);
      const int ret = inflate(&z, Z_NO_FLUSH);
      const qint64 got = room - z.avail_out;
      if (got > 0) {
        produced += got;
        if (produced > size)
          throw EZipError(entryError(name, ZipTexts::Text("LNGZipDataLong")));
        crc = UpdateCRC32(crc, out.constData(), got);
        if (sink)
          sink(out.constData(), got);
        if (OnDecompressFile)
          OnDecompressFile(const_cast<TArZip *>(this), produced, size);
      }
      if (ret == Z_STREAM_END)
        break;
      if (ret != Z_OK && ret != Z_BUF_ERROR)
        throw EZipError(entryError(name, ZipTexts::Text("LNGZipDataError", {ZipTexts::InflateReason(z.msg)})));
      if (got == 0 && z.avail_in == 0 && taken >= compressed)
        break;
    }
    if (produced != size)
      throw EZipError(entryError(name, ZipTexts::Text("LNGZipDataShort")));
  }
  if (crc != entry->CRC32())
    throw EZipError(entryError(name, ZipTexts::Text("LNGZipCrcError")));
}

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
    if ((action == oaSkip || action == oaOverwrite) && OnOverwriteFile)
      OnOverwriteFile(this, target, action);
    if (action == oaSkip || action == oaSkipAll)
      return;
  }
  AtomicFile file(target);
  extractTo(entry, [&file](const char *data, qint64 size) { file.write(data, size); });
  // A Unix mode gives the permissions; the DOS read-only bit counts where there is none.
  const bool readOnly = entry->UnixFileType() == 0 && (entry->Attributes() & 1);
  file.commit(FApplyAttributes && readOnly, FApplyAttributes ? entry->UnixMode() : 0);
}

// The folders of parts below the folder root: each part is looked at and made through the handle
// of the folder before it, so the work grows with the name's length and no link is followed. The
// folders are made only when none on the way is a link or a file; reason tells why not.
static bool makeFolders(const QString &root, const QStringList &parts, QString &reason) {
  struct Fd {
    int fd;
    ~Fd() {
      if (fd >= 0)
        ::close(fd);
    }
  };
  Fd dir{::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  const auto failed = [&](const QString &part) {
    throw EFileError(
        ZipTexts::Text("LNGZipCannotCreateFolder", {QDir::toNativeSeparators(root + QLatin1Char('/') + part),
                                                    QString::fromLocal8Bit(std::strerror(errno))}));
  };
  if (dir.fd < 0 && errno == ENOENT && QDir().mkpath(root))
    dir.fd = ::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir.fd < 0)
    failed(QString());
  // Those that exist: real folders only.
  qsizetype i = 0;
  for (; i < parts.size(); ++i) {
    const QByteArray name = QFile::encodeName(parts[i]);
    struct stat st;
    if (::fstatat(dir.fd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno == ENOENT)
        break;
      failed(parts[i]);
    }
    if (S_ISLNK(st.st_mode) || !S_ISDIR(st.st_mode)) {
      reason = ZipTexts::Text(S_ISLNK(st.st_mode) ? "LNGZipWayIsLink" : "LNGZipWayIsFile");
      return false;
    }
    Fd next{::openat(dir.fd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)};
    if (next.fd < 0)
      failed(parts[i]);
    std::swap(dir.fd, next.fd);
  }
  // The missing rest.
  for (; i < parts.size(); ++i) {
    const QByteArray name = QFile::encodeName(parts[i]);
    if (::mkdirat(dir.fd, name.constData(), 0777) != 0 && errno != EEXIST)
      failed(parts[i]);
    Fd next{::openat(dir.fd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)};
    if (next.fd < 0)
      failed(parts[i]);
    std::swap(dir.fd, next.fd);
  }
  return true;
}

void TArZip::extractBelow(const QString &targetDirectory, bool selectedOnly) {
  QString root = targetDirectory.isEmpty() ? QStringLiteral(".") : targetDirectory; // never the file system's root
  while (root.size() > 1 && root.endsWith(QLatin1Char('/')))
    root.chop(1);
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
  // The files of this extraction: a second entry to one path is refused, through the refusal
  // event, or without a listener by the error raised when the others are out.
  QSet<QString> written;
  QString sameName;
  for (int i = 0; i < FZipHeader->Count(); ++i) {
    TArZipEntriesEntry *entry = FZipHeader->items_.at(i);
    if (selectedOnly && !entry->Selected())
      continue;
    QString relative, reason;
    if (!relativeTargetPath(entry->FileName(), relative, reason)) {
      refuse(entry, reason);
      continue;
    }
    if (QFile::encodeName(root).size() + 1 + QFile::encodeName(relative).size() >= PATH_MAX) {
      refuse(entry, ZipTexts::Text("LNGZipNameTooLongForFs"));
      continue;
    }
    // Every folder on the way must be a real folder or missing: nothing is written through a link.
    QStringList parts = relative.split(QLatin1Char('/'));
    const QString leaf = entry->IsFolder() ? QString() : parts.takeLast();
    if (!makeFolders(root, parts, reason)) {
      refuse(entry, reason);
      continue;
    }
    if (entry->IsFolder())
      continue;
    if (written.contains(relative)) {
      if (!OnRefuseFile && sameName.isEmpty())
        sameName = entry->FileName();
      refuse(entry, ZipTexts::Text("LNGZipSamePath"));
      continue;
    }
    written.insert(relative);
    extractToFile(entry, root + QLatin1Char('/') + relative, action);
  }
  if (!sameName.isEmpty())
    throw EZipError(ZipTexts::Text("LNGZipCannotProcess", {sameName, ZipTexts::Text("LNGZipSamePath")}));
}

// ---------------------------------------------------------------- writing

namespace {
void writeAll(QIODevice *out, const char *data, qint64 size) {
  if (out->write(data, size) != size)
    throw EFileError(WriteError());
}
void writeAll(QIODevice *out, const QByteArray &bytes) { writeAll(out, bytes.constData(), bytes.size()); }
QString Zip64Needed() { return ZipTexts::Text("LNGZipNeedsZip64"); }
} // namespace

void TArZip::checkWritable() const {
  if (!FZipStream)
    throw EZipError(ZipTexts::Text("LNGZipNotOpen"));
  if (FReadOnly || !FZipStream->isWritable())
    throw EFileError(WriteError());
}

void TArZip::writeAt(qint64 pos, const char *data, qint64 size) {
  checkWritable();
  dropMap();
  if (!FZipStream->seek(pos))
    throw EFileError(WriteError());
  writeAll(FZipStream, data, size);
}

void TArZip::truncateAt(qint64 size) {
  dropMap();
  if (auto *file = qobject_cast<QFileDevice *>(FZipStream)) {
    if (!file->resize(size))
      throw EFileError(WriteError());
  } else if (auto *buffer = qobject_cast<QBuffer *>(FZipStream)) {
    if (buffer->pos() > size)
      buffer->seek(size);
    buffer->buffer().resize(size);
  } else if (FZipStream->size() != size) {
    throw EFileError(WriteError());
  }
}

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

void TArZip::additionDone() {
  FIsDirty = true;
  if (FBatchMode) {
    directoryPending_ = true;
    rebuildPending_ = rebuildPending_ || FZipSaveMethod == RebuildAll;
    return;
  }
  writeDirectory();
  if (FZipSaveMethod == RebuildAll)
    Rebuild();
  DoChange(zcAdded);
}

void TArZip::flushPending() {
  if (rebuildPending_)
    Rebuild();
  else if (directoryPending_)
    writeDirectory();
}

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
  if (!FStoreRelativePath)
    s = s.mid(std::max(s.lastIndexOf(QLatin1Char('/')), s.lastIndexOf(QLatin1Char('\\'))) + 1);
  s = ToZipNameText(s);
  if (s.isEmpty())
    throw EZipError(ZipTexts::Text("LNGZipNameNeeded"));
  return s;
}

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
  entry->FLocalFile = l;
  entry->FLocalFileRead = true;
  entry->FDescriptorSize = 0;
  entry->FDate = date;
  TArZipEntriesEntry *result = entry.get();
  FZipHeader->append(std::move(entry));
  return result;
}

bool TArZip::AddFolderChain(const QString &path, quint16 attributes, TDateTime date) {
  const QString local = ToLocalZipName(path);
  const QString folder = local.left(local.lastIndexOf(QLatin1Char('\\')) + 1);
  for (int p = folder.indexOf(QLatin1Char('\\')); p >= 0; p = folder.indexOf(QLatin1Char('\\'), p + 1)) {
    const QString level = ToZipNameText(folder.left(p + 1));
    if (level == QLatin1String("/") || IndexOf(level) >= 0)
      continue;
    TArZipEntriesEntry *entry = appendNewEntry(level, attributes, date);
    dataEnd_ += TLocalFile::kSize + entry->FCentralDirectoryFile.FilenameLength;
    additionDone();
  }
  return true;
}

bool TArZip::AddFolderChainNow(const QString &path) { return AddFolderChain(path, 0x10, Now()); }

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

void TArZip::finishStream(TArZIPStream *stream) {
  TArZipEntriesEntry *entry = stream->entry_;
  const qint64 compressed = stream->compressedBytes();
  if (stream->total_ > MaxSize || stream->start_ + compressed > MaxSize) {
    dropNewEntry(entry);
    throw EZipError(Zip64Needed());
  }
  const quint16 method = stream->total_ > 0 ? 8 : 0;
  for (auto *fields : {&entry->FCentralDirectoryFile.Crc32, &entry->FLocalFile.Crc32})
    *fields = stream->crc_;
  entry->FCentralDirectoryFile.CompressedSize = entry->FLocalFile.CompressedSize = quint32(compressed);
  entry->FCentralDirectoryFile.UncompressedSize = entry->FLocalFile.UncompressedSize = quint32(stream->total_);
  entry->FCentralDirectoryFile.CompressionMethod = entry->FLocalFile.CompressionMethod = method;
  writeAt(entry->LocalOffset(), entry->FLocalFile.Encode());
  dataEnd_ = stream->start_ + compressed;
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

TArZipEntriesEntry *TArZip::addFile(const QString &fileName, const QString &newFileName) {
  const QFileInfo info(fileName);
  if (!info.exists() || info.isDir())
    return nullptr;
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly))
    throw EFileError(ZipTexts::Text("LNGZipCannotOpen", {QDir::toNativeSeparators(fileName), file.errorString()}));
  quint16 attributes = 0x20;
  if ((info.permissions() & (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther)) == 0)
    attributes |= 0x01;
  return FZipHeader->AddStream(newFileName, attributes, &file, ToTDateTime(info.lastModified()));
}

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

void TArZip::visitFolder(const QString &folder, const QString &rootFolder, bool withSubFolders,
                         const QString &wildCard) {
  const QFileInfo self(folder);
  AddFolderChain(RemoveRootFolder(folder, rootFolder) + QLatin1Char('/'), 0x10, ToTDateTime(self.lastModified()));
  const QFileInfoList list = QDir(folder).entryInfoList(
      QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase);
  for (const QFileInfo &info : list) {
    const QString path = info.filePath();
    if (info.isDir()) {
      if (info.isSymLink()) // folder walks do not follow links
        continue;
      if (FStoreFolders && FStoreRelativePath)
        AddFolderChain(RemoveRootFolder(path, rootFolder) + QLatin1Char('/'), 0x10, ToTDateTime(info.lastModified()));
      if (withSubFolders)
        visitFolder(path, rootFolder, withSubFolders, wildCard);
    } else if (info.isFile() && MatchesMask(path, wildCard)) {
      addFile(path, RemoveRootFolder(path, rootFolder));
    }
  }
}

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

// ---------------------------------------------------------------- removing, renaming, rebuilding

void TArZip::cutLocalRecord(qint64 offset, qint64 size) {
  const qint64 end = dataEnd_;
  const qint64 from0 = std::min(offset + size, end);
  const qint64 shift = from0 - offset;
  if (shift <= 0)
    return;
  dropMap();
  QByteArray block(kChunk, Qt::Uninitialized);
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

void TArZip::removeEntries(QList<int> indexes, bool asBatch) {
  checkWritable();
  for (int i : std::as_const(indexes))
    FZipHeader->Items(i); // a bad index fails before anything changes
  if (!asBatch && indexes.size() == 1) {
    std::unique_ptr<TArZipEntriesEntry> entry = FZipHeader->take(indexes.first());
    const qint64 offset = entry->LocalOffset(), size = entry->LocalEntrySize();
    FIsDirty = true;
    try {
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

void TArZip::copyEntryTo(const TArZipEntriesEntry *entry, QIODevice *out) const {
  TLocalFile local;
  if (!ReadLocalHeader(entry, local))
    throw EZipError(entryError(entry->FileName(), ZipTexts::Text("LNGZipNoLocalHeader")));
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

QList<qint64> TArZip::writeArchive(QIODevice *out, bool repair, TEndOfCentralDir &end) {
  const int count = FZipHeader->Count();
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

void TArZip::FixZip(QIODevice *stream) {
  TEndOfCentralDir end;
  writeArchive(stream, true, end);
}

void TArZip::Rebuild() {
  checkWritable();
  TEndOfCentralDir end;
  QList<qint64> offsets;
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
    auto *reopened = new QFile(path);
    if (!reopened->open(QIODevice::ReadWrite)) {
      delete reopened;
      Close();
      throw EFileError(ZipTexts::Text("LNGZipCannotOpen", {QDir::toNativeSeparators(path), QString()}).trimmed());
    }
    delete FZipStream;
    FZipStream = reopened;
  } else {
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

void TArZip::setEntryName(TArZipEntriesEntry *entry, const QString &name) {
  const QString zipName = ToZipNameText(name);
  const int existing = IndexOf(zipName);
  if (existing >= 0 && FZipHeader->items_.at(existing) != entry)
    throw EZipError(ZipTexts::Text("LNGZipSameName"));
  const QByteArray bytes = zipName.toUtf8();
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
