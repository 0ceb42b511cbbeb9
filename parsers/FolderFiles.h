#pragma once
// The files of the folders that imports look into, read once and kept while a folder stays
// unchanged: every file of a package, every unit of a program asks for the same few folders,
// and most of the names asked for are not there. Shared by all parses, the background one too.
#include <QString>
#include <QStringList>

namespace FolderFiles {

struct TListing {
  bool Folder = false; // the path is a folder
  bool Listed = false; // and it could be read
  QStringList Names;   // its regular files and links to them, hidden ones too, in name order
  QStringList Folders; // its folders and links to folders, in name order
  // Names holds the name (a search of the sorted names: a set beside them would take more room
  // than the names themselves).
  bool HoldsFile(QStringView name) const;
};

// From now on each folder asked for is checked for changes again (one stat) the first time; a
// code provider begins this when it is made, so an import sees the folders as they are then.
void Recheck();
// Counts the calls of Recheck: within one round, every folder is seen as it was first, and a
// folder that its parent, listed before, did not hold is not there (no stat is made for it).
quint64 Round();
// The listing of a folder ("/" at its end or not).
TListing Of(const QString &folder);
// The path names a regular file (or a link to one): looked up in its folder's listing, asked
// of the file system itself when the folder cannot be read.
bool IsFile(const QString &path);

} // namespace FolderFiles
