#pragma once
// An archive's entry list as it is read: the end record, then the central directory into one
// table of fixed records and one buffer of their names, extra fields and comments, with no
// object per entry; without an end record, the entries found by their local headers.
#include "zip/core/ZipRecords.h"
#include "zip/core/ZipSource.h"
#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ZipCore {

// The most entries the plain records hold: one more is the value that stands for "see the ZIP64
// record".
constexpr int kMaxEntries = 0xFFFE;

class ZipIndex {
public:
  enum class Status {
    Read,   // an archive, its entries listed
    NotZip, // no archive, or its directory is not whole
    Zip64   // its numbers stand in ZIP64 records, which are not read
  };
  Status Read(const ByteSource &source);

  int Count() const { return int(records_.size()); }
  const CentralRecord &Record(int i) const { return records_[size_t(i)]; }
  std::string_view Name(int i) const { return {bytes_.data() + Record(i).Bytes, Record(i).NameLength}; }
  std::string_view Extra(int i) const {
    return {bytes_.data() + Record(i).Bytes + Record(i).NameLength, Record(i).ExtraLength};
  }
  std::string_view Comment(int i) const {
    const CentralRecord &r = Record(i);
    return {bytes_.data() + r.Bytes + r.NameLength + r.ExtraLength, r.CommentLength};
  }
  bool IsFolder(int i) const;

  const EndRecord &End() const { return end_; }
  int64_t EndPosition() const { return endPos_; }
  int64_t CommentPosition() const { return commentPos_; }
  const std::string &ArchiveComment() const { return comment_; }
  int64_t DataEnd() const { return dataEnd_; } // where a new local header would go
  // The entries came from the local headers, for want of a directory: they may not be all the
  // archive held.
  bool Recovered() const { return recovered_; }
  int LocalHeadersFound() const { return localHeaders_; }

  // The bytes of name and extra field of the entry's local header, -1 when none stands at its
  // offset; read once.
  int LocalLength(const ByteSource &source, int i) const;
  // The entry's data reaches into another entry's record or the directory, or it shares its
  // local header with another.
  bool Overlaps(const ByteSource &source, int i) const;
  // A local header missing, entries sharing bytes, or entries recovered.
  bool HasBadEntries(const ByteSource &source) const;

private:
  bool findEnd(const ByteSource &source, Status &status);
  bool readDirectory(const ByteSource &source, Status &status);
  bool scanLocalHeaders(const ByteSource &source);

  std::vector<CentralRecord> records_;
  std::string bytes_;
  EndRecord end_;
  int64_t endPos_ = 0, commentPos_ = 0, dataEnd_ = 0;
  std::string comment_;
  bool recovered_ = false;
  int localHeaders_ = 0;
  mutable std::vector<int32_t> localLengths_;            // -2 not yet read
  mutable std::vector<std::pair<uint32_t, int>> starts_; // by local offset
};

// The local header at offset, with its name and extra field when wanted; false when none is
// there. One read takes a header with a name and extra field of usual lengths.
bool ReadLocalHeader(const ByteSource &source, int64_t offset, LocalHeader &header, std::string *nameAndExtra);

// The data descriptor of an entry whose data starts at dataStart: its signature followed by a
// compressed size that matches the distance.
bool FindDescriptor(const ByteSource &source, int64_t dataStart, uint32_t &crc, uint32_t &compressed,
                    uint32_t &uncompressed);

// Entries of a sound archive lie one after the other before the central directory. One whose
// bytes reach into the next entry's local header or into the directory, or that shares its local
// header with another, would let a small archive unpack to any size. starts: every entry's local
// offset with its id, sorted by offset; hasLocal(id): a local header stands there.
template <class Id, class HasLocal>
bool OverlapsOthers(int64_t start, int64_t end, int64_t dirStart, int64_t dirEnd,
                    const std::vector<std::pair<uint32_t, Id>> &starts, const Id &self, const HasLocal &hasLocal) {
  if (start < dirEnd && dirStart < end)
    return true;
  auto it = std::lower_bound(starts.begin(), starts.end(), uint32_t(start),
                             [](const std::pair<uint32_t, Id> &s, uint32_t offset) { return s.first < offset; });
  for (; it != starts.end() && it->first == start; ++it)
    if (!(it->second == self))
      return true;
  // The next local header that is one: an offset without a header holds no entry's bytes.
  for (; it != starts.end(); ++it)
    if (hasLocal(it->second))
      return end > int64_t(it->first);
  return false;
}

} // namespace ZipCore
