#include "editor/core/TFolderSearch.h"

#include "editor/core/TFileLineHits.h"
#include "editor/core/TFileReading.h"
#include "editor/core/TFolderWalk.h"
#include "editor/core/TSearchNeedle.h"
#include "platform/FileNames.h"
#include "platform/MessageTexts.h"
#include "util/Paths.h"
#include "util/SourceFile.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <sched.h>
#include <thread>
#include <vector>

using namespace FolderSearch;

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

bool EncodeLike(const QString &text, const QString &encoding, bool bom, bool bigEndian, QByteArray &bytes) {
  if (encoding == QLatin1String("ANSI")) {
    if (!SourceFile::CanEncode(text, encoding))
      return false;
    bytes = SourceFile::Encode(text, encoding);
    return true;
  }
  if (encoding == QLatin1String("UTF-8")) {
    bytes = SourceFile::EncodeMarked(text, encoding, bom);
    return true;
  }
  bytes = SourceFile::Encode(text, encoding); // UTF-16 LE with FF FE
  if (bigEndian)
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
      std::swap(bytes[i], bytes[i + 1]);
  return true;
}

namespace {

// The processors this process may run on (a machine's share, a container's).
int availableCpus() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0)
    return std::max(1, CPU_COUNT(&set));
  return int(std::max(1u, std::thread::hardware_concurrency()));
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
    if (r.Hits.isEmpty() && r.Error.isEmpty() && !r.Changed && !r.Output)
      return;
    if (FileNames::IsText(native)) {
      r.FileName = path();
      return;
    }
    // No QString path reaches a file whose name is no UTF-8: it is shown, and never written,
    // since a write by the shown or the decoded name would make another file.
    r.FileName = FileNames::Shown(native);
    r.Unnamed = true;
    if (r.Output) {
      r.Output.reset();
      r.Changed = false;
      r.Error = FileNames::Refusal(r.FileName);
    }
  };
  try {
    QByteArray bytes;
    TOpenFile file(native);
    qsizetype have = 0; // bytes of the file in the buffer
    bool whole = !file.Ok();
    if (!whole) {
      const TSearchNeedle *needle = needle_.get();
      const qsizetype piece = std::max<qsizetype>(ReadSize, 16);
      char *data = ThreadBuffers().Read.Reserve(size_t(piece));
      if (!file.Read(data, piece, have)) {
        whole = true;
      } else if (streams_ &&
                 !(have >= 2 && (std::memcmp(data, "\xFF\xFE", 2) == 0 || std::memcmp(data, "\xFE\xFF", 2) == 0))) {
        bool read = false;
        if (needle) {
          const THitMaker maker{bytesPlain_, needle->Folds, needle->Texts.front().Text.size(), pattern, params_};
          TNeedleHits lines(*needle, maker);
          if ((read = ReadInPieces(file, data, have, lines)))
            lines.Take(r.Hits);
        } else {
          TPieceHits lines(pattern, params_);
          if ((read = ReadInPieces(file, data, have, lines)))
            lines.Take(r.Hits);
        }
        if (read) {
          done();
          return r;
        }
        whole = true;
      } else if (!ReadRest(file, have, bytes)) {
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
    SourceFile::DecodedText &d = ThreadBuffers().Decoded;
    ReserveText(d.Text, bytes.size() + 16);
    SourceFile::DecodeWithoutLineBreak(bytes, d);
    QString replaced;
    // decoded from bytes, so of whole characters
    r.Changed = SearchText(d.Text, pattern, params_, r.Hits, params_.Replace ? &replaced : nullptr, true);
    if (r.Changed) {
      QByteArray out;
      if (!EncodeLike(replaced, d.Encoding, d.BOM, d.BigEndian, out))
        throw EFileError(MessageTexts::Format("LNGReplacementNotSaved", {d.Encoding}));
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

// One search's state, shared by the calling thread, the walk and the workers.
struct TFolderSearch::TRun {
  TRun(TFolderSearch &search, TFolderWalk &walk) : search(search), walk(walk) {}

  TFolderSearch &search;
  TFolderWalk &walk;
  TFoundFiles files;
  int count = 0;
  std::chrono::steady_clock::time_point lastPoll; // the first poll comes at once
  QString unused;

  // The workers' state, for a search on several threads.
  std::atomic<bool> stop{false}, walked{false};
  std::atomic<qsizetype> next{0};
  std::mutex mutex;
  std::condition_variable finished, taken, found;
  // Replacing keeps the new texts until their files are written: the workers stay this many
  // files ahead of the hand-over, which bounds the memory they hold.
  bool replacing = false;
  qsizetype ahead = std::numeric_limits<qsizetype>::max() / 2;
  qsizetype handedOver = 0;
  // The file the calling thread waits for (-1: none): only its worker wakes it.
  std::atomic<qsizetype> awaited{-1};
  // The hits found and not yet handed over: beyond this many the workers wait before another
  // file, so memory follows the hand-over, however fast the files are searched. The bound lets
  // the workers go on while a few files with many hits are handed over.
  static constexpr qsizetype kHeldHits = 1 << 20;
  std::atomic<qsizetype> held{0};
  // Threads that wait for the walk, which wakes one of them when it has found more files.
  std::atomic<int> idle{0};
  // Threads that walk: the folders' listings take more of the kernel's time than their files.
  static constexpr int kWalkThreads = 4;

  void Poll();
  void HandOver(TGrepFileResult &r);
  bool IsOpen(qsizetype i) { return search.OpenText && search.OpenText(files.Path(i), unused); }
  int OnOneThread(const QByteArray &root);
  int OnThreads(const QByteArray &root, bool includeSubdirs, int threads);
  bool Take(bool worker, qsizetype &i);
  bool SearchNext(const TSearchPattern &pattern, bool worker);
  void Work();
  void Walk(const QByteArray &root, bool includeSubdirs);
  bool AwaitFound(qsizetype i);
  bool AwaitSearched(qsizetype i);
  TGrepFileResult TakeResult(qsizetype i);
  void HandOverInOrder();
  void Stop();
};

void TFolderSearch::TRun::Poll() {
  const auto now = std::chrono::steady_clock::now();
  if (now - lastPoll < std::chrono::milliseconds(30))
    return;
  lastPoll = now;
  if (search.Aborted && search.Aborted())
    search.aborted_ = true;
}

void TFolderSearch::TRun::HandOver(TGrepFileResult &r) {
  WriteOutput(r);
  ++count;
  if (search.OnFile)
    search.OnFile(r);
}

// One thread walks, then searches each file in its turn, polling between files.
int TFolderSearch::TRun::OnOneThread(const QByteArray &root) {
  walk.Collect(
      root, [&](const QByteArray &path) { return files.Add(path); }, true);
  for (qsizetype i = 0; i < files.Count() && !search.aborted_; ++i) {
    TGrepFileResult r =
        IsOpen(i) ? search.SearchFile(files.Path(i)) : search.SearchDiskFile(files.Native(i), search.pattern_);
    if (r.FileName.isEmpty())
      r.FileName = files.Path(i);
    HandOver(r);
    Poll();
  }
  ReleaseThreadBuffers();
  return count;
}

// The walk goes on on a thread of its own while the workers search the files it has found,
// each taking the next file from a shared counter and leaving its result in its entry. This
// thread hands the results over in the order of the paths.
int TFolderSearch::TRun::OnThreads(const QByteArray &root, bool includeSubdirs, int threads) {
  replacing = search.params_.Replace;
  if (replacing)
    ahead = 64;
  std::thread walker([&] { Walk(root, includeSubdirs); });
  // With workers, this thread searches along with them unless replacing, so it counts as one.
  std::vector<std::thread> pool;
  for (int k = 0; k < (replacing ? threads : threads - 1); ++k)
    pool.emplace_back([this] { Work(); });
  HandOverInOrder();
  Stop();
  walker.join();
  for (std::thread &t : pool)
    t.join();
  ReleaseThreadBuffers();
  return count;
}

// The next file the walk has found; false when there is none and will be none. Only a
// worker waits for the walk.
bool TFolderSearch::TRun::Take(bool worker, qsizetype &i) {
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
}

// Searches the next file; false when there is none. A file at a time, so that big files that
// follow each other go to different threads. Only a worker waits: the calling thread
// searches only while nothing holds it back.
bool TFolderSearch::TRun::SearchNext(const TSearchPattern &pattern, bool worker) {
  qsizetype i = 0;
  if (!Take(worker, i))
    return false;
  TFoundFiles::TEntry &entry = files.At(i);
  if (!stop) {
    if (worker && (i >= ahead || held > kHeldHits)) {
      std::unique_lock<std::mutex> lock(mutex);
      taken.wait(lock, [&] { return stop || (i < handedOver + ahead && (held <= kHeldHits || i == handedOver)); });
      if (stop)
        return false;
    }
    TGrepFileResult r = search.SearchDiskFile(entry.Native, pattern);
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
}

void TFolderSearch::TRun::Work() {
  // Each worker matches with a pattern of its own, which shares only the compiled code.
  const TSearchPattern pattern = search.pattern_.Clone();
  while (!stop && SearchNext(pattern, true)) {
  }
}

void TFolderSearch::TRun::Walk(const QByteArray &root, bool includeSubdirs) {
  if (includeSubdirs)
    walk.CollectInParts(root, files, kWalkThreads, [&] {
      if (idle.load(std::memory_order_relaxed) > 0) {
        std::lock_guard<std::mutex> lock(mutex);
        found.notify_one();
      }
    });
  else
    walk.Collect(
        root, [&](const QByteArray &path) { return files.Add(path); }, false);
  {
    std::lock_guard<std::mutex> lock(mutex);
    walked = true;
  }
  found.notify_all();
}

// Waits for the file's turn, once the walk has found it; false when there is none.
bool TFolderSearch::TRun::AwaitFound(qsizetype i) {
  while (i >= files.Count() && !walked && !search.aborted_) {
    {
      std::unique_lock<std::mutex> lock(mutex);
      ++idle;
      found.wait_for(lock, std::chrono::milliseconds(5), [&] { return walked || i < files.Count(); });
      --idle;
    }
    Poll();
  }
  return !search.aborted_ && i < files.Count();
}

// Waits until the file is searched: rather than wait, this thread searches files too while
// there are any left, unless replacing, where the workers may not run too far ahead of it.
// False when the search is aborted meanwhile.
bool TFolderSearch::TRun::AwaitSearched(qsizetype i) {
  TFoundFiles::TEntry &entry = files.At(i);
  while (!entry.Done && !replacing && !search.aborted_ && held <= kHeldHits && SearchNext(search.pattern_, false))
    Poll();
  if (!entry.Done && !search.aborted_) {
    std::unique_lock<std::mutex> lock(mutex);
    awaited = i;
    while (!entry.Done) {
      finished.wait_for(lock, std::chrono::milliseconds(30));
      lock.unlock();
      Poll();
      lock.lock();
      if (search.aborted_)
        break;
    }
    awaited = -1;
  }
  return !search.aborted_;
}

// What a worker found in the file, taken from its entry.
TGrepFileResult TFolderSearch::TRun::TakeResult(qsizetype i) {
  TFoundFiles::TEntry &entry = files.At(i);
  TGrepFileResult r;
  if (entry.Result) {
    r = std::move(*entry.Result);
    entry.Result.reset();
    held -= r.Hits.size();
  }
  return r;
}

void TFolderSearch::TRun::HandOverInOrder() {
  for (qsizetype i = 0; !search.aborted_; ++i) {
    if (!AwaitFound(i) || !AwaitSearched(i))
      break;
    TGrepFileResult r = TakeResult(i);
    if (IsOpen(i))
      r = search.SearchFile(files.Path(i)); // what was found on disk is not shown, nor written
    else if (r.FileName.isEmpty())
      r.FileName = files.Path(i);
    {
      std::lock_guard<std::mutex> lock(mutex);
      handedOver = i + 1;
    }
    taken.notify_all();
    HandOver(r);
    Poll();
  }
}

void TFolderSearch::TRun::Stop() {
  {
    std::lock_guard<std::mutex> lock(mutex);
    stop = true;
  }
  taken.notify_all();
  found.notify_all();
}

int TFolderSearch::Run(const QString &folder, const QString &mask, bool includeSubdirs) {
  aborted_ = false;
  if (folder.trimmed().isEmpty() || pattern_.IsEmpty())
    return 0;
  const QByteArray root = QFile::encodeName(QDir::cleanPath(folder));
  TFolderWalk walk(NormalizedMask(mask), includeSubdirs, aborted_, Aborted);
  const int threads = Threads > 0 ? Threads : std::min(8, availableCpus());
  // A file open in an editor is searched in its text, on this thread, when its turn comes.
  TRun run(*this, walk);
  return threads < 2 ? run.OnOneThread(root) : run.OnThreads(root, includeSubdirs, threads);
}
