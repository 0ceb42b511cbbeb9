#pragma once
// An entry's data back to its bytes: stored or inflated with zlib, streamed through one fixed
// buffer each way, its length and CRC-32 checked against the directory's.
#include "zip/core/ZipSource.h"
#include <cstdint>
#include <functional>
#include <string>

namespace ZipCore {

// Why an entry could not be read; each has a message of its own (ZipMessages.h).
enum class Fault {
  None,
  Encrypted,
  UnknownMethod,
  NoLocalHeader,
  BeyondEnd,
  Overlap,
  DataShort,
  DataLong,
  InflateStart,
  DataError, // with zlib's reason
  CrcError
};

// What extraction needs of an entry's directory record.
struct EntryData {
  uint16_t Flag = 0, Method = 0;
  uint32_t Crc = 0, Compressed = 0, Uncompressed = 0, LocalOffset = 0;
};

uint32_t UpdateCrc(uint32_t crc, const char *data, int64_t size);

using Sink = std::function<void(const char *data, int64_t size)>;
using Progress = std::function<void(int64_t produced, int64_t total)>;

// Streams the entry's bytes to sink (none: they are only checked). overlaps is asked once the
// entry's local header is found. zlibReason takes zlib's message of a DataError (empty without
// one). An exception of the sink or of progress passes through.
Fault Extract(const ByteSource &source, const EntryData &entry, const std::function<bool()> &overlaps, const Sink &sink,
              const Progress &progress, std::string *zlibReason);

} // namespace ZipCore
