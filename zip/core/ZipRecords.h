/*
 * Turns the fixed part of local, central and end records from raw bytes into fields, one byte at a
 * time, so host byte order and alignment don't matter. Decode needs kSize readable bytes at p and
 * checks neither their number nor the signature. The variable parts follow the fixed one, and the
 * decoded lengths tell how far they run.
 */
#pragma once
// The fixed parts of an archive's records as they stand in it, little-endian.
#include <cstdint>
#include <cstring>

namespace ZipCore {

// Stored low byte first, so this one stands in the archive as 50 4B 03 04, the letters PK and then
// 3 and 4.
constexpr uint32_t kLocalSignature = 0x04034B50;
constexpr uint32_t kCentralSignature = 0x02014B50;
constexpr uint32_t kEndSignature = 0x06054B50;
constexpr uint32_t kDescriptorSignature = 0x08074B50;

// The uint8_t casts keep a signed char from being sign-extended: byte 0x80 would otherwise set all
// the bits above it too.
inline uint16_t Get16(const char *p) { return uint16_t(uint8_t(p[0]) | uint8_t(p[1]) << 8); }
inline uint32_t Get32(const char *p) { return uint32_t(Get16(p)) | uint32_t(Get16(p + 2)) << 16; }
inline void Put16(char *p, uint16_t v) {
  p[0] = char(v);
  p[1] = char(v >> 8);
}
inline void Put32(char *p, uint32_t v) {
  Put16(p, uint16_t(v));
  Put16(p + 2, uint16_t(v >> 16));
}

struct LocalHeader {
  static constexpr int kSize = 30;
  uint32_t Signature = 0;
  uint16_t VersionNeeded = 0, Flag = 0, Method = 0;
  uint32_t TimeDate = 0, Crc = 0, Compressed = 0, Uncompressed = 0;
  uint16_t NameLength = 0, ExtraLength = 0;
  void Decode(const char *p) {
    Signature = Get32(p);
    VersionNeeded = Get16(p + 4);
    Flag = Get16(p + 6);
    Method = Get16(p + 8);
    TimeDate = Get32(p + 10);
    Crc = Get32(p + 14);
    Compressed = Get32(p + 18);
    Uncompressed = Get32(p + 22);
    NameLength = Get16(p + 26);
    ExtraLength = Get16(p + 28);
  }
};

// A central directory record's fixed fields, and where its name, extra field and comment start
// in the byte buffer of the table that holds it (one after the other).
struct CentralRecord {
  static constexpr int kSize = 46;
  uint16_t VersionMadeBy = 0, VersionNeeded = 0, Flag = 0, Method = 0;
  uint32_t TimeDate = 0, Crc = 0, Compressed = 0, Uncompressed = 0;
  uint16_t NameLength = 0, ExtraLength = 0, CommentLength = 0, DiskStart = 0, InternalAttributes = 0;
  uint32_t ExternalAttributes = 0, LocalOffset = 0;
  // Not part of the record: Decode leaves it as it was, so it has to be set separately.
  uint32_t Bytes = 0;
  // Starts at p + 4 because the signature isn't kept; a caller that needs it tested reads it from
  // p.
  void Decode(const char *p) {
    VersionMadeBy = Get16(p + 4);
    VersionNeeded = Get16(p + 6);
    Flag = Get16(p + 8);
    Method = Get16(p + 10);
    TimeDate = Get32(p + 12);
    Crc = Get32(p + 16);
    Compressed = Get32(p + 20);
    Uncompressed = Get32(p + 24);
    NameLength = Get16(p + 28);
    ExtraLength = Get16(p + 30);
    CommentLength = Get16(p + 32);
    DiskStart = Get16(p + 34);
    InternalAttributes = Get16(p + 36);
    ExternalAttributes = Get32(p + 38);
    LocalOffset = Get32(p + 42);
  }
  int64_t VariableLength() const { return int64_t(NameLength) + ExtraLength + CommentLength; }
  // Made on Unix (3): the attributes' high half is st_mode.
  bool MadeOnUnix() const { return (VersionMadeBy >> 8) == 3; }
  // External attributes 0x81A40000 give a mode of 0100644, and the mask leaves 0100000, a regular
  // file. 0 means no type is known.
  uint32_t UnixFileType() const { return MadeOnUnix() ? (ExternalAttributes >> 16) & 0170000 : 0; }
};

struct EndRecord {
  static constexpr int kSize = 22;
  uint32_t Signature = 0;
  uint16_t Disk = 0, DiskWithStart = 0, EntriesOnDisk = 0, Entries = 0;
  uint32_t DirectorySize = 0, DirectoryOffset = 0;
  uint16_t CommentLength = 0;
  void Decode(const char *p) {
    Signature = Get32(p);
    Disk = Get16(p + 4);
    DiskWithStart = Get16(p + 6);
    EntriesOnDisk = Get16(p + 8);
    Entries = Get16(p + 10);
    DirectorySize = Get32(p + 12);
    DirectoryOffset = Get32(p + 16);
    CommentLength = Get16(p + 20);
  }
};

} // namespace ZipCore
