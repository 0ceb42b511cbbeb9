#pragma once
// The walk of a search in folders: it lists each folder, sorted, and descends into sub-folders
// where it meets them (parts of the tree on threads of their own); symbolic links are passed
// over, to folders and to files alike. The files it finds join a list in the order of their
// paths, which the search's threads read while the walk goes on.
#include "editor/core/TFolderSearch.h"
#include "platform/FileNames.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QString>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <vector>

namespace FolderSearch {

// The paths of the files to search, in the order of their paths, as the file system names
// them (each followed by a NUL), with what the search found in each. One thread adds to the
// list while others read what it holds so far: paths and entries stand in blocks that are
// filled one after the other and never moved, and Count() publishes them.
class TFoundFiles {
public:
  struct TEntry {
    QByteArrayView Native;
    std::atomic<bool> Done{false};
    std::unique_ptr<TGrepFileResult> Result; // only a result with something to tell
  };
  TFoundFiles() : table_(static_cast<TEntry **>(std::calloc(kChunks, sizeof(TEntry *)))) {
    if (!table_)
      throw std::bad_alloc();
  }
  ~TFoundFiles() {
    for (size_t c = 0; c < kChunks && table_[c]; ++c)
      delete[] table_[c];
    std::free(table_);
  }
  TFoundFiles(const TFoundFiles &) = delete;
  TFoundFiles &operator=(const TFoundFiles &) = delete;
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
  // As the results show it: a name that is no UTF-8 with its odd bytes as "\xFF".
  QString Path(qsizetype i) const { return FileNames::Shown(Native(i)); }

private:
  static constexpr size_t kBlock = 64 * 1024, kChunk = 4096, kChunks = 1 << 16;
  std::vector<std::unique_ptr<char[]>> blocks_;
  size_t used_ = 0, blockSize_ = 0;
  TEntry **table_; // kChunks chunks of kChunk entries, made as they are needed
  std::atomic<qsizetype> count_{0};
};

class TFolderWalk {
public:
  // mask: as TFolderSearch::NormalizedMask gives it. aborted stops the walk; a walk that polls
  // sets it when asked() says so.
  TFolderWalk(const QString &mask, bool includeSubdirs, std::atomic<bool> &aborted, std::function<bool()> asked)
      : mask_(mask), includeSubdirs_(includeSubdirs), aborted_(aborted), asked_(std::move(asked)) {}
  // The files below folder, in the order of their paths, to add (false: no more). polls: on
  // the calling thread, which asks now and then; elsewhere the walk only looks at aborted.
  void Collect(const QByteArray &folder, const std::function<bool(const QByteArray &path)> &add, bool polls);
  // The walk on several threads, each folder below the root (or where it has few, below its
  // folders) walked by itself, sub-folders included; the files join the list in the order of
  // their paths. added: told when files joined the list.
  void CollectInParts(const QByteArray &root, TFoundFiles &files, int threads, const std::function<void()> &added);

private:
  QString mask_;
  bool includeSubdirs_;
  std::atomic<bool> &aborted_;
  std::function<bool()> asked_;
  int polls_ = 0;
};

} // namespace FolderSearch
