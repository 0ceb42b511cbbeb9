/*
 * Lists a folder through the POSIX directory calls, so each name arrives as raw bytes and is
 * stored that way before FileNames settles how it is displayed.
 */
#include "platform/FolderEntries.h"

#include "platform/FileNames.h"

#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace FolderEntries {

QList<TEntry> Read(const QString &folder) {
  QList<TEntry> entries;
  DIR *dir = opendir(QFile::encodeName(folder).constData());
  if (!dir)
    return entries;
  const int fd = dirfd(dir);
  while (const dirent *e = readdir(dir)) {
    const QByteArrayView name(e->d_name);
    if (name == "." || name == "..")
      continue;
    struct stat st;
    // Flag 0 makes fstatat follow links: a dangling one fails here and is skipped. Names resolve
    // against the open folder, so no path is built.
    if (fstatat(fd, e->d_name, &st, 0) != 0 || !(S_ISDIR(st.st_mode) || S_ISREG(st.st_mode)))
      continue;
    TEntry entry;
    entry.Native = name.toByteArray();
    entry.Text = FileNames::IsText(name);
    entry.Name = entry.Text ? QString::fromUtf8(name) : FileNames::Shown(name);
    entry.Folder = S_ISDIR(st.st_mode);
    entry.Size = entry.Folder ? 0 : qint64(st.st_size);
    // Milliseconds: 5 s and 250000000 ns give 5250.
    entry.Modified = QDateTime::fromMSecsSinceEpoch(qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000);
    entries.append(std::move(entry));
  }
  closedir(dir);
  return entries;
}

} // namespace FolderEntries
