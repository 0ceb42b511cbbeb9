/*
 * Puts extracted entries on disk. FolderTarget checks a name and yields its parts, MakeFolders
 * makes the folders they pass through, and a FileWriter takes the file's bytes through Open, Write
 * and Commit. System call failures come back as errno values or results, not as exceptions.
 */
#include "zip/core/ZipFolders.h"
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ZipCore {

namespace {
struct Fd {
  int fd;
  ~Fd() {
    if (fd >= 0)
      ::close(fd);
  }
};

bool isFolder(const std::string &path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
} // namespace

// The umask can only be read by setting it, so it is put back at once. The static keeps the first
// answer for the whole run.
unsigned ProcessUmask() {
  static const mode_t mask = [] {
    const mode_t m = ::umask(022);
    ::umask(m);
    return m;
  }();
  return mask;
}

// Climbs to the parent only on ENOENT: for a/b with a missing, the first mkdir fails, the
// recursion makes a, and mkdir is tried again.
bool MakePath(const std::string &given) {
  std::string path = given;
  while (path.size() > 1 && path.back() == '/')
    path.pop_back();
  if (path.empty())
    return false;
  if (::mkdir(path.c_str(), 0777) == 0)
    return true;
  if (errno == EEXIST || errno == EISDIR)
    return isFolder(path);
  if (errno != ENOENT)
    return false;
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos || slash < 1 || !MakePath(path.substr(0, slash)))
    return false;
  return ::mkdir(path.c_str(), 0777) == 0 || (errno == EEXIST && isFolder(path));
}

FolderResult MakeFolders(const std::string &root, const std::vector<std::string> &parts, size_t count, int *last) {
  FolderResult result;
  Fd dir{::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  const auto failed = [&](const std::string &part) {
    result.kind = FolderResult::Failed;
    result.error = errno;
    result.path = root + '/' + part;
    return result;
  };
  if (dir.fd < 0 && errno == ENOENT && MakePath(root))
    dir.fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir.fd < 0)
    return failed(std::string());
  count = std::min(count, parts.size());
  // Those that exist: real folders only.
  size_t i = 0;
  for (; i < count; ++i) {
    struct stat st;
    if (::fstatat(dir.fd, parts[i].c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno == ENOENT)
        break;
      return failed(parts[i]);
    }
    if (S_ISLNK(st.st_mode) || !S_ISDIR(st.st_mode)) {
      result.kind = FolderResult::Refused;
      result.reason = S_ISLNK(st.st_mode) ? Refusal::WayIsLink : Refusal::WayIsFile;
      return result;
    }
    Fd next{::openat(dir.fd, parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)};
    if (next.fd < 0)
      return failed(parts[i]);
    // next now holds the parent's handle and closes it on leaving the block.
    std::swap(dir.fd, next.fd);
  }
  // The missing rest.
  for (; i < count; ++i) {
    // EEXIST means the part appeared since the check above; the open below still turns away a link
    // or a file.
    if (::mkdirat(dir.fd, parts[i].c_str(), 0777) != 0 && errno != EEXIST)
      return failed(parts[i]);
    Fd next{::openat(dir.fd, parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)};
    if (next.fd < 0)
      return failed(parts[i]);
    std::swap(dir.fd, next.fd);
  }
  // The caller's old value lands in dir, whose destructor leaves -1 alone but would close a real
  // handle.
  if (last)
    std::swap(*last, dir.fd);
  return result;
}

int FolderMode(const CentralRecord &record) {
  if (record.UnixFileType() != S_IFDIR)
    return -1;
  return int((record.ExternalAttributes >> 16) & 0755 & ~ProcessUmask());
}

uint32_t UnixMode(const CentralRecord &record) {
  if (!record.MadeOnUnix())
    return 0;
  const uint32_t mode = record.ExternalAttributes >> 16;
  const uint32_t type = mode & 0170000;
  if (type != 0 && type != 0100000)
    return 0;
  return mode & 07777;
}

FileWriter::~FileWriter() {
  if (fd_ >= 0)
    ::close(fd_);
  if (!temp_.empty())
    ::unlink(temp_.c_str());
}

int FileWriter::Open(const std::string &target) {
  target_ = target;
  const size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string(".") : target.substr(0, slash);
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  // In the target's own folder, so that the rename in Commit stays within one file system.
  std::string templ = folder + "/." + name + ".XXXXXX";
  fd_ = ::mkstemp(templ.data());
  if (fd_ < 0)
    return errno;
  temp_ = templ;
  return 0;
}

int FileWriter::Write(const char *data, int64_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd_, data, size_t(size));
    if (n < 0 && errno == EINTR)
      continue;
    // A write of 0 bytes counts as EIO, or the loop might never end.
    if (n <= 0)
      return n < 0 && errno ? errno : EIO;
    data += n;
    size -= n;
  }
  return 0;
}

int FileWriter::Commit(bool readOnly, uint32_t unixMode) {
  // Under umask 022 a stored 0775 gives 0755; with none stored 0666 gives 0644, and readOnly makes
  // that 0444.
  mode_t mode = (unixMode ? (mode_t(unixMode) & 0755) : 0666) & ~ProcessUmask();
  if (readOnly)
    mode &= ~mode_t(0222);
  ::fchmod(fd_, mode);
  // fd_ is given up before the close, so the destructor does not close the same number again when
  // close reports an error.
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0)
    return errno;
  // The old file goes first: renaming over it would make the file system write the new data back
  // at once (its guard for replace-by-rename), which costs a wait per replaced file.
  struct stat st {};
  if (::lstat(target_.c_str(), &st) == 0 && !S_ISDIR(st.st_mode))
    ::unlink(target_.c_str());
  if (::rename(temp_.c_str(), target_.c_str()) != 0)
    return errno;
  // The temporary name is gone after the rename; on an earlier return temp_ stays set and the
  // destructor removes the file.
  temp_.clear();
  return 0;
}

FolderTarget::FolderTarget(std::string root) : root_(root.empty() ? std::string(".") : std::move(root)) {
  while (root_.size() > 1 && root_.back() == '/')
    root_.pop_back();
}

Refusal FolderTarget::Check(std::string_view nameText, std::vector<std::string> &parts) const {
  const Refusal refusal = TargetParts(nameText, parts);
  if (refusal != Refusal::None)
    return refusal;
  // Counts one separator per part: /out with a and b.txt gives 4 + 2 + 6 = 12, the length of
  // /out/a/b.txt. PATH_MAX includes the closing null, so reaching it is already too long.
  size_t length = root_.size() + parts.size();
  for (const std::string &p : parts)
    length += p.size();
  return length >= PATH_MAX ? Refusal::NameTooLongForFs : Refusal::None;
}

void FolderTarget::NoteWritten(const std::string &relative, int entry) {
  written_.emplace(std::hash<std::string>()(relative), entry);
}

void FolderTarget::KeepFolderMode(std::vector<std::string> parts, int mode) {
  folderModes_.emplace_back(std::move(parts), mode);
}

FolderResult FolderTarget::ApplyFolderModes() {
  for (auto it = folderModes_.crbegin(); it != folderModes_.crend(); ++it) {
    int fd = -1;
    FolderResult r = MakeFolders(root_, it->first, it->first.size(), &fd);
    if (r.kind == FolderResult::Made && fd >= 0)
      ::fchmod(fd, mode_t(it->second));
    if (fd >= 0)
      ::close(fd);
    // A Refused folder is passed over without its mode; only Failed ends the loop.
    if (r.kind == FolderResult::Failed)
      return r;
  }
  return {};
}

} // namespace ZipCore
