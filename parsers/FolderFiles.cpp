#include "parsers/FolderFiles.h"

#include <QFile>
#include <QHash>
#include <QMutex>
#include <QPair>
#include <algorithm>
#include <atomic>
#include <memory>
#include <dirent.h>
#include <sys/stat.h>
#include <ctime>

namespace FolderFiles {
namespace {

// A folder's listing as read, shared by every path that names the folder ("a/b/../c" and "a/c").
struct TRead {
  qint64 Modified = -1; // nanoseconds of the folder's last change
  // Read within the second the folder changed: a file added in the same tick of the clock
  // would leave the time as it is, so the listing is read again in a later round.
  bool Unsettled = false;
  std::shared_ptr<const TListing> Listing;
};

struct TEntry {
  qint64 Modified = -1; // nanoseconds of the folder's last change, -1: no folder
  quint64 Checked = 0;  // the round of Recheck in which it was last compared
  bool Unsettled = false;
  std::shared_ptr<const TListing> Listing; // null: no folder
};

std::atomic<quint64> gRound{1};
QMutex gLock;
QHash<QString, TEntry> gEntries;
QHash<QPair<quint64, quint64>, TRead> gReads; // by device and inode

bool StatOf(const QByteArray &path, struct stat &st) { return ::stat(path.constData(), &st) == 0; }

qint64 ModifiedOf(const struct stat &st) { return qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec; }

TListing Read(const QByteArray &native) {
  TListing l;
  DIR *dir = ::opendir(native.constData());
  if (!dir)
    return l;
  l.Listed = true;
  while (const dirent *e = ::readdir(dir)) {
    const char *name = e->d_name;
    if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
      continue;
    bool file = e->d_type == DT_REG, folder = e->d_type == DT_DIR;
    if (e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) { // a link counts as what it points to
      struct stat st;
      const bool there = StatOf(native + '/' + name, st);
      file = there && S_ISREG(st.st_mode);
      // A link to nothing yet stands as a folder, which is then asked for itself: its target
      // may be made without the parent changing.
      folder = there ? S_ISDIR(st.st_mode) : e->d_type == DT_LNK;
    }
    if (file)
      l.Names << QFile::decodeName(name);
    else if (folder)
      l.Folders << QFile::decodeName(name);
  }
  ::closedir(dir);
  std::sort(l.Names.begin(), l.Names.end());
  std::sort(l.Folders.begin(), l.Folders.end());
  return l;
}

} // namespace

void Recheck() { gRound.fetch_add(1); }

quint64 Round() { return gRound.load(); }

namespace {
bool ParentLacks(const QString &key);

bool Holds(const QStringList &sorted, QStringView name) {
  return std::binary_search(sorted.cbegin(), sorted.cend(), name, [](QStringView a, QStringView b) { return a < b; });
}

// Hands the folder's listing to use, under the lock, read anew when the folder changed since.
template <class F> auto Visit(const QString &folder, F &&use) {
  QString key = folder;
  while (key.size() > 1 && key.endsWith(u'/'))
    key.chop(1);
  const quint64 round = gRound.load();
  static const TListing none;
  const auto listing = [&](const TEntry &e) -> const TListing & { return e.Listing ? *e.Listing : none; };
  {
    QMutexLocker lock(&gLock);
    if (const auto it = gEntries.constFind(key); it != gEntries.constEnd() && it->Checked == round)
      return use(listing(*it));
  }
  // A folder its parent's listing lacks is known without a stat, and not kept: along a long
  // search path most folders asked for are not there.
  if (ParentLacks(key))
    return use(none);
  const QByteArray native = QFile::encodeName(key);
  struct stat st;
  const qint64 modified = StatOf(native, st) && S_ISDIR(st.st_mode) ? ModifiedOf(st) : -1;
  const QPair<quint64, quint64> inode =
      modified >= 0 ? qMakePair(quint64(st.st_dev), quint64(st.st_ino)) : QPair<quint64, quint64>();
  {
    QMutexLocker lock(&gLock);
    if (const auto it = gEntries.find(key); it != gEntries.end() && it->Modified == modified && !it->Unsettled) {
      it->Checked = round;
      return use(listing(*it));
    }
    // The same folder read through another path of it.
    if (modified >= 0)
      if (const auto it = gReads.constFind(inode);
          it != gReads.constEnd() && it->Modified == modified && !it->Unsettled) {
        if (gEntries.size() > 200000)
          gEntries.clear();
        return use(listing(*gEntries.insert(key, TEntry{modified, round, false, it->Listing})));
      }
  }
  TEntry entry;
  entry.Modified = modified;
  entry.Checked = round;
  if (modified >= 0) {
    auto read = std::make_shared<TListing>(Read(native));
    read->Folder = true;
    entry.Listing = std::move(read);
    struct timespec now;
    ::clock_gettime(CLOCK_REALTIME, &now);
    entry.Unsettled = qint64(now.tv_sec) * 1000000000 + now.tv_nsec - modified < 1000000000;
  }
  QMutexLocker lock(&gLock);
  // Paths are many where a search path climbs up and down ("..") from every source folder;
  // the folders they name are few.
  if (gEntries.size() > 200000)
    gEntries.clear();
  if (modified >= 0) {
    if (gReads.size() > 20000)
      gReads.clear();
    gReads.insert(inode, TRead{modified, entry.Unsettled, entry.Listing});
  }
  return use(listing(*gEntries.insert(key, entry)));
}

// The parent of a folder path was listed and has no folder of that name. Paths with "." or ".."
// parts, and parents that could not be read, are left to a stat of the folder itself.
bool ParentLacks(const QString &key) {
  const qsizetype slash = key.lastIndexOf(u'/');
  if (slash < 0)
    return false;
  for (const QStringView part : QStringView(key).mid(1).split(u'/'))
    if (part.isEmpty() || part == u"." || part == u"..")
      return false;
  const QStringView name = QStringView(key).mid(slash + 1);
  return Visit(slash == 0 ? QStringLiteral("/") : key.left(slash),
               [&](const TListing &l) { return l.Folder && l.Listed && !Holds(l.Folders, name); });
}
} // namespace

bool TListing::HoldsFile(QStringView name) const { return Holds(Names, name); }

TListing Of(const QString &folder) {
  return Visit(folder, [](const TListing &l) { return l; });
}

bool IsFile(const QString &path) {
  const qsizetype slash = path.lastIndexOf(u'/');
  const QStringView name = QStringView(path).mid(slash + 1);
  if (slash >= 0 && !name.isEmpty() && name != u"." && name != u"..") {
    // 1: listed, 0: not there or no folder, -1: a folder that could not be read
    const int listed = Visit(slash == 0 ? QStringLiteral("/") : path.left(slash), [&](const TListing &l) {
      if (!l.Folder)
        return 0;
      if (!l.Listed)
        return -1;
      return Holds(l.Names, name) ? 1 : 0;
    });
    if (listed >= 0)
      return listed == 1;
  }
  struct stat st;
  return StatOf(QFile::encodeName(path), st) && S_ISREG(st.st_mode);
}

} // namespace FolderFiles
