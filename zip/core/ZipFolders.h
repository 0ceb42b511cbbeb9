#pragma once
// Extraction's work on the file system: folders made part by part without following a link,
// files written beside their name and renamed over it, and the rights a folder entry gives.
#include "zip/core/ZipNames.h"
#include "zip/core/ZipRecords.h"
#include <string>
#include <unordered_map>
#include <vector>

namespace ZipCore {

unsigned ProcessUmask();

// A folder and its missing parents, as mkdir -p makes them; true when it stands as a folder.
bool MakePath(const std::string &path);

struct FolderResult {
  enum Kind { Made, Refused, Failed } kind = Made;
  Refusal reason = Refusal::None; // Refused: a link or a file on the way
  std::string path;               // Failed: the folder that could not be made or entered
  int error = 0;                  // Failed: errno
};
// The folders of the first count parts below root: each part is looked at and made through the
// handle of the folder before it, so the work grows with the name's length and no link is
// followed. They are made only when none on the way is a link or a file. last, unless null,
// takes the handle of the last folder (the caller closes it).
FolderResult MakeFolders(const std::string &root, const std::vector<std::string> &parts, size_t count,
                         int *last = nullptr);

// The permission bits a folder entry made on Unix gives its folder, within rwxr-xr-x and the
// umask applied: never wider than the entry's; -1 when it carries none.
int FolderMode(const CentralRecord &record);
// The permission bits of a regular file's entry made on Unix (0 when it carries none); links and
// devices are written as plain files.
uint32_t UnixMode(const CentralRecord &record);

// Writes a file's bytes to a private sibling and renames it over the name when all went well, so
// a failure leaves no partial file and a symbolic link at the name is replaced, not written
// through. Each step answers 0 or the errno of its failure.
class FileWriter {
public:
  FileWriter() = default;
  FileWriter(const FileWriter &) = delete;
  FileWriter &operator=(const FileWriter &) = delete;
  ~FileWriter();
  int Open(const std::string &target);
  int Write(const char *data, int64_t size);
  // unixMode: the entry's own permission bits (0: none stored). They are kept as unzip keeps
  // them, within rwxr-xr-x: a program stays executable, but no set-uid, set-gid or sticky bit and
  // no write right for others comes out of an archive.
  int Commit(bool readOnly, uint32_t unixMode);

private:
  std::string target_, temp_;
  int fd_ = -1;
};

// The bookkeeping of one extraction below a folder: the paths written, so that a second entry to
// one path is refused, and the rights of folder entries, given when everything is out (a folder
// without the right to write still takes its files first).
class FolderTarget {
public:
  explicit FolderTarget(std::string root); // empty: the current folder
  const std::string &Root() const { return root_; }
  // The parts of the name's path below the root, or why it may not be written there.
  Refusal Check(std::string_view nameText, std::vector<std::string> &parts) const;
  // The files are kept by the hash of their path and the entry that wrote it, whose path
  // (relativeOf) is made again when a hash comes twice: a path for every entry of a large
  // archive would cost more than its directory.
  template <class RelativeOf> bool WrittenBefore(const std::string &relative, const RelativeOf &relativeOf) const {
    const auto range = written_.equal_range(std::hash<std::string>()(relative));
    for (auto it = range.first; it != range.second; ++it)
      if (relativeOf(it->second) == relative)
        return true;
    return false;
  }
  void NoteWritten(const std::string &relative, int entry);
  void KeepFolderMode(std::vector<std::string> parts, int mode);
  // The deepest first, as entries list a folder before what it holds: a folder that may not be
  // entered any more is not passed through. Stops at a folder that cannot be entered.
  FolderResult ApplyFolderModes();

private:
  std::string root_;
  std::unordered_multimap<size_t, int> written_;
  std::vector<std::pair<std::vector<std::string>, int>> folderModes_;
};

} // namespace ZipCore
