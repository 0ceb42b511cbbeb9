#include "editor/core/TFolderSearch.h"

#include "platform/ByteScans.h"
#include "platform/FileAccess.h"
#include "platform/Win1252.h"
#include "util/Paths.h"
#include "util/SourceFile.h"

#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <limits>
#include <memory>
#include <mutex>
#include <cstring>
#include <dirent.h>
#include <sched.h>
#include <fcntl.h>
#include <unistd.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <thread>
#include <vector>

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

// The paths of the files to search, in the order of their paths, as the file system names
// them (each followed by a NUL), with what the search found in each. One thread adds to the
// list while others read what it holds so far: paths and entries stand in blocks that are
// filled one after the other and never moved, and Count() publishes them.
class TFolderSearch::TFileList {
public:
  struct TEntry {
    QByteArrayView Native;
    std::atomic<bool> Done{false};
    std::unique_ptr<TGrepFileResult> Result; // only a result with something to tell
  };
  TFileList() : table_(static_cast<TEntry **>(std::calloc(kChunks, sizeof(TEntry *)))) {
    if (!table_)
      throw std::bad_alloc();
  }
  ~TFileList() {
    for (size_t c = 0; c < kChunks && table_[c]; ++c)
      delete[] table_[c];
    std::free(table_);
  }
  TFileList(const TFileList &) = delete;
  TFileList &operator=(const TFileList &) = delete;
  // False when the list is full (some hundred million files).
  bool Add(const QByteArray &path) {
    const qsizetype i = count_.load(std::memory_order_relaxed);
    const size_t chunk = size_t(i) / kChunk;
    if (chunk >= kChunks)
      return false;
    const size_t need = size_t(path.size()) + 1;
    if (blocks_.empty() || used_ + need > blockSize_) {
      blockSize_ = std::max<size_t>(kBlock, need);
      blocks_.push_back(std::make_unique<char[]>(blockSize_));
      used_ = 0;
    }
    char *at = blocks_.back().get() + used_;
    std::memcpy(at, path.constData(), need); // with the NUL after the bytes
    used_ += need;
    if (!table_[chunk])
      table_[chunk] = new TEntry[kChunk];
    table_[chunk][size_t(i) % kChunk].Native = QByteArrayView(at, path.size());
    count_.store(i + 1, std::memory_order_release);
    return true;
  }
  qsizetype Count() const { return count_.load(std::memory_order_acquire); }
  TEntry &At(qsizetype i) const { return table_[size_t(i) / kChunk][size_t(i) % kChunk]; }
  QByteArrayView Native(qsizetype i) const { return At(i).Native; }
  QString Path(qsizetype i) const { return QFile::decodeName(Native(i).toByteArray()); }

private:
  static constexpr size_t kBlock = 64 * 1024, kChunk = 4096, kChunks = 1 << 16;
  std::vector<std::unique_ptr<char[]>> blocks_;
  size_t used_ = 0, blockSize_ = 0;
  TEntry **table_; // kChunks chunks of kChunk entries, made as they are needed
  std::atomic<qsizetype> count_{0};
};

namespace {

// An entry of a folder as the walk sorts it: a file by its name, a sub-folder by its name and
// "/", so that the files come in the order of their whole paths.
struct TFolderEntry {
  QByteArray Name; // as the file system has it
  QString Text;    // decoded, when any name of the folder is not ASCII
  bool Folder;
};

bool asciiLess(const TFolderEntry &a, const TFolderEntry &b) {
  const qsizetype n = std::min(a.Name.size(), b.Name.size());
  if (const int c = std::memcmp(a.Name.constData(), b.Name.constData(), size_t(n)))
    return c < 0;
  // one name begins the other: a folder's "/" follows the shorter
  const auto after = [&](const TFolderEntry &e) { return n < e.Name.size() ? int(uchar(e.Name[n])) : e.Folder ? '/' : -1; };
  const int x = after(a), y = after(b);
  if (x != y || x < 0)
    return x < y;
  // both end there: a file "n" before a folder "n/"
  return !a.Folder && b.Folder;
}

bool textLess(const TFolderEntry &a, const TFolderEntry &b) {
  const QString x = a.Folder ? a.Text + u'/' : a.Text, y = b.Folder ? b.Text + u'/' : b.Text;
  return x < y;
}

} // namespace

namespace {
// The entries of a folder to walk, sorted, without links; false when it cannot be read or
// stop() says so while it is read.
template <class TStop>
bool listFolder(const QByteArray &folder, const QString &mask, bool includeSubdirs, std::vector<TFolderEntry> &entries,
                TStop &&stop) {
  // readdir keeps the file system's order and tells links apart without a stat per entry.
  DIR *dir = opendir(folder.constData());
  if (!dir)
    return false;
  const QByteArray base = folder.endsWith('/') ? folder : folder + '/';
  const bool everyFile = mask == QLatin1String("*.*");
  bool ascii = true, stopped = false;
  while (dirent *entry = readdir(dir)) {
    if ((stopped = stop()))
      break;
    const char *name = entry->d_name;
    if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
      continue;
    unsigned char type = entry->d_type;
    if (type == DT_UNKNOWN) {
      const QByteArray full = base + name;
      struct stat st;
      if (lstat(full.constData(), &st) != 0)
        continue;
      type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : S_ISLNK(st.st_mode) ? DT_LNK : 0;
    }
    // Links are passed over, to files as to folders: a replacement would otherwise write
    // outside the tree, or put a file in the link's place.
    if ((type != DT_DIR || !includeSubdirs) && type != DT_REG)
      continue;
    const QByteArray bytes(name);
    if (type == DT_REG && !everyFile && !TFolderSearch::MatchesMask(QFile::decodeName(bytes), mask))
      continue;
    ascii = ascii && SourceFile::IsAscii(bytes);
    entries.push_back({bytes, QString(), type == DT_DIR});
  }
  closedir(dir);
  if (stopped)
    return false;
  // The order of the paths as strings: for ASCII names that of their bytes.
  if (ascii) {
    std::sort(entries.begin(), entries.end(), asciiLess);
  } else {
    for (TFolderEntry &e : entries)
      e.Text = QFile::decodeName(e.Name);
    std::sort(entries.begin(), entries.end(), textLess);
  }
  return true;
}
} // namespace

void TFolderSearch::Collect(const QByteArray &folder, const QString &mask, bool includeSubdirs,
                            const std::function<bool(const QByteArray &path)> &add, bool polls) {
  std::vector<TFolderEntry> entries;
  if (!listFolder(folder, mask, includeSubdirs, entries, [&] {
        if (polls && Aborted && (++polls_ % 256) == 0 && Aborted())
          aborted_ = true;
        return aborted_.load();
      }))
    return;
  const QByteArray base = folder.endsWith('/') ? folder : folder + '/';
  for (const TFolderEntry &e : entries) {
    if (aborted_)
      return;
    if (e.Folder)
      Collect(base + e.Name, mask, includeSubdirs, add, polls);
    else if (!add(base + e.Name))
      return;
  }
}

void TFolderSearch::CollectInParts(const QByteArray &root, const QString &mask, TFileList &files, int threads,
                                   const std::function<void()> &added) {
  // The parts in the order of the walk: runs of files, each given, and folders, each walked by
  // itself: the root's, or where it has few folders, those of its folders. A folder's listing
  // is most of a walk's time, so the parts are walked at once, each into a list of its own,
  // which joins the files once the parts before it have; the first part not yet joined adds
  // its files as it finds them.
  struct TPart {
    QByteArray Folder; // to walk; empty: Files are given
    std::vector<QByteArray> Files;
    bool Done = false;
  };
  const auto stop = [&] { return aborted_.load(); };
  const auto partsOf = [&](const QByteArray &folder, const std::vector<TFolderEntry> &entries, std::vector<TPart> &parts) {
    const QByteArray base = folder.endsWith('/') ? folder : folder + '/';
    for (const TFolderEntry &e : entries) {
      if (e.Folder)
        parts.push_back({base + e.Name, {}, false});
      else if (!parts.empty() && parts.back().Folder.isEmpty())
        parts.back().Files.push_back(base + e.Name);
      else
        parts.push_back({QByteArray(), {base + e.Name}, false});
    }
  };
  std::vector<TFolderEntry> entries;
  std::vector<TPart> parts;
  if (!listFolder(root, mask, true, entries, stop))
    return;
  partsOf(root, entries, parts);
  const auto folders = std::count_if(parts.begin(), parts.end(), [](const TPart &p) { return !p.Folder.isEmpty(); });
  if (folders < 4 * threads) {
    std::vector<TPart> deeper;
    for (TPart &part : parts) {
      entries.clear();
      if (part.Folder.isEmpty())
        deeper.push_back(std::move(part));
      else if (listFolder(part.Folder, mask, true, entries, stop))
        partsOf(part.Folder, entries, deeper);
    }
    parts.swap(deeper);
  }
  if (aborted_)
    return;
  std::mutex mutex;
  size_t joined = 0; // the parts whose files are all in the list
  bool full = false;
  unsigned streamed = 0; // files the first part not yet joined added by themselves
  // With the mutex held: the part's files so far, into the list.
  const auto join = [&](TPart &part) {
    for (const QByteArray &path : part.Files)
      if (!full && !files.Add(path))
        full = true;
    part.Files = std::vector<QByteArray>();
  };
  std::atomic<size_t> next{0};
  const auto walk = [&] {
    for (size_t k; (k = next++) < parts.size() && !aborted_;) {
      TPart &part = parts[k];
      if (!part.Folder.isEmpty())
        Collect(part.Folder, mask, true, [&](const QByteArray &path) {
          bool tell = false;
          {
            std::lock_guard<std::mutex> lock(mutex);
            if (joined != k) {
              part.Files.push_back(path);
              return true;
            }
            join(part);
            full = full || !files.Add(path);
            if (full)
              return false;
            tell = ++streamed % 16 == 0;
          }
          if (tell)
            added();
          return true;
        }, false);
      {
        std::lock_guard<std::mutex> lock(mutex);
        part.Done = true;
        for (; joined < parts.size() && parts[joined].Done; ++joined)
          join(parts[joined]);
      }
      added();
    }
  };
  std::vector<std::thread> helpers;
  for (int k = 1; k < std::min<int>(threads, int(parts.size())); ++k)
    helpers.emplace_back(walk);
  walk();
  for (std::thread &t : helpers)
    t.join();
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

// A buffer that keeps its size from file to file. It holds a piece of a file at a time (a whole
// file when it fits), so it stays small: fresh pages for every large file would cost a fault
// each, and threads that fault wait on each other in the kernel.
struct TReadBuffer {
  QByteArray Data; // made of two-megabyte pages from that size on
  size_t Size = 0;
  char *Reserve(size_t n) {
    if (Size < n) {
      Data = QByteArray();
      Size = std::max(n, Size * 2);
      Data = PlatformFiles::LargeBuffer(qsizetype(Size));
    }
    return Data.data();
  }
  // Room for n bytes that keeps the first kept bytes.
  char *Grow(size_t n, size_t kept) {
    if (Size >= n)
      return Data.data();
    const size_t size = std::max(n, Size * 2);
    QByteArray data = PlatformFiles::LargeBuffer(qsizetype(size));
    std::memcpy(data.data(), Data.constData(), kept);
    Data = std::move(data);
    Size = size;
    return Data.data();
  }
};
thread_local TReadBuffer buffer;
// A file's text, decoded into room the thread keeps; a line of ASCII widened for matching.
thread_local SourceFile::DecodedText decoded;
thread_local QString wideLine, widePiece;

// The processors this process may run on (a machine's share, a container's).
int availableCpus() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0)
    return std::max(1, CPU_COUNT(&set));
  return int(std::max(1u, std::thread::hardware_concurrency()));
}

// Room for n characters in text, kept from file to file: from two megabytes on made of pages
// of that size, as the read buffer is.
void reserveText(QString &text, qsizetype n) {
  const qsizetype had = text.capacity();
  if (had >= n)
    return;
  text = QString();
  text.reserve(std::max({n, qsizetype(64 * 1024), 2 * had}));
#ifdef MADV_HUGEPAGE
  constexpr quintptr huge = quintptr(2) << 20;
  const quintptr at = quintptr(text.data()), end = at + quintptr(text.capacity()) * 2;
  const quintptr from = (at + huge - 1) & ~(huge - 1), to = end & ~(huge - 1);
  if (to > from)
    ::madvise(reinterpret_cast<void *>(from), to - from, MADV_HUGEPAGE);
#endif
}

// The calling thread keeps no buffers once its search is over.
void releaseBuffers() {
  buffer = TReadBuffer();
  decoded = SourceFile::DecodedText();
  wideLine = QString();
  widePiece = QString();
}

// path: a NUL follows its bytes. By its whole path: opening files relative to their folder
// saves little, and threads that take the files of a folder in turn would each open it.
int openFile(QByteArrayView path) { return ::open(path.data(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW); }

// An open regular file, read by pieces; closed with the object.
class TOpenFile {
public:
  explicit TOpenFile(QByteArrayView path) : fd_(openFile(path)) {
    struct stat st;
    ok_ = fd_ >= 0 && ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= SourceFile::MaxFileSize;
    size_ = ok_ ? qint64(st.st_size) : 0;
  }
  ~TOpenFile() {
    if (fd_ >= 0)
      ::close(fd_);
  }
  TOpenFile(const TOpenFile &) = delete;
  TOpenFile &operator=(const TOpenFile &) = delete;
  // False when the file cannot be read this way (the caller then reads it the usual way,
  // which names the error).
  bool Ok() const { return ok_; }
  qint64 Size() const { return size_; }
  bool AtEnd() const { return atEnd_; }
  // Up to n bytes into data; false on an error. Once the stated size is in, the end counts as
  // met: a file that grew meanwhile shows it by the bytes beyond, which are read too.
  bool Read(char *data, qsizetype n, qsizetype &got) {
    got = 0;
    while (got < n && !atEnd_) {
      const ssize_t r = ::read(fd_, data + got, size_t(n - got));
      if (r < 0) {
        if (errno == EINTR)
          continue;
        ok_ = false;
        return false;
      }
      got += r;
      read_ += r;
      if (r == 0 || read_ == size_)
        atEnd_ = true;
      if (read_ > SourceFile::MaxFileSize) {
        ok_ = false;
        return false;
      }
    }
    return true;
  }

private:
  int fd_;
  bool ok_ = false, atEnd_ = false;
  qint64 size_ = 0, read_ = 0;
};


// How often each ASCII byte stands in program sources, as a rank (0 the rarest, 127 the most
// frequent); the needle is looked for by its two rarest bytes, which then seldom match where
// the needle does not stand.
constexpr quint8 kByteRank[128] = {
    0,   18,  19,  1,   2,   3,   4,   36,  5,   171, 246, 6,   7,   103, 8,   9,   23,  24,  10,  11,  12,  20,
    13,  14,  100, 21,  15,  81,  16,  17,  25,  26,  255, 166, 189, 168, 212, 160, 165, 197, 229, 230, 228, 181,
    239, 222, 220, 206, 241, 223, 217, 203, 193, 194, 192, 187, 191, 196, 237, 240, 179, 210, 180, 161, 182, 221,
    198, 219, 211, 225, 215, 188, 185, 218, 172, 173, 208, 202, 207, 209, 213, 169, 216, 226, 224, 190, 186, 184,
    178, 177, 162, 175, 201, 174, 167, 227, 158, 250, 235, 243, 242, 254, 236, 231, 234, 249, 183, 195, 245, 233,
    252, 248, 238, 170, 251, 247, 253, 244, 214, 204, 205, 232, 176, 199, 163, 200, 159, 22};

} // namespace

// A needle and where its two rarest bytes stand in it. Caseless: the needle is in lower case
// and ASCII letters of the text match in either case.
struct TNeedleText {
  QByteArray Text;
  qsizetype Rare1 = 0, Rare2 = 0;
  bool Caseless = false;
  TNeedleText(const QByteArray &text, bool caseless) : Text(text), Caseless(caseless) {
    const auto rank = [&](qsizetype i) { return kByteRank[uchar(text[i]) & 127]; };
    for (qsizetype i = 1; i < text.size(); ++i)
      if (rank(i) < rank(Rare1))
        Rare1 = i;
    // The second: the rarest of another byte value, else any other place.
    Rare2 = Rare1 == text.size() - 1 ? 0 : text.size() - 1;
    bool other = false;
    for (qsizetype i = 0; i < text.size(); ++i)
      if (text[i] != text[Rare1] && (!other || rank(i) < rank(Rare2))) {
        Rare2 = i;
        other = true;
      }
  }
  Scan::TNeedleBytes Bytes() const { return {Text.constData(), Text.size(), Rare1, Rare2, Caseless}; }
};

// The needles, one of which every match holds (mostly one). Folds: a needle's "k" or "s" may
// also stand as the Kelvin sign or the long s, which only UTF-8 can hold (E2 84 AA, C5 BF): a
// line with either may match too.
struct TSearchNeedle {
  std::vector<TNeedleText> Texts;
  bool Folds = false;
  TSearchNeedle(const QList<QByteArray> &texts, bool caseless, bool folds) : Folds(folds) {
    for (const QByteArray &t : texts)
      Texts.emplace_back(t, caseless);
  }
};

namespace {

using TNeedle = TSearchNeedle;

qsizetype findNeedle(const char *p, qsizetype n, qsizetype from, const TNeedleText &needle) {
  return Scan::FindNeedle(p, n, from, needle.Bytes());
}

// Where in p[from, n) a line may match: a needle, or where they fold, a character as above.
// The places found last are kept, so that a piece is looked through once for each needle.
class TCandidates {
public:
  TCandidates(const char *p, qsizetype n, const TNeedle &needle) : p_(p), n_(n), needle_(needle) {
    if (needle.Texts.size() > 1)
      at_.assign(needle.Texts.size(), -2);
  }
  qsizetype Next(qsizetype from) {
    qsizetype next = -1;
    if (at_.empty()) {
      if (needleAt_ != -1 && needleAt_ < from)
        needleAt_ = findNeedle(p_, n_, from, needle_.Texts.front());
      next = needleAt_;
    } else {
      for (size_t k = 0; k < at_.size(); ++k) {
        if (at_[k] != -1 && at_[k] < from)
          at_[k] = findNeedle(p_, n_, from, needle_.Texts[k]);
        if (at_[k] >= 0 && (next < 0 || at_[k] < next))
          next = at_[k];
      }
    }
    if (!needle_.Folds)
      return next;
    if (foldedAt_ != -1 && foldedAt_ < from)
      foldedAt_ = Scan::FindKelvinOrLongS(p_, from, n_);
    return next < 0 ? foldedAt_ : foldedAt_ < 0 ? next : std::min(next, foldedAt_);
  }

private:
  const char *p_;
  qsizetype n_;
  const TNeedle &needle_;
  // -2: not looked for yet, -1: none
  qsizetype needleAt_ = -2, foldedAt_ = -2;
  std::vector<qsizetype> at_; // of each needle, where there are several
};

// The line breaks in p[from, to) of a text of n bytes; lineStart becomes the position after the
// last of them, if any.
qsizetype countBreaks(const char *p, qsizetype n, qsizetype from, qsizetype to, qsizetype &lineStart) {
  return Scan::CountBreaks(p, n, from, to, &lineStart);
}

// The LFs in p[from, to).
qsizetype countLf(const char *p, qsizetype from, qsizetype to) { return Scan::Census(p, from, to).Lf; }

// The line breaks in p[from, to) as countBreaks counts them, for a stretch without hits:
// mostly LFs alone. high: a byte of 0x80 or above is there.
qsizetype tallyBreaks(const char *p, qsizetype n, qsizetype from, qsizetype to, bool &high) {
  const Scan::TCensus census = Scan::Census(p, from, to);
  high = census.High;
  if (!census.Cr)
    return census.Lf;
  qsizetype unused = 0;
  return countBreaks(p, n, from, to, unused);
}

// A line as the editor decodes it, for matching: in a buffer the thread keeps when the line is
// ASCII, which most are.
using TEncoding = TSearchHits::TEncoding;
// ASCII or ANSI bytes as UTF-16 in into, which keeps its room.
QStringView widen(QByteArrayView bytes, QString &into) {
  if (into.capacity() < bytes.size())
    reserveText(into, bytes.size());
  Win1252::Decode(bytes, into);
  return into;
}

// The bytes of a line or piece as text, in into, which keeps its room.
QStringView decodeLine(QByteArrayView bytes, TEncoding encoding, QString &into) {
  if (encoding != TEncoding::Utf8)
    return widen(bytes, into);
  // UTF-8 has no more UTF-16 units than bytes. A mark at a line's start stays a character.
  if (into.capacity() < bytes.size())
    reserveText(into, bytes.size());
  into.resize(bytes.size());
  QStringDecoder decoder(QStringConverter::Utf8,
                         QStringConverter::Flag::ConvertInitialBom | QStringConverter::Flag::Stateless);
  const QChar *end = decoder.appendToBuffer(into.data(), bytes);
  into.resize(end - into.constData());
  return into;
}

// How the hits of a line with the needle are made. A plain search for the needle itself (no
// replacement, no whole words) has one hit a line, at its first occurrence, with the columns
// the decoded text gives (UTF-16 units); any other search that every match holds the needle in
// searches these lines alone. The hits keep the line's bytes as their text.
struct THitMaker {
  bool Plain;
  bool Folds; // the needle's "k" or "s" may stand folded: only ASCII lines take the plain way
  qsizetype NeedleSize;
  const TSearchPattern &Pattern;
  const TGrepParams &Params;
  // bytes: the line as the decoded text holds it; at: where the needle begins there.
  void Make(int line, QByteArrayView bytes, qsizetype at, TEncoding encoding, TSearchHits &hits) const {
    const qsizetype first = hits.size();
    if (Plain && (!Folds || encoding == TEncoding::Ascii)) {
      qsizetype column = at;
      if (encoding == TEncoding::Utf8) {
        column = 0;
        for (qsizetype i = 0; i < at; ++i) {
          const uchar b = uchar(bytes[i]);
          column += (b & 0xC0) != 0x80 ? (b >= 0xF0 ? 2 : 1) : 0;
        }
      }
      hits.Add(line, int(column) + 1, int(column + NeedleSize) + 1);
    } else {
      // decoded from bytes, so of whole characters
      SearchLine(decodeLine(bytes, encoding, wideLine), line, Pattern, Params.WholeWords, hits, true);
      if (hits.size() == first)
        return;
    }
    hits.SetText(first, bytes, encoding);
  }
};

// The hits of a file (no UTF-16) from its bytes, given piece by piece: each piece ends after a
// line break, or at the file's end. A line of ASCII reads the same in every encoding the
// editor's loading may choose, so its hits are made at once; the others wait for the file's
// end, which tells the encoding.
class TNeedleHits {
public:
  TNeedleHits(const TNeedle &needle, const THitMaker &maker) : needle_(needle), maker_(maker) {}
  // The next piece; last: it ends the file.
  void Piece(const char *p, qsizetype n, bool last) {
    // The first line begins at the file's start, a byte-order mark included (so it waits);
    // once the file is in, the mark is cut off its text when the file is UTF-8.
    qsizetype validFrom = 0;
    if (offset_ == 0) {
      bom_ = QByteArrayView(p, n).startsWith("\xEF\xBB\xBF");
      validFrom = bom_ ? 3 : 0;
    }
    // Most files break their lines with LF alone: then a line is found between two LFs. Looked
    // at once the piece has a hit.
    int crs = -1;
    TCandidates candidates(p, n, needle_);
    qsizetype from = 0, lineStart = 0;
    while (from < n) {
      const qsizetype at = candidates.Next(from);
      if (at < 0)
        break;
      if (crs < 0)
        crs = std::memchr(p, '\r', size_t(n)) != nullptr;
      qsizetype end = at;
      if (crs) {
        line_ += int(countBreaks(p, n, from, at, lineStart));
        while (end < n && p[end] != '\n' && p[end] != '\r')
          ++end;
      } else {
        if (const void *lf = memrchr(p + from, '\n', size_t(at - from))) {
          lineStart = static_cast<const char *>(lf) - p + 1;
          line_ += int(countLf(p, from, lineStart));
        }
        const void *lf = std::memchr(p + at, '\n', size_t(n - at));
        end = lf ? static_cast<const char *>(lf) - p : n;
      }
      const QByteArrayView bytes(p + lineStart, end - lineStart);
      if (SourceFile::IsAscii(bytes)) {
        maker_.Make(line_, bytes, at - lineStart, TEncoding::Ascii, hits_);
      } else {
        waiting_.append({line_, offset_ + lineStart, waitingBytes_.size(), bytes.size(), at - lineStart});
        waitingBytes_.append(bytes);
      }
      // on with the next line
      from = end;
      if (from < n) {
        from += (p[from] == '\r' && from + 1 < n && p[from + 1] == '\n') ? 2 : 1;
        ++line_;
      }
      lineStart = from;
    }
    // The rest of the piece: its lines counted, and what it tells of the encoding, which
    // matters only for the lines that wait (the last piece is checked only then).
    bool high = true, tallied = false;
    if (!last && from < n) {
      line_ += int(tallyBreaks(p, n, from, n, high));
      tallied = from <= validFrom;
    }
    if (valid_ && (!last || !waiting_.isEmpty())) {
      if (!tallied)
        high = !SourceFile::IsAscii(QByteArrayView(p + validFrom, n - validFrom));
      valid_ = !high || QByteArrayView(p + validFrom, n - validFrom).isValidUtf8();
    }
    offset_ += n;
  }
  // Once the file is in: its hits in the order of their lines. The file is UTF-8 (after its
  // byte-order mark) when all of it is, else ANSI; a mark before bytes that are no UTF-8
  // belongs to the text.
  void Take(TSearchHits &hits) {
    if (waiting_.isEmpty()) {
      hits = std::move(hits_);
      return;
    }
    TSearchHits waited;
    for (const TWaiting &w : std::as_const(waiting_)) {
      QByteArrayView bytes = QByteArrayView(waitingBytes_).sliced(w.From, w.Size);
      qsizetype at = w.At;
      if (w.Start == 0 && bom_ && valid_) { // the mark is no part of a UTF-8 text
        bytes = bytes.sliced(3);
        at -= 3;
      }
      maker_.Make(w.Line, bytes, at, valid_ ? TEncoding::Utf8 : TEncoding::Ansi, waited);
    }
    hits = TSearchHits::Merged(hits_, waited);
  }

private:
  // A line with the needle, not of ASCII, as it stood in the file: its number, where it
  // begins in the file, where its bytes are kept and where the needle begins in them.
  struct TWaiting {
    int Line;
    qint64 Start;
    qsizetype From, Size;
    qsizetype At;
  };
  const TNeedle &needle_;
  const THitMaker &maker_;
  TSearchHits hits_;
  QList<TWaiting> waiting_;
  QByteArray waitingBytes_;
  qint64 offset_ = 0;
  int line_ = 1;
  bool bom_ = false, valid_ = true;
};

// The hits of a file (no UTF-16) of a search without a needle, from its bytes given piece by
// piece as for TNeedleHits: a piece of ASCII reads the same in every encoding the editor's
// loading may choose, so it is searched at once; the others wait for the file's end, which
// tells the encoding. Each piece is decoded by itself, so the text in hand stays as small as
// the piece. The hits keep their lines' bytes as their text.
class TPieceHits {
public:
  TPieceHits(const TSearchPattern &pattern, const TGrepParams &params) : pattern_(pattern), params_(params) {}
  void Piece(const char *p, qsizetype n, bool last) {
    qsizetype validFrom = 0;
    if (offset_ == 0) {
      bom_ = QByteArrayView(p, n).startsWith("\xEF\xBB\xBF");
      validFrom = bom_ ? 3 : 0;
    }
    if (SourceFile::IsAscii(QByteArrayView(p, n))) {
      line_ = SearchLines(widen(QByteArrayView(p, n), widePiece), line_, pattern_, params_.WholeWords, hits_, true,
                          [&](qsizetype first, qsizetype start, qsizetype length) {
                            hits_.SetText(first, QByteArrayView(p + start, length), TEncoding::Ascii);
                          });
    } else {
      // The last piece waits where it stands: the buffer keeps it until the hits are taken.
      waiting_.append({line_, offset_, last ? -1 : waitingBytes_.size(), n});
      if (last) {
        lastPiece_ = QByteArrayView(p, n);
      } else {
        waitingBytes_.append(p, n);
        qsizetype unused = 0;
        line_ += int(countBreaks(p, n, 0, n, unused));
      }
      valid_ = valid_ && QByteArrayView(p + validFrom, n - validFrom).isValidUtf8();
    }
    offset_ += n;
  }
  // Once the file is in: its hits in the order of their lines. The file is UTF-8 (after its
  // byte-order mark) when all of it is, else ANSI; a mark before bytes that are no UTF-8
  // belongs to the text.
  void Take(TSearchHits &hits) {
    if (waiting_.isEmpty()) {
      hits = std::move(hits_);
      return;
    }
    const TEncoding encoding = valid_ ? TEncoding::Utf8 : TEncoding::Ansi;
    TSearchHits waited;
    for (const TWaiting &w : std::as_const(waiting_)) {
      QByteArrayView bytes = w.From < 0 ? lastPiece_ : QByteArrayView(waitingBytes_).sliced(w.From, w.Size);
      if (w.Start == 0 && bom_ && valid_) // the mark is no part of a UTF-8 text
        bytes = bytes.sliced(3);
      const QStringView text = decodeLine(bytes, encoding, widePiece);
      // Where a line of the text stands in the bytes: ANSI has a byte a character, UTF-8 is
      // followed from hit to hit.
      qsizetype unit = 0, byte = 0;
      SearchLines(text, w.Line, pattern_, params_.WholeWords, waited, true,
                  [&](qsizetype first, qsizetype start, qsizetype length) {
                    if (encoding == TEncoding::Ansi) {
                      waited.SetText(first, bytes.sliced(start, length), encoding);
                      return;
                    }
                    byte = utf8Offset(text, unit, byte, start);
                    unit = start + length;
                    const qsizetype end = utf8Offset(text, start, byte, unit);
                    waited.SetText(first, bytes.sliced(byte, end - byte), encoding);
                    byte = end;
                  });
    }
    hits = TSearchHits::Merged(hits_, waited);
  }

private:
  // The byte in UTF-8 of the text's unit to, from a unit and its byte before it.
  static qsizetype utf8Offset(QStringView text, qsizetype unit, qsizetype byte, qsizetype to) {
    const char16_t *d = text.utf16();
    for (; unit < to; ++unit) {
      const char16_t c = d[unit];
      if (c < 0x80) {
        ++byte;
      } else if (c < 0x800) {
        byte += 2;
      } else if (QChar::isHighSurrogate(c) && unit + 1 < to) {
        byte += 4;
        ++unit;
      } else {
        byte += 3;
      }
    }
    return byte;
  }
  // A piece that waits: the number of its first line, where it begins in the file and where
  // its bytes are kept (-1: the last piece).
  struct TWaiting {
    int Line;
    qint64 Start;
    qsizetype From, Size;
  };
  const TSearchPattern &pattern_;
  const TGrepParams &params_;
  TSearchHits hits_;
  QList<TWaiting> waiting_;
  QByteArray waitingBytes_;
  QByteArrayView lastPiece_;
  qint64 offset_ = 0;
  int line_ = 1;
  bool bom_ = false, valid_ = true;
};

// The rest of a file, after the bytes in hand at the start of the thread's buffer, to lines
// piece by piece, each up to its last line break; a line longer than the buffer makes it grow.
// False when a read fails, which leaves the file to the usual reading, which names the error.
template <class TLines> bool readInPieces(TOpenFile &file, char *data, qsizetype have, TLines &lines) {
  for (;;) {
    qsizetype end = have;
    if (!file.AtEnd()) {
      if (const void *lf = memrchr(data, '\n', size_t(have))) {
        end = static_cast<const char *>(lf) - data + 1;
      } else {
        // no LF at all: the last CR with a byte after it
        const void *cr = have > 1 ? memrchr(data, '\r', size_t(have - 1)) : nullptr;
        end = cr ? static_cast<const char *>(cr) - data + 1 : 0;
      }
    }
    if (end > 0) {
      lines.Piece(data, end, file.AtEnd() && end == have);
      std::memmove(data, data + end, size_t(have - end));
      have -= end;
    }
    if (file.AtEnd() && have == 0)
      return true;
    if (size_t(have) == buffer.Size)
      data = buffer.Grow(buffer.Size * 2, size_t(have));
    qsizetype got = 0;
    if (!file.Read(data + have, qsizetype(buffer.Size) - have, got))
      return false;
    have += got;
  }
}

// The whole of a file, from where its reading stands, after the bytes already in hand, in the
// thread's buffer: it grows to the file, so the next files need no fresh memory.
bool readRest(TOpenFile &file, qsizetype have, QByteArray &bytes) {
  char *data = buffer.Grow(size_t(file.Size()) + 1, size_t(have));
  for (;;) {
    qsizetype got = 0;
    if (!file.Read(data + have, qsizetype(buffer.Size) - have, got))
      return false;
    have += got;
    if (file.AtEnd())
      break;
    data = buffer.Grow(size_t(have) * 2, size_t(have)); // it grew
  }
  bytes = QByteArray::fromRawData(data, have);
  return true;
}

} // namespace

TFolderSearch::TFolderSearch(const TSearchPattern &pattern, const TGrepParams &params)
    : pattern_(pattern), params_(params) {
  // Without a needle every line is searched, a piece of the file at a time.
  streams_ = !params.Replace;
  const QList<QByteArray> needles = pattern.RequiredAsciiSet();
  if (needles.isEmpty())
    return;
  needle_ = std::make_shared<const TSearchNeedle>(needles, !pattern.CaseSensitive(), pattern.RequiredAsciiFolds());
  const bool breaks = std::any_of(needles.cbegin(), needles.cend(),
                                  [](const QByteArray &t) { return t.contains('\n') || t.contains('\r'); });
  // The needle is the whole search text: its hits can be found in the bytes themselves.
  bytesPlain_ = !pattern.RegEx() && !params.WholeWords && needles.size() == 1 &&
                needles.front().size() == pattern.Text().size() && !breaks;
  // Lines with a needle can be found piece by piece unless a line break is part of it.
  streams_ = !params.Replace && !breaks;
}

TGrepFileResult TFolderSearch::SearchDiskFile(QByteArrayView native, const TSearchPattern &pattern) const {
  TGrepFileResult r;
  // The path as text only for what is reported: most files have nothing to report.
  const auto path = [&] { return QFile::decodeName(native.toByteArray()); };
  const auto done = [&] {
    if (!r.Hits.isEmpty() || !r.Error.isEmpty() || r.Changed || r.Output)
      r.FileName = path();
  };
  try {
    QByteArray bytes;
    TOpenFile file(native);
    qsizetype have = 0; // bytes of the file in the buffer
    bool whole = !file.Ok();
    if (!whole) {
      const TSearchNeedle *needle = needle_.get();
      const qsizetype piece = std::max<qsizetype>(ReadSize, 16);
      char *data = buffer.Reserve(size_t(piece));
      if (!file.Read(data, piece, have)) {
        whole = true;
      } else if (streams_ && !(have >= 2 && (std::memcmp(data, "\xFF\xFE", 2) == 0 ||
                                            std::memcmp(data, "\xFE\xFF", 2) == 0))) {
        bool read = false;
        if (needle) {
          const THitMaker maker{bytesPlain_, needle->Folds, needle->Texts.front().Text.size(), pattern, params_};
          TNeedleHits lines(*needle, maker);
          if ((read = readInPieces(file, data, have, lines)))
            lines.Take(r.Hits);
        } else {
          TPieceHits lines(pattern, params_);
          if ((read = readInPieces(file, data, have, lines)))
            lines.Take(r.Hits);
        }
        if (read) {
          done();
          return r;
        }
        whole = true;
      } else if (!readRest(file, have, bytes)) {
        whole = true;
      }
    }
    if (whole)
      bytes = SourceFile::ReadFileBytes(path());
    const bool utf16 = bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
    if (needle_ && !utf16) {
      // Without the needle (or where it folds, either character) in the file's bytes, nothing can match.
      if (TCandidates(bytes.constData(), bytes.size(), *needle_).Next(0) < 0) {
        done();
        return r;
      }
      if (!params_.Replace) {
        const THitMaker maker{bytesPlain_, needle_->Folds, needle_->Texts.front().Text.size(), pattern, params_};
        TNeedleHits lines(*needle_, maker);
        lines.Piece(bytes.constData(), bytes.size(), true);
        lines.Take(r.Hits);
        done();
        return r;
      }
    }
    SourceFile::DecodedText &d = decoded;
    reserveText(d.Text, bytes.size() + 16);
    SourceFile::DecodeWithoutLineBreak(bytes, d);
    QString replaced;
    // decoded from bytes, so of whole characters
    r.Changed = SearchText(d.Text, pattern, params_, r.Hits, params_.Replace ? &replaced : nullptr, true);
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
  done();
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
  TGrepFileResult r = SearchDiskFile(QFile::encodeName(path), pattern_);
  r.FileName = path;
  WriteOutput(r);
  return r;
}

int TFolderSearch::Run(const QString &folder, const QString &mask, bool includeSubdirs) {
  aborted_ = false;
  if (folder.trimmed().isEmpty() || pattern_.IsEmpty())
    return 0;
  const QByteArray root = QFile::encodeName(QDir::cleanPath(folder));
  const QString normalized = NormalizedMask(mask);
  TFileList files;
  const int threads = Threads > 0 ? Threads : std::min(8, availableCpus());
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
  // A file open in an editor is searched in its text, on this thread, when its turn comes.
  QString unused;
  const auto handOver = [&](TGrepFileResult &r) {
    WriteOutput(r);
    ++count;
    if (OnFile)
      OnFile(r);
  };

  if (threads < 2) {
    // One thread walks, then searches each file in its turn, polling between files.
    Collect(root, normalized, includeSubdirs, [&](const QByteArray &path) { return files.Add(path); }, true);
    for (qsizetype i = 0; i < files.Count() && !aborted_; ++i) {
      const bool open = OpenText && OpenText(files.Path(i), unused);
      TGrepFileResult r = open ? SearchFile(files.Path(i)) : SearchDiskFile(files.Native(i), pattern_);
      if (r.FileName.isEmpty())
        r.FileName = files.Path(i);
      handOver(r);
      poll();
    }
    releaseBuffers();
    return count;
  }

  // The walk goes on on a thread of its own while the workers search the files it has found,
  // each taking the next file from a shared counter and leaving its result in its entry. This
  // thread hands the results over in the order of the paths.
  std::atomic<bool> stop{false}, walked{false};
  std::atomic<qsizetype> next{0};
  std::mutex mutex;
  std::condition_variable finished, taken, found;
  // Replacing keeps the new texts until their files are written: the workers stay this many
  // files ahead of the hand-over, which bounds the memory they hold.
  const bool replacing = params_.Replace;
  const qsizetype ahead = replacing ? 64 : std::numeric_limits<qsizetype>::max() / 2;
  qsizetype handedOver = 0;
  // The file the calling thread waits for (-1: none): only its worker wakes it.
  std::atomic<qsizetype> awaited{-1};
  // The hits found and not yet handed over: beyond this many the workers wait before another
  // file, so memory follows the hand-over, however fast the files are searched. The bound lets
  // the workers go on while a few files with many hits are handed over.
  constexpr qsizetype kHeldHits = 1 << 20;
  std::atomic<qsizetype> held{0};
  // Threads that wait for the walk, which wakes one of them when it has found more files.
  std::atomic<int> idle{0};
  // The next file the walk has found; false when there is none and will be none. Only a
  // worker waits for the walk.
  const auto take = [&](bool worker, qsizetype &i) {
    i = next.load();
    for (;;) {
      if (i < files.Count()) {
        if (next.compare_exchange_weak(i, i + 1))
          return true;
        continue;
      }
      if (walked) {
        if (i < files.Count())
          continue;
        return false;
      }
      if (!worker || stop)
        return false;
      std::unique_lock<std::mutex> lock(mutex);
      ++idle;
      found.wait_for(lock, std::chrono::milliseconds(5), [&] { return stop || walked || next.load() < files.Count(); });
      --idle;
      i = next.load();
    }
  };
  // Searches the next file; false when there is none. A file at a time, so that big files that
  // follow each other go to different threads. Only a worker waits: the calling thread
  // searches only while nothing holds it back.
  const auto searchNext = [&](const TSearchPattern &pattern, bool worker) {
    qsizetype i = 0;
    if (!take(worker, i))
      return false;
    TFileList::TEntry &entry = files.At(i);
    if (!stop) {
      if (worker && (i >= ahead || held > kHeldHits)) {
        std::unique_lock<std::mutex> lock(mutex);
        taken.wait(lock, [&] { return stop || (i < handedOver + ahead && (held <= kHeldHits || i == handedOver)); });
        if (stop)
          return false;
      }
      TGrepFileResult r = SearchDiskFile(entry.Native, pattern);
      if (!r.Hits.isEmpty() || !r.Error.isEmpty() || r.Changed || r.Output) {
        held += r.Hits.size();
        entry.Result = std::make_unique<TGrepFileResult>(std::move(r));
      }
    }
    entry.Done = true;
    if (awaited == i) {
      std::lock_guard<std::mutex> lock(mutex);
      finished.notify_one();
    }
    return true;
  };
  const auto work = [&] {
    // Each worker matches with a pattern of its own, which shares only the compiled code.
    const TSearchPattern pattern = pattern_.Clone();
    while (!stop && searchNext(pattern, true)) {
    }
  };
  // Threads that walk: the folders' listings take more of the kernel's time than their files.
  constexpr int kWalkThreads = 4;
  std::thread walker([&] {
    if (includeSubdirs)
      CollectInParts(root, normalized, files, kWalkThreads, [&] {
        if (idle.load(std::memory_order_relaxed) > 0) {
          std::lock_guard<std::mutex> lock(mutex);
          found.notify_one();
        }
      });
    else
      Collect(root, normalized, false, [&](const QByteArray &path) { return files.Add(path); }, false);
    {
      std::lock_guard<std::mutex> lock(mutex);
      walked = true;
    }
    found.notify_all();
  });
  // With workers, this thread searches along with them unless replacing, so it counts as one.
  std::vector<std::thread> pool;
  for (int k = 0; k < (replacing ? threads : threads - 1); ++k)
    pool.emplace_back(work);

  for (qsizetype i = 0; !aborted_; ++i) {
    // the file's turn, once the walk has found it
    while (i >= files.Count() && !walked && !aborted_) {
      {
        std::unique_lock<std::mutex> lock(mutex);
        ++idle;
        found.wait_for(lock, std::chrono::milliseconds(5), [&] { return walked || i < files.Count(); });
        --idle;
      }
      poll();
    }
    if (aborted_ || i >= files.Count())
      break;
    TFileList::TEntry &entry = files.At(i);
    // Rather than wait, this thread searches files too while there are any left, unless
    // replacing, where the workers may not run too far ahead of it.
    while (!entry.Done && !replacing && !aborted_ && held <= kHeldHits && searchNext(pattern_, false))
      poll();
    if (!entry.Done && !aborted_) {
      std::unique_lock<std::mutex> lock(mutex);
      awaited = i;
      while (!entry.Done) {
        finished.wait_for(lock, std::chrono::milliseconds(30));
        lock.unlock();
        poll();
        lock.lock();
        if (aborted_)
          break;
      }
      awaited = -1;
    }
    if (aborted_)
      break;
    TGrepFileResult r;
    if (entry.Result) {
      r = std::move(*entry.Result);
      entry.Result.reset();
      held -= r.Hits.size();
    }
    if (OpenText && OpenText(files.Path(i), unused))
      r = SearchFile(files.Path(i)); // what was found on disk is not shown, nor written
    else if (r.FileName.isEmpty())
      r.FileName = files.Path(i);
    {
      std::lock_guard<std::mutex> lock(mutex);
      handedOver = i + 1;
    }
    taken.notify_all();
    handOver(r);
    poll();
  }
  {
    std::lock_guard<std::mutex> lock(mutex);
    stop = true;
  }
  taken.notify_all();
  found.notify_all();
  walker.join();
  for (std::thread &t : pool)
    t.join();
  releaseBuffers();
  return count;
}
