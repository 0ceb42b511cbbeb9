#include "editor/core/TFolderWalk.h"

#include "util/SourceFile.h"

#include <algorithm>
#include <dirent.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>

namespace FolderSearch {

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
  const auto after = [&](const TFolderEntry &e) {
    return n < e.Name.size() ? int(uchar(e.Name[n])) : e.Folder ? '/' : -1;
  };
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

void TFolderWalk::Collect(const QByteArray &folder, const std::function<bool(const QByteArray &path)> &add,
                          bool polls) {
  std::vector<TFolderEntry> entries;
  if (!listFolder(folder, mask_, includeSubdirs_, entries, [&] {
        if (polls && asked_ && (++polls_ % 256) == 0 && asked_())
          aborted_ = true;
        return aborted_.load();
      }))
    return;
  const QByteArray base = folder.endsWith('/') ? folder : folder + '/';
  for (const TFolderEntry &e : entries) {
    if (aborted_)
      return;
    if (e.Folder)
      Collect(base + e.Name, add, polls);
    else if (!add(base + e.Name))
      return;
  }
}

void TFolderWalk::CollectInParts(const QByteArray &root, TFoundFiles &files, int threads,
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
  const auto partsOf = [&](const QByteArray &folder, const std::vector<TFolderEntry> &entries,
                           std::vector<TPart> &parts) {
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
  if (!listFolder(root, mask_, true, entries, stop))
    return;
  partsOf(root, entries, parts);
  const auto folders = std::count_if(parts.begin(), parts.end(), [](const TPart &p) { return !p.Folder.isEmpty(); });
  if (folders < 4 * threads) {
    std::vector<TPart> deeper;
    for (TPart &part : parts) {
      entries.clear();
      if (part.Folder.isEmpty())
        deeper.push_back(std::move(part));
      else if (listFolder(part.Folder, mask_, true, entries, stop))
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
        Collect(
            part.Folder,
            [&](const QByteArray &path) {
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
            },
            false);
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

} // namespace FolderSearch
