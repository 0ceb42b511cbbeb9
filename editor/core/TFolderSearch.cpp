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

// Each thread's own buffers, which keep their size from file to file: fresh large buffers for
// every file would make the threads wait on each other in the kernel.
thread_local std::vector<char> buffer, lowered;

// The calling thread keeps no large buffer once its search is over.
void releaseBuffers() {
  std::vector<char>().swap(buffer);
  std::vector<char>().swap(lowered);
}

// Reads a regular file into the thread's buffer. False when the file cannot be read this way
// (the caller then reads it the usual way, which names the error).
bool readIntoBuffer(const QString &path, QByteArray &bytes) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0)
    return false;
  struct stat st;
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= SourceFile::MaxFileSize;
  qsizetype got = 0;
  if (ok) {
    if (buffer.size() < size_t(st.st_size) + 1)
      buffer.resize(size_t(st.st_size) + 1);
    // Up to one byte more than the size said, to notice a file that grew.
    while (got < qsizetype(buffer.size())) {
      const ssize_t n = ::read(fd, buffer.data() + got, buffer.size() - size_t(got));
      if (n < 0) {
        ok = false;
        break;
      }
      if (n == 0)
        break;
      got += n;
    }
    ok = ok && got <= st.st_size;
  }
  ::close(fd);
  if (ok)
    bytes = QByteArray::fromRawData(buffer.data(), got);
  return ok;
}

bool containsBytes(const char *haystack, qsizetype size, const QByteArray &needle) {
  return ::memmem(haystack, size_t(size), needle.constData(), size_t(needle.size())) != nullptr;
}

// The same for a lower-case needle, ignoring the case of ASCII letters; the lowered copy goes
// into the thread's own buffer.
bool containsBytesCaseless(const QByteArray &haystack, const QByteArray &needle) {
  const qsizetype n = haystack.size();
  if (lowered.size() < size_t(n))
    lowered.resize(size_t(n));
  const unsigned char *in = reinterpret_cast<const unsigned char *>(haystack.constData());
  char *out = lowered.data();
  for (qsizetype i = 0; i < n; ++i)
    out[i] = char(in[i] | (unsigned(in[i] - 'A') < 26u ? 0x20 : 0));
  return containsBytes(out, n, needle);
}

// The lines of a file (no UTF-16) that hold the needle, found in its bytes (hay: the bytes, or
// their lowered copy): f(line number, line start, needle position, line end, utf8) for each, in
// order. utf8 tells how the editor's loading decodes the file.
template <class F> void forEachNeedleLine(const QByteArray &bytes, const char *hay, const QByteArray &needle, F &&f) {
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
    const void *found = ::memmem(hay + from, size_t(n - from), needle.constData(), size_t(needle.size()));
    if (!found)
      break;
    const qsizetype at = static_cast<const char *>(found) - hay;
    for (qsizetype i = from; i < at; ++i)
      if (p[i] == '\n' || (p[i] == '\r' && !(i + 1 < n && p[i + 1] == '\n'))) {
        ++line;
        lineStart = i + 1;
      }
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
void searchPlainBytes(const QByteArray &bytes, const char *hay, const QByteArray &needle, QList<TSearchHit> &hits) {
  const char *p = bytes.constData();
  forEachNeedleLine(bytes, hay, needle, [&](int line, qsizetype start, qsizetype at, qsizetype end, bool utf8) {
    qsizetype column = at - start;
    if (utf8) {
      column = 0;
      for (qsizetype i = start; i < at; ++i) {
        const uchar b = uchar(p[i]);
        column += (b & 0xC0) != 0x80 ? (b >= 0xF0 ? 2 : 1) : 0;
      }
    }
    hits.append({line, int(column) + 1, int(column + needle.size()) + 1, decodeLine(p, start, end, utf8)});
  });
}

// Any other search without replacement whose every match holds the needle: only the lines with
// the needle can match, and only they are decoded and searched.
void searchNeedleLines(const QByteArray &bytes, const char *hay, const QByteArray &needle, const TSearchPattern &pattern,
                       const TGrepParams &params, QList<TSearchHit> &hits) {
  const char *p = bytes.constData();
  forEachNeedleLine(bytes, hay, needle, [&](int line, qsizetype start, qsizetype, qsizetype end, bool utf8) {
    const qsizetype first = hits.size();
    SearchText(decodeLine(p, start, end, utf8), pattern, params, hits);
    for (qsizetype i = first; i < hits.size(); ++i)
      hits[i].Line = line;
  });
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
    if (bytesFilter_ && !utf16 &&
        !(bytesCaseless_ ? containsBytesCaseless(bytes, needle_) : containsBytes(bytes.constData(), bytes.size(), needle_)))
      return r;
    if (bytesFilter_ && !utf16 && !params_.Replace) {
      const char *hay = bytesCaseless_ ? lowered.data() : bytes.constData();
      if (bytesPlain_)
        searchPlainBytes(bytes, hay, needle_, r.Hits);
      else
        searchNeedleLines(bytes, hay, needle_, pattern, params_, r.Hits);
      return r;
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
