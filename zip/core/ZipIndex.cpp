#include "zip/core/ZipIndex.h"
#include <memory>

namespace ZipCore {

namespace {

constexpr int64_t kBlock = 64 * 1024; // below the size at which malloc maps fresh pages

// Hands out a stretch of the archive's bytes in order, through one block when they are not in
// memory: a directory of any size is read without a copy of it.
class Sequential {
public:
  Sequential(const ByteSource &source, int64_t start, int64_t end)
      : source_(source), pos_(start), end_(end), memory_(source.InMemory(start, end - start)), start_(start) {}
  int64_t Left() const { return end_ - pos_; }
  bool Take(char *to, int64_t n) {
    if (n > Left())
      return false;
    if (memory_) {
      std::memcpy(to, memory_ + (pos_ - start_), size_t(n));
      pos_ += n;
      return true;
    }
    while (n > 0) {
      if (pos_ < blockStart_ || pos_ >= blockStart_ + blockLength_) {
        if (!block_)
          block_ = std::make_unique<char[]>(size_t(kBlock));
        blockStart_ = pos_;
        blockLength_ = std::min(kBlock, end_ - pos_);
        if (!source_.Read(blockStart_, block_.get(), blockLength_)) {
          blockLength_ = 0;
          return false;
        }
      }
      const int64_t k = std::min(n, blockStart_ + blockLength_ - pos_);
      std::memcpy(to, block_.get() + (pos_ - blockStart_), size_t(k));
      to += k;
      pos_ += k;
      n -= k;
    }
    return true;
  }

private:
  const ByteSource &source_;
  int64_t pos_, end_;
  const char *memory_;
  int64_t start_;
  std::unique_ptr<char[]> block_;
  int64_t blockStart_ = 0, blockLength_ = 0;
};

bool Saturated(const EndRecord &e) {
  return e.DirectoryOffset == 0xFFFFFFFFu || e.DirectorySize == 0xFFFFFFFFu || e.EntriesOnDisk == 0xFFFFu ||
         e.Entries == 0xFFFFu;
}

} // namespace

bool ReadLocalHeader(const ByteSource &source, int64_t offset, LocalHeader &header, std::string *nameAndExtra) {
  char head[LocalHeader::kSize + 480];
  const int64_t reach = std::min<int64_t>(int64_t(sizeof head), source.Size() - offset);
  if (offset < 0 || reach < LocalHeader::kSize || !source.Read(offset, head, reach) || Get32(head) != kLocalSignature)
    return false;
  header.Decode(head);
  // A header whose name or extra field runs past the end is none.
  const int64_t n = int64_t(header.NameLength) + header.ExtraLength;
  if (LocalHeader::kSize + n > source.Size() - offset)
    return false;
  if (!nameAndExtra)
    return true;
  if (LocalHeader::kSize + n <= reach) {
    nameAndExtra->assign(head + LocalHeader::kSize, size_t(n));
    return true;
  }
  nameAndExtra->resize(size_t(n));
  return source.Read(offset + LocalHeader::kSize, nameAndExtra->data(), n);
}

bool FindDescriptor(const ByteSource &source, int64_t dataStart, uint32_t &crc, uint32_t &compressed,
                    uint32_t &uncompressed) {
  const int64_t size = source.Size();
  std::unique_ptr<char[]> block;
  for (int64_t from = dataStart; from + 16 <= size;) {
    const int64_t n = std::min<int64_t>(kBlock + 16, size - from);
    if (!block)
      block = std::make_unique<char[]>(size_t(kBlock + 16));
    if (!source.Read(from, block.get(), n))
      return false;
    const char *b = block.get();
    for (int64_t i = 0; i + 16 <= n; ++i) {
      if (b[i] != 'P' || Get32(b + i) != kDescriptorSignature)
        continue;
      const int64_t distance = from + i - dataStart;
      if (Get32(b + i + 8) == uint64_t(distance)) {
        crc = Get32(b + i + 4);
        compressed = Get32(b + i + 8);
        uncompressed = Get32(b + i + 12);
        return true;
      }
    }
    from += n - 15;
  }
  return false;
}

ZipIndex::Status ZipIndex::Read(const ByteSource &source) {
  records_.clear();
  bytes_.clear();
  end_ = {};
  endPos_ = commentPos_ = dataEnd_ = 0;
  comment_.clear();
  recovered_ = false;
  localHeaders_ = 0;
  localLengths_.clear();
  starts_.clear();
  Status status = Status::NotZip;
  if (findEnd(source, status))
    return readDirectory(source, status) ? Status::Read : status;
  if (status == Status::Zip64)
    return status;
  if (scanLocalHeaders(source) && !records_.empty()) {
    recovered_ = true;
    return Status::Read;
  }
  return Status::NotZip;
}

// The end record stands in the last 22 bytes, or further up by its comment, which is at most
// 65,535 bytes long. Every record in that reach is looked at: the one taken is the last whose
// comment fits into the archive and whose directory stands before it, unless it lies inside the
// comment of another such record (an archive kept in the comment of an archive). Without such a
// record the last signature is taken.
bool ZipIndex::findEnd(const ByteSource &source, Status &status) {
  const int64_t size = source.Size();
  if (size < EndRecord::kSize)
    return false;
  const int64_t tailStart = std::max<int64_t>(0, size - (EndRecord::kSize + 0xFFFF));
  std::unique_ptr<char[]> copy;
  const char *tail = source.InMemory(tailStart, size - tailStart);
  if (!tail) {
    copy = std::make_unique<char[]>(size_t(size - tailStart));
    if (!source.Read(tailStart, copy.get(), size - tailStart))
      return false;
    tail = copy.get();
  }
  const auto at = [&](int64_t p) { return tail + (p - tailStart); };
  const auto sound = [&](int64_t p, const EndRecord &r) {
    if (p + EndRecord::kSize + r.CommentLength > size)
      return false;
    const int64_t dirStart = r.DirectoryOffset, dirEnd = dirStart + r.DirectorySize;
    if (dirEnd > p)
      return false;
    if (r.EntriesOnDisk == 0)
      return true;
    char sig[4];
    return source.Read(dirStart, sig, 4) && Get32(sig) == kCentralSignature;
  };
  int64_t chosen = -1, last = -1;
  int64_t coveredUntil = 0; // the end of the comments of the sound records met so far
  for (int64_t p = tailStart; p + EndRecord::kSize <= size; ++p) {
    const char *b = at(p);
    if (b[0] != 'P' || b[1] != 'K' || b[2] != 5 || b[3] != 6)
      continue;
    last = p;
    EndRecord r;
    r.Decode(b);
    if (!sound(p, r))
      continue;
    if (p >= coveredUntil)
      chosen = p;
    coveredUntil = std::max(coveredUntil, p + EndRecord::kSize + r.CommentLength);
  }
  if (chosen < 0)
    chosen = last;
  if (chosen < 0)
    return false;
  const char *b = at(chosen);
  endPos_ = chosen;
  end_.Decode(b);
  commentPos_ = chosen + EndRecord::kSize;
  const int64_t commentLength = std::min<int64_t>(end_.CommentLength, size - commentPos_);
  comment_.assign(b + EndRecord::kSize, size_t(commentLength));
  dataEnd_ = end_.DirectoryOffset;
  // A ZIP64 archive keeps its real numbers elsewhere, and this record then holds their saturated
  // stand-ins; reading those would misread it. A ZIP64 record beside exact numbers here (as a
  // zip of its standard input writes) repeats them and is passed.
  if (Saturated(end_)) {
    status = Status::Zip64;
    return false;
  }
  return true;
}

// The records are read from the archive's bytes behind the directory's start, which never reach
// past the real end of the archive.
bool ZipIndex::readDirectory(const ByteSource &source, Status &status) {
  const int total = end_.EntriesOnDisk;
  const int64_t start = end_.DirectoryOffset;
  const int64_t size = source.Size();
  if (start > size)
    return false;
  records_.reserve(size_t(total));
  const int64_t variable = std::min<int64_t>(end_.DirectorySize, size - start) - int64_t(total) * CentralRecord::kSize;
  if (variable > 0)
    bytes_.reserve(size_t(variable));
  Sequential in(source, start, size);
  for (int i = 0; i < total; ++i) {
    char fixed[CentralRecord::kSize];
    if (!in.Take(fixed, CentralRecord::kSize) || Get32(fixed) != kCentralSignature)
      return false;
    CentralRecord r;
    r.Decode(fixed);
    const int64_t n = r.VariableLength();
    if (in.Left() < n || int64_t(bytes_.size()) + n > int64_t(UINT32_MAX))
      return false;
    r.Bytes = uint32_t(bytes_.size());
    bytes_.resize(bytes_.size() + size_t(n));
    if (!in.Take(bytes_.data() + r.Bytes, n))
      return false;
    if (r.Compressed == 0xFFFFFFFFu || r.Uncompressed == 0xFFFFFFFFu || r.LocalOffset == 0xFFFFFFFFu) {
      status = Status::Zip64;
      return false;
    }
    records_.push_back(r);
  }
  return true;
}

bool ZipIndex::scanLocalHeaders(const ByteSource &source) {
  int64_t pos = 0;
  int64_t directorySize = 0;
  bool found = false;
  const int64_t size = source.Size();
  std::string nameAndExtra;
  for (;;) {
    char fixed[4];
    if (!source.Read(pos, fixed, 4) || Get32(fixed) != kLocalSignature) {
      end_ = {};
      end_.Signature = kEndSignature;
      end_.EntriesOnDisk = end_.Entries = uint16_t(records_.size());
      end_.DirectorySize = uint32_t(directorySize);
      end_.DirectoryOffset = uint32_t(std::min(pos + 4, size));
      dataEnd_ = pos;
      endPos_ = commentPos_ = size;
      return found;
    }
    LocalHeader local;
    if (!ReadLocalHeader(source, pos, local, &nameAndExtra))
      return found;
    found = true;
    ++localHeaders_;
    const int64_t dataStart = pos + LocalHeader::kSize + local.NameLength + local.ExtraLength;
    int64_t next = dataStart + local.Compressed;
    if (local.Flag & 8) {
      // No sizes in the header: only an entry whose descriptor is found can be sized.
      if (!FindDescriptor(source, dataStart, local.Crc, local.Compressed, local.Uncompressed))
        return found;
      next = dataStart + local.Compressed + 16;
    }
    // A cut-off entry is not listed. One entry more than the records hold is, so that a rewrite
    // refuses instead of leaving out the rest.
    if (next > size || int(records_.size()) > kMaxEntries)
      return found;
    CentralRecord c;
    c.VersionMadeBy = 20;
    c.VersionNeeded = local.VersionNeeded;
    c.Flag = local.Flag;
    c.Method = local.Method;
    c.TimeDate = local.TimeDate;
    c.Crc = local.Crc;
    c.Compressed = local.Compressed;
    c.Uncompressed = local.Uncompressed;
    c.NameLength = local.NameLength;
    c.ExtraLength = local.ExtraLength;
    const bool folder = local.NameLength > 0 && nameAndExtra[local.NameLength - 1] == '/';
    c.ExternalAttributes = folder ? 0x10 : 0x20;
    c.LocalOffset = uint32_t(pos);
    c.Bytes = uint32_t(bytes_.size());
    bytes_ += nameAndExtra;
    records_.push_back(c);
    localLengths_.push_back(int32_t(nameAndExtra.size()));
    directorySize += CentralRecord::kSize + int64_t(nameAndExtra.size());
    pos = next;
  }
}

bool ZipIndex::IsFolder(int i) const {
  const CentralRecord &r = Record(i);
  const std::string_view name = Name(i);
  const bool slash = !name.empty() && name.back() == '/';
  // Jar writers leave the attributes 0, so the trailing slash marks folders as well. An entry made
  // on Unix says what it is by its mode; the DOS byte beside it may be anything (0xFF).
  if (const uint32_t type = r.UnixFileType())
    return type == 0040000 || slash;
  return (r.ExternalAttributes & 0x10) != 0 || slash;
}

int ZipIndex::LocalLength(const ByteSource &source, int i) const {
  if (localLengths_.size() != records_.size())
    localLengths_.assign(records_.size(), -2);
  int32_t &length = localLengths_[size_t(i)];
  if (length == -2) {
    LocalHeader h;
    length = ReadLocalHeader(source, Record(i).LocalOffset, h, nullptr) ? int32_t(h.NameLength) + h.ExtraLength : -1;
  }
  return length;
}

bool ZipIndex::Overlaps(const ByteSource &source, int i) const {
  const int local = LocalLength(source, i);
  if (local < 0)
    return false; // no local header: refused on reading anyway
  if (starts_.size() != records_.size()) {
    starts_.clear();
    starts_.reserve(records_.size());
    for (int k = 0; k < Count(); ++k)
      starts_.emplace_back(Record(k).LocalOffset, k);
    std::stable_sort(starts_.begin(), starts_.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
  }
  const int64_t start = Record(i).LocalOffset;
  const int64_t end = start + LocalHeader::kSize + local + Record(i).Compressed;
  const int64_t dirStart = end_.DirectoryOffset, dirEnd = dirStart + end_.DirectorySize;
  return OverlapsOthers(start, end, dirStart, dirEnd, starts_, i, [&](int k) { return LocalLength(source, k) >= 0; });
}

bool ZipIndex::HasBadEntries(const ByteSource &source) const {
  if (recovered_)
    return true;
  for (int i = 0; i < Count(); ++i)
    if (LocalLength(source, i) < 0 || Overlaps(source, i))
      return true;
  return false;
}

} // namespace ZipCore
