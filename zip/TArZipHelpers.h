#pragma once
// What the parts of the archive component share: the block size of their copies, the messages of
// their refusals, and a write that fails loudly.
#include "platform/Exception.h"
#include "zip/ZipTexts.h"
#include <QByteArray>
#include <QIODevice>
#include <QString>

namespace ArZipHelpers {

constexpr qint64 kChunk = 64 * 1024; // below the size at which malloc maps fresh pages
inline QString WriteError() { return ZipTexts::Text("LNGZipWriteError"); }

inline QString entryError(const QString &name, const QString &reason) {
  return ZipTexts::Text("LNGZipCannotProcess", {name, reason});
}

inline void writeAll(QIODevice *out, const char *data, qint64 size) {
  if (out->write(data, size) != size)
    throw EFileError(WriteError());
}
inline void writeAll(QIODevice *out, const QByteArray &bytes) { writeAll(out, bytes.constData(), bytes.size()); }
inline QString Zip64Needed() { return ZipTexts::Text("LNGZipNeedsZip64"); }

} // namespace ArZipHelpers
