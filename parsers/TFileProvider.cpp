#include "parsers/TFileProvider.h"
#include "parsers/FolderFiles.h"
#include "util/SourceFile.h"
#include "kivmodel/Model/TImportIntegrator.h"
#include "platform/ByteScans.h"
#include "platform/Descriptors.h"
#include "platform/Exception.h"
#include "util/Paths.h"
#include <QDir>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <utility>
#include <sys/stat.h>
#include <unistd.h>

static IOpenEditorTexts *gEditorTexts = nullptr;

void SetOpenEditorTexts(IOpenEditorTexts *hook) { gEditorTexts = hook; }
IOpenEditorTexts *OpenEditorTexts() { return gEditorTexts; }

static QString Slashed(const QString &name) {
  QString s = name;
  s.replace(QLatin1Char('\\'), QLatin1Char('/'));
  return s;
}

// The file's bytes, refusing files larger than the editor opens.
static QByteArray ReadSource(const QString &path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly))
    throw EFileError(QStringLiteral("Cannot open file \"%1\": %2").arg(path, f.errorString()));
  const qint64 size = f.size();
  if (size > SourceFile::MaxFileSize)
    throw EFileError(QStringLiteral("File \"%1\" is too large (%2 bytes).").arg(path).arg(size));
  QByteArray data = f.read(size + 1);
  if (data.size() > SourceFile::MaxFileSize || f.error() != QFileDevice::NoError)
    throw EFileError(QStringLiteral("Cannot read file \"%1\": %2").arg(path, f.errorString()));
  return data;
}

// The bytes and the decoded text of the last file are read into buffers that the next file of
// the thread reuses: fresh large buffers for every file cost more than the reading itself.
// Larger buffers than this are given back after the file.
constexpr qsizetype kKeptBuffer = 8 * 1024 * 1024;
thread_local QByteArray tReadBuffer, tStreamBuffer;

// The bytes of a source file, read without a stat of its own before it is opened, into the
// thread's read buffer; nothing when there is no file of that name or it is no regular file (a
// folder, a pipe: those are not read). The bytes stay valid until the thread's next read.
static std::optional<QByteArray> ReadSourceFile(const QString &path) {
  // Not blocking: a pipe would wait for a writer before the kind of file is known.
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    const int error = errno;
    if (error == ENOENT || error == ENOTDIR)
      return std::nullopt;
    throw EFileError(QStringLiteral("Cannot open file \"%1\": %2").arg(path, qt_error_string(error)));
  }
  struct TClose {
    int fd;
    ~TClose() { ::close(fd); }
  } closing{fd};
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
    return std::nullopt;
  if (st.st_size > SourceFile::MaxFileSize)
    throw EFileError(QStringLiteral("File \"%1\" is too large (%2 bytes).").arg(path).arg(qint64(st.st_size)));
  // One byte more than the size, to notice a file that grew; once the stated size is in, a short
  // read has met the end (before that, it is only a partial read).
  const qsizetype want = qsizetype(st.st_size) + 1;
  QByteArray &buffer = tReadBuffer;
  if (!buffer.isDetached() || buffer.capacity() < want)
    buffer = QByteArray(want, Qt::Uninitialized);
  else
    buffer.resize(want);
  qsizetype got = 0;
  while (got < want) {
    const ssize_t n = Descriptors::Read(fd, buffer.data() + got, size_t(want - got));
    if (n < 0) {
      throw EFileError(QStringLiteral("Cannot read file \"%1\": %2").arg(path, qt_error_string(errno)));
    }
    got += n;
    if (n == 0 || got >= qsizetype(st.st_size))
      break;
  }
  if (got > SourceFile::MaxFileSize)
    throw EFileError(QStringLiteral("File \"%1\" is too large (%2 bytes).").arg(path).arg(got));
  return QByteArray::fromRawData(buffer.constData(), got);
}

namespace {
// Bytes of room in out and four more for the parser's terminator. A buffer that is too small is
// replaced, not grown: its old text is not wanted.
char *Room(QByteArray &out, qsizetype bytes) {
  if (!out.isDetached() || out.capacity() < bytes + 4)
    out = QByteArray(bytes + 4, Qt::Uninitialized);
  out.resize(bytes);
  return out.data();
}

// Room for the lines of a text with at most breaks line breaks after they are ended by CR LF: a
// lone break grows by one character, a last line without a break gets two, and one zero follows.
char16_t *FitLines(QByteArray &out, qsizetype size, qsizetype breaks) {
  return reinterpret_cast<char16_t *>(Room(out, (size + breaks + 3) * 2));
}

// Writes the lines of text, each followed by CR LF whatever break it had, as UTF-16 into out, with
// one zero character. Ch is a UTF-16 code unit or a byte of plain ASCII.
template <class Ch> void AppendLinesCRLF(const Ch *p, qsizetype size, QByteArray &out) {
  qsizetype breaks = 0;
  for (qsizetype i = 0; i < size; ++i)
    breaks += p[i] == '\n' || p[i] == '\r';
  char16_t *dst = FitLines(out, size, breaks);
  qsizetype n = 0, i = 0;
  while (i < size) {
    if constexpr (sizeof(Ch) == 2) {
      // The run up to the next line break copied as it stands.
      const qsizetype end = Scan::FindBreak(reinterpret_cast<const char16_t *>(p), i, size);
      std::memcpy(dst + n, p + i, size_t(end - i) * sizeof(char16_t));
      n += end - i;
      i = end;
    }
    // One by one up to and with the next line break.
    for (bool broken = false; i < size && !broken; ++i) {
      const char16_t c = char16_t(p[i]);
      if (c > '\r' || (c != '\n' && c != '\r')) {
        dst[n++] = c;
        continue;
      }
      dst[n++] = '\r';
      dst[n++] = '\n';
      if (c == '\r' && i + 1 < size && p[i + 1] == '\n')
        ++i;
      broken = true;
    }
  }
  if (size > 0 && p[size - 1] != '\n' && p[size - 1] != '\r') { // the last line without a break
    dst[n++] = '\r';
    dst[n++] = '\n';
  }
  dst[n++] = 0;
  out.resize(n * 2);
}

// The same for plain ASCII bytes with line feeds only, the common case: widened in one pass.
void AppendAsciiLinesCRLF(const unsigned char *p, qsizetype size, qsizetype breaks, QByteArray &out) {
  char16_t *dst = reinterpret_cast<char16_t *>(Room(out, (size + breaks + 3 + Scan::kWidenSlack) * 2));
  qsizetype n = Scan::WidenLfToCrLf(reinterpret_cast<const char *>(p), size, dst);
  if (size > 0 && p[size - 1] != '\n') { // the last line without a break
    dst[n++] = '\r';
    dst[n++] = '\n';
  }
  dst[n++] = 0;
  out.resize(n * 2);
}
} // namespace

QString TFileProvider::WithCRLF(const QString &text) {
  QByteArray bytes;
  AppendLinesCRLF(text.utf16(), text.size(), bytes);
  return QString(reinterpret_cast<const QChar *>(bytes.constData()), bytes.size() / 2 - 1);
}

QByteArray TFileProvider::DecodedStream(const QByteArray &bytes) {
  // Written into the thread's stream buffer when the last stream handed out is given back (the
  // handed-out copy shares it until then); a parse that is still reading it keeps it.
  QByteArray &out = tStreamBuffer;
  if (!out.isDetached() || out.capacity() > kKeptBuffer)
    out = QByteArray();
  // Plain ASCII reads alike in every encoding the editor detects; anything else is decoded first.
  const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
  const Scan::TCensus census = Scan::Census(bytes.constData(), 0, bytes.size());
  if (!census.High && !census.Cr) {
    AppendAsciiLinesCRLF(p, bytes.size(), census.Lf, out);
  } else if (!census.High) {
    AppendLinesCRLF(p, bytes.size(), out);
  } else {
    const QString text = SourceFile::DecodeText(bytes);
    AppendLinesCRLF(text.utf16(), text.size(), out);
  }
  out.reserve(out.size() + 4); // room for the parser's own terminator
  if (out.capacity() > kKeptBuffer)
    return std::exchange(out, QByteArray());
  return out;
}

bool IOpenEditorTexts::EditorStream(const QString &path, QObject *Form, QByteArray &stream) {
  QString text;
  if (!EditorText(path, Form, text))
    return false;
  stream = text.isEmpty() ? QByteArray() : TFileProvider::TextStream(text);
  return true;
}

QByteArray TFileProvider::TextStream(const QString &text) {
  QByteArray bytes;
  bytes.reserve(text.size() * 2 + 4); // room for the parser's own terminator as well
  bytes.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
  bytes.append(2, '\0');
  return bytes;
}

bool TFileProvider::IsClassFileName(const QString &name) {
  const QString p = Slashed(name);
  return p.mid(p.lastIndexOf(QLatin1Char('/')) + 1).endsWith(QLatin1String(".class"), Qt::CaseInsensitive);
}

TFileProvider::TFileProvider(ITeskarFeedback *aFeedback) : TCodeProvider(aFeedback) { FolderFiles::Recheck(); }

TSourceStream TFileProvider::LoadStream(const QString &AName, QObject *Form) {
  if (AName.isEmpty())
    return std::nullopt;
  try {
    TSourceStream result;
    QByteArray stream;
    if (IsClassFileName(AName)) {
      QByteArray bytes = ReadSource(AName);
      bytes.append(2, '\0');
      result = std::move(bytes);
    } else if (gEditorTexts && gEditorTexts->EditorStream(AName, Form, stream)) {
      result = stream.isEmpty() ? TextStream(QStringLiteral("null")) : std::move(stream);
    } else {
      bool found = false;
      try {
        if (const std::optional<QByteArray> bytes = ReadSourceFile(AName)) {
          found = true;
          result = DecodedStream(*bytes);
        }
        if (tReadBuffer.capacity() > kKeptBuffer)
          tReadBuffer = QByteArray();
      } catch (const std::exception &e) {
        ImportErrorMsg(QString::fromUtf8(e.what()));
        return std::nullopt;
      }
      if (!found)
        result = TextStream(QStringLiteral("null"));
    }
    ++LoadedCount;
    WatchFile(AName);
    AddSearchPath(ExtractFilePath(AName));
    return result;
  } catch (const std::exception &e) {
    ImportErrorMsg(QString::fromUtf8(e.what()));
    return std::nullopt;
  }
}

void TFileProvider::SaveStream(const QString &AName, const QByteArray &AStream) {
  QFile f(AName);
  if (!f.exists() || !f.open(QIODevice::WriteOnly | QIODevice::Truncate))
    throw EFileError(QStringLiteral("Cannot open file \"%1\" for writing").arg(AName));
  if (f.write(AStream) != AStream.size())
    ImportErrorMsg(f.errorString());
}

QString TFileProvider::LocateFile(const QString &AName) {
  const QString name = Slashed(AName);
  QString result;
  const bool relative =
      !name.isEmpty() && name[0] != QLatin1Char('/') && !(name.size() > 1 && name[1] == QLatin1Char(':'));
  if (relative) {
    if (FLocatedRound != FolderFiles::Round() || SearchPath.Count() < FLocatedPaths) {
      FLocated.clear();
      FLocatedRound = FolderFiles::Round();
      FHolding.clear();
      FHoldingMore.clear();
      FUnlisted.clear();
      FIndexed = 0;
    }
    FLocatedPaths = SearchPath.Count();
    TLocated &known = FLocated[name];
    if (known.Result.isEmpty())
      known.Result = Search(name, known.Searched);
    result = known.Result;
  } else if (!name.isEmpty() && FolderFiles::IsFile(name)) {
    result = name;
  }
  if (!result.isEmpty())
    AddSearchPath(ExtractFilePath(result));
  return result;
}

void TFileProvider::IndexSearchPath(int upTo) {
  for (; FIndexed < upTo; ++FIndexed) {
    const FolderFiles::TListing listing = FolderFiles::Of(SearchPath.at(FIndexed));
    if (!listing.Folder)
      continue; // a missing folder holds nothing, not even "..": no path through it is a file
    if (!listing.Listed) {
      FUnlisted << FIndexed;
      continue;
    }
    for (const QStringList *names : {&listing.Names, &listing.Folders})
      for (const QString &n : *names) {
        const auto it = FHolding.find(n);
        if (it == FHolding.end()) {
          FHolding.insert(n, FIndexed);
        } else if (*it >= 0) {
          FHoldingMore.append(QList<int>{*it, FIndexed});
          *it = -int(FHoldingMore.size());
        } else {
          FHoldingMore[-*it - 1] << FIndexed;
        }
      }
  }
}

QString TFileProvider::Search(const QString &name, int &from) {
  const int count = SearchPath.Count();
  const auto look = [&](int folder) {
    const QString candidate = SearchPath.at(folder) + name;
    return FolderFiles::IsFile(candidate) ? QDir::cleanPath(candidate) : QString();
  };
  const qsizetype slash = name.indexOf(QLatin1Char('/'));
  const QString first = slash < 0 ? name : name.left(slash);
  if (first.isEmpty() || first == QLatin1String(".") || first == QLatin1String("..")) {
    // Every folder holds these: asked of each in turn.
    for (; from < count; ++from)
      if (QString found = look(from); !found.isEmpty())
        return found;
    return QString();
  }
  while (from < count) {
    // Folders are listed as far as the search goes, twice as far each time: a name found in the
    // first folders lists no more of them.
    if (from >= FIndexed)
      IndexSearchPath(std::min(count, from + std::max(8, FIndexed)));
    const int end = FIndexed;
    // The folders holding the name and those not listed, both in search path order, from from on.
    const auto held = FHolding.constFind(first);
    int one = 0;
    const int *hb = &one, *he = &one;
    if (held != FHolding.constEnd() && *held >= 0) {
      one = *held;
      he = hb + 1;
    } else if (held != FHolding.constEnd()) {
      const QList<int> &more = FHoldingMore.at(-*held - 1);
      hb = more.constData();
      he = more.constData() + more.size();
    }
    const int *h = std::lower_bound(hb, he, from);
    auto u = std::lower_bound(FUnlisted.cbegin(), FUnlisted.cend(), from);
    while ((h != he && *h < end) || (u != FUnlisted.cend() && *u < end)) {
      const int folder = u == FUnlisted.cend() || (h != he && *h < *u) ? *h++ : *u++;
      if (QString found = look(folder); !found.isEmpty()) {
        from = folder + 1;
        return found;
      }
    }
    from = end;
  }
  return QString();
}
