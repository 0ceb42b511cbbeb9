#include "editor/core/TFolderSearch.h"

#include "platform/Win1252.h"
#include "util/Paths.h"
#include "util/SourceFile.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#include <sys/stat.h>
#include <thread>
#include <vector>

TFolderSearch::TFolderSearch(const TSearchPattern &pattern, const TGrepParams &params)
    : pattern_(pattern), params_(params) {
  const QByteArray needle = pattern.RequiredAscii();
  if (needle.isEmpty())
    return;
  bytesFilter_ = true;
  bytesCaseless_ = !pattern.CaseSensitive();
  needle_ = needle;
  // The needle is the whole search text: its hits can be found in the bytes themselves.
  bytesPlain_ = !pattern.RegEx() && !params.Replace && !params.WholeWords && needle.size() == pattern.Text().size() &&
                !needle.contains('\n') && !needle.contains('\r');
}

QString TFolderSearch::NormalizedMask(const QString &mask) {
  const QString m = mask.trimmed().toUpper();
  return m.isEmpty() ? QString::fromLatin1(PascalFileMasks).toUpper() : m;
}

bool TFolderSearch::MatchesMask(const QString &fileName, const QString &mask) {
  if (mask == QLatin1String("*.*"))
    return true;
  const QString ext = SourceFile::ExtractFileExt(fileName).toUpper();
  return !ext.isEmpty() && mask.contains(ext);
}

void TFolderSearch::Collect(const QString &folder, const QString &mask, bool includeSubdirs,
                            QStringList &files) {
  // readdir keeps the file system's order and tells links apart without a stat per entry.
  const QByteArray native = QFile::encodeName(folder);
  DIR *dir = opendir(native.constData());
  if (!dir)
    return;
  QString base = folder;
  if (!base.endsWith(u'/'))
    base += u'/';
  while (dirent *entry = readdir(dir)) {
    if (Aborted && (++polls_ % 256) == 0 && Aborted())
      aborted_ = true;
    if (aborted_)
      break;
    const char *name = entry->d_name;
    if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
      continue;
    unsigned char type = entry->d_type;
    if (type == DT_UNKNOWN) {
      const QByteArray full = native + (native.endsWith('/') ? "" : "/") + name;
      struct stat st;
      if (lstat(full.constData(), &st) != 0)
        continue;
      type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : S_ISLNK(st.st_mode) ? DT_LNK : 0;
    }
    const QString fileName = QFile::decodeName(name);
    if (type == DT_DIR) {
      if (includeSubdirs)
        Collect(base + fileName, mask, includeSubdirs, files);
    } else if (type == DT_REG) {
      // Links are passed over, to files as to folders: a replacement would otherwise write
      // outside the tree, or put a file in the link's place.
      if (MatchesMask(fileName, mask))
        files << base + fileName;
    }
  }
  closedir(dir);
}

bool EncodeLike(const QString &text, const QString &encoding, bool bom, bool bigEndian, QByteArray &bytes) {
  if (encoding == QLatin1String("ANSI")) {
    if (!SourceFile::CanEncode(text, encoding))
      return false;
    bytes = SourceFile::Encode(text, encoding);
    return true;
  }
  if (encoding == QLatin1String("UTF-8")) {
    bytes = SourceFile::Encode(text, encoding);
    if (bom)
      bytes.prepend("\xEF\xBB\xBF");
    return true;
  }
  bytes = SourceFile::Encode(text, encoding); // UTF-16 LE with FF FE
  if (bigEndian)
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
      std::swap(bytes[i], bytes[i + 1]);
  return true;
}

namespace {

// A buffer that keeps its size from file to file and grows without copying or clearing what
// it held: fresh large buffers for every file would make the threads wait on each other in
// the kernel, and clearing them costs as much as reading.
struct TReadBuffer {
  std::unique_ptr<char[]> Data;
  size_t Size = 0;
  char *Reserve(size_t n) {
    if (Size < n) {
      Data.reset();
      // Most source files fit the first size; larger ones double it, so it grows a few times.
      Size = std::max({n, Size * 2, size_t(1) << 20});
      Data.reset(new char[Size]);
    }
    return Data.get();
  }
};

// The folder of the last file opened, so the next file of the same folder is opened relative
// to it rather than by a walk along its whole path.
struct TFolderHandle {
  QString Path;
  int Fd = -1;
  void Close() {
    if (Fd >= 0)
      ::close(Fd);
    Fd = -1;
    Path.clear();
  }
  ~TFolderHandle() { Close(); }
};

thread_local TReadBuffer buffer;
thread_local TFolderHandle folder;

// The calling thread keeps no large buffer and no open folder once its search is over.
void releaseBuffers() {
  buffer = TReadBuffer();
  folder.Close();
}

int openFile(const QString &path) {
  const qsizetype slash = path.lastIndexOf(u'/');
  if (slash <= 0)
    return ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  const QStringView dir = QStringView(path).first(slash);
  if (folder.Fd < 0 || folder.Path != dir) {
    folder.Close();
    folder.Fd = ::open(QFile::encodeName(dir.toString()).constData(), O_RDONLY | O_CLOEXEC | O_DIRECTORY);
    if (folder.Fd < 0)
      return ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    folder.Path = dir.toString();
  }
  return ::openat(folder.Fd, QFile::encodeName(QStringView(path).sliced(slash + 1).toString()).constData(),
                  O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
}

// Reads a regular file into the thread's buffer. False when the file cannot be read this way
// (the caller then reads it the usual way, which names the error).
bool readIntoBuffer(const QString &path, QByteArray &bytes) {
  const int fd = openFile(path);
  if (fd < 0)
    return false;
  struct stat st;
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= SourceFile::MaxFileSize;
  qsizetype got = 0;
  if (ok) {
    // Up to one byte more than the size said, to notice a file that grew; once the stated size
    // is in, a short read has met the end (before that, it is only a partial read).
    const qsizetype want = qsizetype(st.st_size) + 1;
    char *data = buffer.Reserve(size_t(want));
    while (got < want) {
      const ssize_t n = ::read(fd, data + got, size_t(want - got));
      if (n < 0) {
        ok = false;
        break;
      }
      got += n;
      if (n == 0 || got >= qsizetype(st.st_size))
        break;
    }
    ok = ok && got <= st.st_size;
  }
  ::close(fd);
  if (ok)
    bytes = QByteArray::fromRawData(buffer.Data.get(), got);
  return ok;
}

inline uchar lowerAscii(uchar c) { return c | (unsigned(c - 'A') < 26u ? 0x20 : 0); }

inline bool equalAt(const char *p, const QByteArray &needle, bool caseless) {
  const qsizetype m = needle.size();
  if (!caseless)
    return std::memcmp(p, needle.constData(), size_t(m)) == 0;
  for (qsizetype k = 0; k < m; ++k)
    if (lowerAscii(uchar(p[k])) != uchar(needle[k]))
      return false;
  return true;
}

// Tries the places i, i + 1, ... of p[0, n) for the needle, sixteen at a time, on the needle's
// first and last byte; only where both agree is the rest compared. Returns the
// position, or the first place not tried (at most n - m + 1) with found false.
#ifdef __SSE2__
qsizetype findBlocks16(const char *p, qsizetype n, qsizetype i, const QByteArray &needle, bool caseless, bool &found) {
  const qsizetype m = needle.size();
  const uchar first = uchar(needle[0]), last = uchar(needle[m - 1]);
  const auto foldOf = [&](uchar c) { return char(caseless && unsigned(c - 'a') < 26u ? 0x20 : 0); };
  const __m128i f = _mm_set1_epi8(char(first)), l = _mm_set1_epi8(char(last));
  const __m128i foldF = _mm_set1_epi8(foldOf(first)), foldL = _mm_set1_epi8(foldOf(last));
  for (; i + m - 1 + 16 <= n; i += 16) {
    const __m128i a = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i)), foldF);
    const __m128i b = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i + m - 1)), foldL);
    unsigned mask = unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, f), _mm_cmpeq_epi8(b, l))));
    while (mask) {
      const qsizetype at = i + __builtin_ctz(mask);
      if (equalAt(p + at, needle, caseless)) {
        found = true;
        return at;
      }
      mask &= mask - 1;
    }
  }
  return i;
}
#endif

// The first position at or after from where the needle stands in p[0, n), or -1. Caseless: the
// needle is in lower case and ASCII letters of the text match in either case.
qsizetype findNeedle(const char *p, qsizetype n, qsizetype from, const QByteArray &needle, bool caseless) {
  const qsizetype m = needle.size();
  if (m == 0)
    return from <= n ? from : -1;
  qsizetype i = from;
#ifdef __SSE2__
  bool found = false;
  i = findBlocks16(p, n, i, needle, caseless, found);
  if (found)
    return i;
#endif
  for (; i + m <= n; ++i)
    if (equalAt(p + i, needle, caseless))
      return i;
  return -1;
}

// The line breaks in p[from, to) of a text of n bytes: LF, CR LF (once) and a lone CR. Returns
// their number; lineStart becomes the position after the last of them, if any.
qsizetype countBreaks(const char *p, qsizetype n, qsizetype from, qsizetype to, qsizetype &lineStart) {
  qsizetype count = 0, i = from;
#ifdef __SSE2__
  const __m128i lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r');
  // The byte after each one is looked at too, so a block ends one before the text does.
  for (; i + 16 <= to && i + 17 <= n; i += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i + 1));
    const __m128i loneCr = _mm_andnot_si128(_mm_cmpeq_epi8(b, lf), _mm_cmpeq_epi8(a, cr));
    const __m128i breaks = _mm_or_si128(_mm_cmpeq_epi8(a, lf), loneCr);
    if (const unsigned mask = unsigned(_mm_movemask_epi8(breaks))) {
      count += __builtin_popcount(mask);
      lineStart = i + (31 - __builtin_clz(mask)) + 1;
    }
  }
#endif
  for (; i < to; ++i)
    if (p[i] == '\n' || (p[i] == '\r' && !(i + 1 < n && p[i + 1] == '\n'))) {
      ++count;
      lineStart = i + 1;
    }
  return count;
}

// The lines of a file (no UTF-16) that hold the needle, found in its bytes: f(line number,
// line start, needle position, line end, utf8) for each, in order. utf8 tells how the editor's
// loading decodes the file. first: where the needle was found first.
template <class F>
void forEachNeedleLine(const QByteArray &bytes, const QByteArray &needle, bool caseless, qsizetype first, F &&f) {
  const char *p = bytes.constData();
  const qsizetype n = bytes.size();
  qsizetype begin = 0;
  bool utf8;
  if (bytes.startsWith("\xEF\xBB\xBF") && QByteArrayView(bytes).sliced(3).isValidUtf8()) {
    utf8 = true;
    begin = 3;
  } else {
    // A file of ASCII bytes reads the same either way; a mark before bytes that are no UTF-8
    // belongs to the text (ANSI).
    utf8 = !bytes.startsWith("\xEF\xBB\xBF") && QByteArrayView(bytes).isValidUtf8();
  }
  int line = 1;
  qsizetype lineStart = begin;
  for (qsizetype from = begin; from < n;) {
    const qsizetype at = first >= from ? first : findNeedle(p, n, from, needle, caseless);
    first = -1;
    if (at < 0)
      break;
    line += int(countBreaks(p, n, from, at, lineStart));
    qsizetype end = at;
    while (end < n && p[end] != '\n' && p[end] != '\r')
      ++end;
    f(line, lineStart, at, end, utf8);
    // on with the next line
    from = end;
    if (from < n) {
      from += (p[from] == '\r' && from + 1 < n && p[from + 1] == '\n') ? 2 : 1;
      ++line;
    }
    lineStart = from;
  }
}

QString decodeLine(const char *p, qsizetype start, qsizetype end, bool utf8) {
  return utf8 ? QString::fromUtf8(p + start, end - start) : Win1252::Decode(p + start, end - start);
}

// A plain search for ASCII text (no replacement, no whole words): one hit a line, at its first
// occurrence, with the columns the decoded text would give (UTF-16 units).
void searchPlainBytes(const QByteArray &bytes, const QByteArray &needle, bool caseless, qsizetype first,
                      QList<TSearchHit> &hits) {
  const char *p = bytes.constData();
  const auto hit = [&](int line, qsizetype start, qsizetype at, qsizetype end, bool utf8) {
    qsizetype column = at - start;
    if (utf8) {
      column = 0;
      for (qsizetype i = start; i < at; ++i) {
        const uchar b = uchar(p[i]);
        column += (b & 0xC0) != 0x80 ? (b >= 0xF0 ? 2 : 1) : 0;
      }
    }
    hits.append({line, int(column) + 1, int(column + needle.size()) + 1, decodeLine(p, start, end, utf8)});
  };
  forEachNeedleLine(bytes, needle, caseless, first, hit);
}

// Any other search without replacement whose every match holds the needle: only the lines with
// the needle can match, and only they are decoded and searched.
void searchNeedleLines(const QByteArray &bytes, const QByteArray &needle, bool caseless, qsizetype first,
                       const TSearchPattern &pattern, const TGrepParams &params, QList<TSearchHit> &hits) {
  const char *p = bytes.constData();
  const auto line = [&](int number, qsizetype start, qsizetype, qsizetype end, bool utf8) {
    const qsizetype before = hits.size();
    SearchText(decodeLine(p, start, end, utf8), pattern, params, hits);
    for (qsizetype i = before; i < hits.size(); ++i)
      hits[i].Line = number;
  };
  forEachNeedleLine(bytes, needle, caseless, first, line);
}

} // namespace

TGrepFileResult TFolderSearch::SearchDiskFile(const QString &path, const TSearchPattern &pattern) const {
  TGrepFileResult r;
  r.FileName = path;
  try {
    QByteArray bytes;
    if (!readIntoBuffer(path, bytes))
      bytes = SourceFile::ReadFileBytes(path);
    const bool utf16 = bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
    if (bytesFilter_ && !utf16) {
      // Searching for hits begins where the file holds the needle; without it, nothing can match.
      const qsizetype first = findNeedle(bytes.constData(), bytes.size(), 0, needle_, bytesCaseless_);
      if (first < 0)
        return r;
      if (!params_.Replace) {
        if (bytesPlain_)
          searchPlainBytes(bytes, needle_, bytesCaseless_, first, r.Hits);
        else
          searchNeedleLines(bytes, needle_, bytesCaseless_, first, pattern, params_, r.Hits);
        return r;
      }
    }
    const SourceFile::DecodedText d = SourceFile::DecodeWithoutLineBreak(bytes);
    QString replaced;
    r.Changed = SearchText(d.Text, pattern, params_, r.Hits, params_.Replace ? &replaced : nullptr);
    if (r.Changed) {
      QByteArray out;
      if (!EncodeLike(replaced, d.Encoding, d.BOM, d.BigEndian, out))
        throw EFileError(QStringLiteral("Die Ersetzung lässt sich in ") + d.Encoding +
                         QStringLiteral(" nicht speichern."));
      r.Output = out;
    }
  } catch (const Exception &e) {
    r.Error = e.Message;
  } catch (const std::exception &e) {
    // Nothing may leave a worker thread; a file too big for memory is reported like any other.
    r.Error = QString::fromLocal8Bit(e.what());
  }
  return r;
}

void TFolderSearch::WriteOutput(TGrepFileResult &r) {
  if (!r.Output)
    return;
  try {
    SourceFile::WriteFile(r.FileName, *r.Output, false);
  } catch (const Exception &e) {
    r.Error = e.Message;
  }
  r.Output.reset();
}

TGrepFileResult TFolderSearch::SearchFile(const QString &path) const {
  QString text;
  if (OpenText && OpenText(path, text)) {
    TGrepFileResult r;
    r.FileName = path;
    r.OpenText = true;
    QString replaced;
    r.Changed = SearchText(text, pattern_, params_, r.Hits, params_.Replace ? &replaced : nullptr);
    if (r.Changed && SetOpenText)
      SetOpenText(path, replaced);
    return r;
  }
  TGrepFileResult r = SearchDiskFile(path, pattern_);
  WriteOutput(r);
  return r;
}

int TFolderSearch::Run(const QString &folder, const QString &mask, bool includeSubdirs) {
  aborted_ = false;
  if (folder.trimmed().isEmpty() || pattern_.IsEmpty())
    return 0;
  QStringList files;
  Collect(QDir::cleanPath(folder), NormalizedMask(mask), includeSubdirs, files);
  if (aborted_ || files.isEmpty())
    return 0;
  // Results come in the order of their paths, as people read a listing, not the disk's order.
  std::sort(files.begin(), files.end());

  // Files with an open editor are searched here, on the calling thread, in their turn; the
  // workers take the others from a shared counter and leave each result in its slot.
  const qsizetype n = files.size();
  std::vector<char> open(static_cast<size_t>(n), 0);
  if (OpenText) {
    QString unused;
    for (qsizetype i = 0; i < n; ++i)
      open[size_t(i)] = OpenText(files[i], unused) ? 1 : 0;
  }
  std::vector<TGrepFileResult> results(static_cast<size_t>(n));
  std::unique_ptr<std::atomic<bool>[]> done(new std::atomic<bool>[size_t(n)]);
  for (qsizetype i = 0; i < n; ++i)
    done[size_t(i)] = false;
  std::atomic<qsizetype> next{0};
  std::atomic<bool> stop{false};
  std::mutex mutex;
  std::condition_variable finished, taken;
  // Replacing keeps the new texts until their files are written: the workers stay this many
  // files ahead of the hand-over, which bounds the memory they hold.
  const qsizetype ahead = params_.Replace ? 64 : n;
  qsizetype handedOver = 0;
  const auto work = [&] {
    // Each worker matches with an expression of its own rather than sharing one.
    const TSearchPattern pattern = pattern_.Clone();
    for (qsizetype i; !stop && (i = next.fetch_add(1)) < n;) {
      if (i >= ahead) {
        std::unique_lock<std::mutex> lock(mutex);
        taken.wait(lock, [&] { return stop || i < handedOver + ahead; });
        if (stop)
          break;
      }
      if (!open[size_t(i)])
        results[size_t(i)] = SearchDiskFile(files[i], pattern);
      {
        std::lock_guard<std::mutex> lock(mutex);
        done[size_t(i)] = true;
      }
      finished.notify_one();
    }
  };
  const int threads = Threads > 0 ? Threads : int(std::min(8u, std::max(1u, std::thread::hardware_concurrency())));
  // One thread searches each file in its turn below, so it still polls between files.
  std::vector<std::thread> pool;
  for (int k = 0; k < threads && threads > 1; ++k)
    pool.emplace_back(work);

  int count = 0;
  std::chrono::steady_clock::time_point lastPoll; // the first poll comes at once
  const auto poll = [&] {
    const auto now = std::chrono::steady_clock::now();
    if (now - lastPoll < std::chrono::milliseconds(30))
      return;
    lastPoll = now;
    if (Aborted && Aborted())
      aborted_ = true;
  };
  for (qsizetype i = 0; i < n && !aborted_; ++i) {
    if (pool.empty()) {
      TGrepFileResult r = open[size_t(i)] ? SearchFile(files[i]) : SearchDiskFile(files[i], pattern_);
      WriteOutput(r);
      ++count;
      if (OnFile)
        OnFile(r);
      poll();
      continue;
    }
    {
      std::unique_lock<std::mutex> lock(mutex);
      while (!done[size_t(i)]) {
        finished.wait_for(lock, std::chrono::milliseconds(30));
        lock.unlock();
        poll();
        lock.lock();
        if (aborted_)
          break;
      }
    }
    if (aborted_)
      break;
    TGrepFileResult r = open[size_t(i)] ? SearchFile(files[i]) : std::move(results[size_t(i)]);
    WriteOutput(r);
    {
      std::lock_guard<std::mutex> lock(mutex);
      handedOver = i + 1;
    }
    taken.notify_all();
    ++count;
    if (OnFile)
      OnFile(r);
    poll();
  }
  {
    std::lock_guard<std::mutex> lock(mutex);
    stop = true;
  }
  taken.notify_all();
  for (std::thread &t : pool)
    t.join();
  releaseBuffers();
  return count;
}
