// Lists, tests and extracts an archive through the archive's reading core alone, without Qt:
// a short run is mostly the start of its libraries, and its memory the table of entries.
//   zipdump -l ARCHIVE          one line an entry: stored name, size, compressed size, CRC-32 (tabs)
//   zipdump -t ARCHIVE          "ok", or one line a failing entry: its name and the error text,
//                               and a line for an archive with bad entries (a cut-off one)
//   zipdump -x ARCHIVE FOLDER   extracts everything below FOLDER, refusing names that leave it; of
//                               an archive with bad entries what is whole, and the archive's line
// Exit status: 0 all well, 1 an entry failed or was refused or the archive is not whole, 2 the
// archive cannot be read. Its messages are the component's in the built-in language.
#include "zip/core/ZipFolders.h"
#include "zip/core/ZipIndex.h"
#include "zip/core/ZipInflate.h"
#include "zip/core/ZipMessages.h"
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace ZipCore;

namespace {

// The most bytes one extraction writes, as the component bounds it.
constexpr int64_t kMaxExtracted = int64_t(1) << 30;

void print(FILE *to, const std::string &text) { std::fwrite(text.data(), 1, text.size(), to); }

int usage() {
  std::fprintf(stderr, "usage: zipdump -l ARCHIVE | -t ARCHIVE | -x ARCHIVE FOLDER\n");
  return 2;
}

// Standard output through one buffer: the listing is most of the work of a short run.
class Out {
public:
  ~Out() { Flush(); }
  void Append(const char *data, size_t n) {
    if (used_ + n > sizeof buffer_)
      Flush();
    if (n > sizeof buffer_) {
      std::fwrite(data, 1, n, stdout);
      return;
    }
    std::memcpy(buffer_ + used_, data, n);
    used_ += n;
  }
  void Append(std::string_view s) { Append(s.data(), s.size()); }
  void Append(char c) { Append(&c, 1); }
  void Decimal(uint64_t value) {
    char digits[20];
    int n = 0;
    do {
      digits[19 - n++] = char('0' + value % 10);
      value /= 10;
    } while (value);
    Append(digits + 20 - n, size_t(n));
  }
  void Hex8(uint32_t value) {
    static const char hex[] = "0123456789abcdef";
    char digits[8];
    for (int i = 0; i < 8; ++i)
      digits[i] = hex[(value >> (28 - 4 * i)) & 15];
    Append(digits, 8);
  }
  void Flush() {
    std::fwrite(buffer_, 1, used_, stdout);
    std::fflush(stdout);
    used_ = 0;
  }

private:
  char buffer_[64 * 1024];
  size_t used_ = 0;
};

// A failure that ends an extraction, with its message.
struct Failure {
  std::string message;
};

std::string trimmed(const std::string &s) {
  const char *blanks = " \t\n\r\v\f";
  const size_t from = s.find_first_not_of(blanks);
  if (from == std::string::npos)
    return {};
  return s.substr(from, s.find_last_not_of(blanks) - from + 1);
}

EntryData dataOf(const CentralRecord &r) {
  return {r.Flag, r.Method, r.Crc, r.Compressed, r.Uncompressed, r.LocalOffset};
}

std::string nameOf(const ZipIndex &index, int i) { return NameText(index.Name(i), index.Record(i).Flag); }

std::string megabytes(int64_t bytes) { return std::to_string((bytes + (1 << 20) - 1) >> 20); }

void checkExtractedSize(int64_t total) {
  if (total > kMaxExtracted)
    throw Failure{Text("LNGZipTooLarge", {megabytes(total), std::to_string(kMaxExtracted >> 20)})};
}

// Every entry below the folder, as the component's extraction of everything writes them, over
// files that are there.
int extractAll(const ByteSource &source, const ZipIndex &index, const std::string &folder) {
  int status = 0;
  FolderTarget target(folder);
  const auto refuse = [&](int i, Refusal why) {
    print(stdout, nameOf(index, i) + "\trefused: " + Text(KeyOf(why)) + '\n');
    status = 1;
  };
  const auto relativeOf = [&](int k) {
    std::vector<std::string> parts;
    return TargetParts(nameOf(index, k), parts) == Refusal::None ? JoinParts(parts, parts.size()) : std::string();
  };
  const auto folderFailed = [](const FolderResult &r) {
    return Failure{Text("LNGZipCannotCreateFolder", {r.path, std::strerror(r.error)})};
  };
  int64_t total = 0;
  for (int i = 0; i < index.Count(); ++i)
    total += index.Record(i).Uncompressed;
  checkExtractedSize(total);
  std::vector<std::string> parts;
  std::string zlibReason;
  for (int i = 0; i < index.Count(); ++i) {
    const CentralRecord &r = index.Record(i);
    const std::string name = nameOf(index, i);
    if (const Refusal why = target.Check(name, parts); why != Refusal::None) {
      refuse(i, why);
      continue;
    }
    // Every folder on the way must be a real folder or missing: nothing is written through a link.
    const bool isFolder = index.IsFolder(i);
    const FolderResult made = MakeFolders(target.Root(), parts, isFolder ? parts.size() : parts.size() - 1);
    if (made.kind == FolderResult::Refused) {
      refuse(i, made.reason);
      continue;
    }
    if (made.kind == FolderResult::Failed)
      throw folderFailed(made);
    if (isFolder) {
      if (const int mode = FolderMode(r); mode >= 0)
        target.KeepFolderMode(parts, mode);
      continue;
    }
    const std::string relative = JoinParts(parts, parts.size());
    if (target.WrittenBefore(relative, relativeOf)) {
      refuse(i, Refusal::SamePath);
      continue;
    }
    target.NoteWritten(relative, i);
    checkExtractedSize(r.Uncompressed);
    const std::string path = target.Root() + '/' + relative;
    const auto cannotCreate = [&](int error) {
      return Failure{Text("LNGZipCannotCreateFile", {path, std::strerror(error)})};
    };
    FileWriter file;
    if (const int error = file.Open(path))
      throw cannotCreate(error);
    const Fault fault = Extract(
        source, dataOf(r), [&] { return index.Overlaps(source, i); },
        [&](const char *data, int64_t size) {
          if (const int error = file.Write(data, size))
            throw cannotCreate(error);
        },
        nullptr, &zlibReason);
    if (fault != Fault::None)
      throw Failure{Text("LNGZipCannotProcess", {name, Reason(fault, zlibReason, r.Method)})};
    // A Unix mode gives the permissions; the DOS read-only bit counts where there is none.
    const bool readOnly = r.UnixFileType() == 0 && (r.ExternalAttributes & 1);
    if (const int error = file.Commit(readOnly, UnixMode(r)))
      throw cannotCreate(error);
  }
  if (const FolderResult applied = target.ApplyFolderModes(); applied.kind == FolderResult::Failed)
    throw folderFailed(applied);
  return status;
}

} // namespace

int main(int argc, char **argv) {
  if (argc < 3)
    return usage();
  const std::string mode = argv[1], archive = argv[2];
  if ((mode == "-x") != (argc == 4) || (mode != "-l" && mode != "-t" && mode != "-x"))
    return usage();

  struct stat st;
  if (::stat(archive.c_str(), &st) != 0) {
    print(stderr, Text("LNGZipFileNotFound", {archive}) + '\n');
    return 2;
  }
  const int fd = S_ISDIR(st.st_mode) ? -1 : ::open(archive.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    const std::string why = S_ISDIR(st.st_mode) ? Text("LNGZipIsAFolder") : std::string(std::strerror(errno));
    print(stderr, Text("LNGZipCannotOpen", {archive, why}) + '\n');
    return 2;
  }
  const FileSource source(fd);
  ZipIndex index;
  switch (index.Read(source)) {
  case ZipIndex::Status::Read:
    break;
  case ZipIndex::Status::Zip64:
    print(stderr, Text("LNGZipZip64") + '\n');
    return 2;
  case ZipIndex::Status::NotZip:
    print(stderr, Text("LNGZipNoArchive", {archive}) + '\n');
    return 2;
  }

  // Entries read from their local headers for want of a directory, headers missing or entries
  // sharing their bytes: what is listed may not be all the archive held.
  const auto notWhole = [&] {
    if (!index.HasBadEntries(source))
      return false;
    print(stdout, archive + '\t' + Text("LNGZipBadEntries") + '\n');
    return true;
  };
  if (mode == "-l") {
    Out out;
    for (int i = 0; i < index.Count(); ++i) {
      const CentralRecord &r = index.Record(i);
      out.Append(index.Name(i));
      out.Append('\t');
      out.Decimal(r.Uncompressed);
      out.Append('\t');
      out.Decimal(r.Compressed);
      out.Append('\t');
      out.Hex8(r.Crc);
      out.Append('\n');
    }
    return 0;
  }

  if (mode == "-t") {
    int failed = 0;
    std::string zlibReason;
    for (int i = 0; i < index.Count(); ++i) {
      const CentralRecord &r = index.Record(i);
      const Fault fault = Extract(
          source, dataOf(r), [&] { return index.Overlaps(source, i); }, nullptr, nullptr, &zlibReason);
      if (fault == Fault::None)
        continue;
      const std::string name = nameOf(index, i);
      print(stdout, name + '\t' + Text("LNGZipCannotProcess", {name, Reason(fault, zlibReason, r.Method)}) + '\n');
      ++failed;
    }
    if (notWhole())
      ++failed;
    if (failed == 0)
      std::printf("ok\n");
    return failed ? 1 : 0;
  }

  const std::string folder = argv[3];
  if (!MakePath(folder)) {
    print(stderr, trimmed(Text("LNGZipCannotCreateFolder", {folder, std::string()})) + '\n');
    return 2;
  }
  int status = 0;
  try {
    status = extractAll(source, index, folder);
  } catch (const Failure &f) {
    print(stdout, f.message + '\n');
    status = 1;
  }
  if (notWhole())
    status = 1;
  return status;
}
