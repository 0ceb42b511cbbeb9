// The archive component's extraction: an entry's data inflated to a stream, to a file, or below a
// folder that no entry may leave.
#include "zip/TArZip.h"
#include "platform/Descriptors.h"
#include "zip/TArZipHelpers.h"
#include "zip/ZipTexts.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMultiHash>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

using namespace ArZipHelpers;

namespace {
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
    if (!Descriptors::WriteAll(fd_, data, size_t(size)))
      fail(errno ? errno : EIO);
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
} // namespace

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
  const QString name = entry->FileNameOnce();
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
  // Hands out the compressed data in pieces read into one buffer: an archive of any size
  // streams through it.
  qint64 taken = 0;
  const auto nextPiece = [&](const char *&piece, qint64 &length) {
    length = std::min(kChunk, compressed - taken);
    buffer.resize(length);
    if (!readPast(start + taken, buffer.data(), length))
      throw EZipError(entryError(name, ZipTexts::Text("LNGZipBeyondEnd")));
    piece = buffer.constData();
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
// folders are made only when none on the way is a link or a file; reason tells why not. last,
// unless null, takes the handle of the last folder (the caller closes it).
static bool makeFolders(const QString &root, const QStringList &parts, QString &reason, int *last = nullptr) {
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
  if (last)
    std::swap(*last, dir.fd);
  return true;
}

// The permission bits of a folder entry made on Unix, as a file's are kept (within rwxr-xr-x,
// the umask applied); -1 when it carries none.
static int folderMode(const TArZipEntriesEntry *entry) {
  if (entry->UnixFileType() != S_IFDIR)
    return -1;
  return int((entry->Attributes() >> 16) & 0755 & ~processUmask());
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
  // event, or without a listener by the error raised when the others are out. They are kept by
  // the hash of their path and the entry that wrote them, whose path is found again when a hash
  // comes twice: a path for every entry of a large archive would cost more than its directory.
  QMultiHash<size_t, int> written;
  const auto writtenBefore = [&](const QString &relative) {
    const size_t hash = qHash(relative);
    for (auto it = written.constFind(hash); it != written.cend() && it.key() == hash; ++it) {
      QString earlier, unused;
      if (relativeTargetPath(FZipHeader->items_.at(it.value())->FileNameOnce(), earlier, unused) && earlier == relative)
        return true;
    }
    return false;
  };
  QString sameName;
  // A folder gets its entry's rights when everything is out: one without the right to write
  // still takes its files first.
  QList<std::pair<QStringList, int>> folderModes;
  for (int i = 0; i < FZipHeader->Count(); ++i) {
    TArZipEntriesEntry *entry = FZipHeader->items_.at(i);
    if (selectedOnly && !entry->Selected())
      continue;
    QString relative, reason;
    if (!relativeTargetPath(entry->FileNameOnce(), relative, reason)) {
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
    if (entry->IsFolder()) {
      if (FApplyAttributes && folderMode(entry) >= 0)
        folderModes.append({parts, folderMode(entry)});
      continue;
    }
    if (writtenBefore(relative)) {
      if (!OnRefuseFile && sameName.isEmpty())
        sameName = entry->FileName();
      refuse(entry, ZipTexts::Text("LNGZipSamePath"));
      continue;
    }
    written.insert(qHash(relative), i);
    extractToFile(entry, root + QLatin1Char('/') + relative, action);
  }
  // The deepest first, as entries list a folder before what it holds: a folder that may not be
  // entered any more is not passed through.
  for (auto it = folderModes.crbegin(); it != folderModes.crend(); ++it) {
    const auto &[parts, mode] = *it;
    int fd = -1;
    QString reason;
    if (makeFolders(root, parts, reason, &fd) && fd >= 0)
      ::fchmod(fd, mode_t(mode));
    if (fd >= 0)
      ::close(fd);
  }
  if (!sameName.isEmpty())
    throw EZipError(ZipTexts::Text("LNGZipCannotProcess", {sameName, ZipTexts::Text("LNGZipSamePath")}));
}
