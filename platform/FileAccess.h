#pragma once
// File chores shared by the platform's readers and writers: a bounded read, the write test that
// looks at the mode bits (root may write anything, a read-only file must still count as such) and
// the atomic replacement through a sibling temporary file.
#include <QByteArray>
#include <QFileDevice>
#include <QString>

#include <functional>
#include <memory>

class QIODevice;
class QImage;

namespace PlatformFiles {

constexpr qint64 kDefaultReadLimit = 16 * 1024 * 1024;

// The whole file; raises EFileError when it cannot be opened, is no regular file or is larger
// than the limit.
QByteArray ReadBounded(const QString &path, qint64 limit = kDefaultReadLimit);

// The bound of a file a setting names (a language, keyboard, template or style file is a few
// pages).
constexpr qint64 kSettingFileLimit = 4 * 1024 * 1024;

// ReadBounded for a file a setting names: a refusal (missing, no regular file, too large,
// unreadable) is told to the user through UserNotices and gives false, never an exception.
bool ReadSettingFile(const QString &path, QByteArray &bytes, qint64 limit = kSettingFileLimit);
// The same refusal for a reader that reads the file itself: true when the path names a regular
// file within the limit; else the user is told why.
bool CheckSettingFile(const QString &path, qint64 limit = kSettingFileLimit);

// An existing file or folder: it has a write bit and the process may write it. A missing one: the
// same for its nearest existing folder.
bool IsWritableTarget(const QString &path);

// Why the file could not be opened or written, in the program's German words (the folder is
// missing, no write rights, the disk is full...), followed by the system's own text in brackets.
QString FileErrorReason(const QString &path, const QFileDevice &file);

// The one writer every file goes through. The bytes go to a sibling temporary file that is renamed
// over the target only after it was flushed, synced and found to hold every byte written: Qt 6.4's
// QSaveFile::commit() reports success after its last buffered write failed on a full disk. Until
// the rename the target is untouched; a writer that is not committed removes its sibling. Nothing
// throws: each step answers false and Reason() says why in the program's German words.
class TFileWriter {
public:
  explicit TFileWriter(const QString &path);
  ~TFileWriter();
  TFileWriter(const TFileWriter &) = delete;
  TFileWriter &operator=(const TFileWriter &) = delete;

  // Makes the sibling. The old file's permissions carry over; a new file gets newFilePermissions
  // when given. A target or folder whose mode has no write bit is refused (root, too); with
  // overReadOnly a read-only target is replaced all the same (installed program files).
  bool Open(QFileDevice::Permissions newFilePermissions = {}, bool overReadOnly = false);
  // The sibling, for writers that stream; its writes are checked by Commit.
  QIODevice *Device() const;
  // Gives the sibling these permissions instead (a copy takes its source's).
  void SetPermissions(QFileDevice::Permissions permissions);
  bool Write(const QByteArray &bytes);
  // Checks that every byte reached the sibling, runs beforeReplace (the backup step) and renames
  // the sibling over the target. On false the target is as beforeReplace left it.
  bool Commit(const std::function<void()> &beforeReplace = {});
  // Drops the sibling; the target stays as it was.
  void Cancel();
  const QString &Reason() const { return reason_; }

private:
  class Sibling;
  bool fail(const QString &reason);
  bool openLinkSafe(QFileDevice::Permissions newFilePermissions, bool overReadOnly);
  QString path_, reason_;
  std::unique_ptr<Sibling> file_;
};

// Link-safe writing for the whole process (setup sets it): the one writer walks every path
// through folder handles and follows no link a user could have made (platform/SafeFiles.h), a
// link at the target is replaced by the new file instead of written through, copies read their
// source the same way, and with root's rights nothing is changed in a folder another user owns.
void SetLinkSafeWrites(bool on);
bool LinkSafeWrites();

// Writes the bytes through TFileWriter, keeping the old file's permissions (a new file gets
// newFilePermissions when given). Refuses a target whose mode has no write bit. Raises
// EFileError; the old file is then unchanged.
void SaveAtomic(const QString &path, const QByteArray &bytes, QFileDevice::Permissions newFilePermissions = {});

// Copies the file through TFileWriter, also over a read-only target; the copy gets the source's
// permission bits within rwxr-xr-x (a program stays executable) and its owner may write it. A
// link at the target is replaced, never written through; a missing source is named as such. On false *reason (when
// given) says why; the target is then as it was.
bool CopyAtomic(const QString &from, const QString &to, QString *reason = nullptr);

// Writes the picture in the format ("png", "bmp", ...) through TFileWriter. Raises EFileError
// naming the file and the reason; the old file is then unchanged.
void SaveImage(const QImage &image, const QString &path, const char *format);

} // namespace PlatformFiles
