#pragma once
// File chores shared by the platform's readers and writers: a bounded read, the write test that
// looks at the mode bits (root may write anything, a read-only file must still count as such) and
// the atomic replacement through a sibling temporary file.
#include <QByteArray>
#include <QFileDevice>
#include <QString>

namespace PlatformFiles {

constexpr qint64 kDefaultReadLimit = 16 * 1024 * 1024;

// The whole file; raises EFileError when it cannot be opened, is no regular file or is larger
// than the limit.
QByteArray ReadBounded(const QString &path, qint64 limit = kDefaultReadLimit);

// An existing file or folder: it has a write bit and the process may write it. A missing one: the
// same for its nearest existing folder.
bool IsWritableTarget(const QString &path);

// Why the file could not be opened or written, in the program's German words (the folder is
// missing, no write rights, the disk is full...), followed by the system's own text in brackets.
QString FileErrorReason(const QString &path, const QFileDevice &file);

// Writes the bytes to a sibling temporary file and renames it over the target, keeping the old
// file's permissions (a new file gets newFilePermissions when given). Refuses a target whose mode
// has no write bit. Raises EFileError; the old file is then unchanged.
void SaveAtomic(const QString &path, const QByteArray &bytes,
                QFileDevice::Permissions newFilePermissions = {});

} // namespace PlatformFiles
