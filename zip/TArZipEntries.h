#pragma once
// The entry list of the archive component and its records: the local header, the central directory
// record and the end record, each kept field by field as it stands in the archive.
#include "platform/DateTime.h"
#include "zip/core/ZipRecords.h"
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <memory>

class QIODevice;
class TArZip;
class TArZipEntries;

enum TOverwriteAction { oaSkip, oaSkipAll, oaOverwrite, oaOverwriteAll };
enum TZipCompressionType { ctNormal, ctMaximum, ctFast, ctSuperFast, ctNone, ctUnknown };
enum TZipSaveMethod { FastSave, RebuildAll };

constexpr quint32 kLocalFileHeaderSignature = 0x04034B50;
constexpr quint32 kCentralFileHeaderSignature = 0x02014B50;
constexpr quint32 kEndOfCentralDirSignature = 0x06054B50;
constexpr quint32 kDataDescriptorSignature = 0x08074B50;

struct TLocalFile {
  static constexpr int kSize = 30;
  quint32 LocalFileHeaderSignature = 0;
  quint16 VersionNeededToExtract = 0;
  quint16 GeneralPurposeBitFlag = 0;
  quint16 CompressionMethod = 0;
  quint32 LastModFileTimeDate = 0;
  quint32 Crc32 = 0;
  quint32 CompressedSize = 0;
  quint32 UncompressedSize = 0;
  quint16 FilenameLength = 0;
  quint16 ExtraFieldLength = 0;
  QByteArray FileName;
  QByteArray ExtraField;
  QByteArray Encode() const; // the 30 fixed bytes
  void Decode(const char *bytes);
};

struct TCentralDirectoryFile {
  static constexpr int kSize = 46;
  quint32 CentralFileHeaderSignature = 0;
  quint16 VersionMadeBy = 0;
  quint16 VersionNeededToExtract = 0;
  quint16 GeneralPurposeBitFlag = 0;
  quint16 CompressionMethod = 0;
  quint32 LastModFileTimeDate = 0;
  quint32 Crc32 = 0;
  quint32 CompressedSize = 0;
  quint32 UncompressedSize = 0;
  quint16 FilenameLength = 0;
  quint16 ExtraFieldLength = 0;
  quint16 FileCommentLength = 0;
  quint16 DiskNumberStart = 0;
  quint16 InternalFileAttributes = 0;
  quint32 ExternalFileAttributes = 0;
  quint32 RelativeOffsetOfLocalHeader = 0;
  QByteArray FileName;
  QByteArray ExtraField;
  QByteArray FileComment;
  QByteArray Encode() const; // the whole record with its variable parts
  void Decode(const char *bytes);
  // The fixed fields as the reading core keeps them, and back (the variable parts stay).
  ZipCore::CentralRecord Fields() const;
  void SetFields(const ZipCore::CentralRecord &record);
};

struct TEndOfCentralDir {
  static constexpr int kSize = 22;
  quint32 EndOfCentralDirSignature = 0;
  quint16 NumberOfThisDisk = 0;
  quint16 NumberOfTheDiskWithTheStart = 0;
  quint16 TotalNumberOfEntriesOnThisDisk = 0;
  quint16 TotalNumberOfEntries = 0;
  quint32 SizeOfTheCentralDirectory = 0;
  quint32 OffsetOfStartOfCentralDirectory = 0;
  quint16 ZipfileCommentLength = 0;
  QByteArray Encode() const;
  void Decode(const char *bytes);
};

// An entry name or comment as text: UTF-8 where the language flag (bit 11) says so or the bytes
// are valid UTF-8, else code page 437, as DOS and most Windows tools write names.
QString DecodeZipText(const QByteArray &bytes, quint16 generalPurposeBitFlag);

// MS-DOS time (low word) and date (high word) to a date-time value and back; false for no valid
// date and time. Years outside 1980..2107 give 0.
bool DosDateTimeToDateTime(quint32 dosTimeDate, TDateTime &result);
quint32 DateTimeToDosDateTime(TDateTime value);

class TArZipEntriesEntry {
public:
  TArZipEntriesEntry(TArZipEntries *parent, const TCentralDirectoryFile &record);

  QString FileName() const;
  // The same name without keeping it decoded in the entry: for a walk over every entry, such as
  // an extraction, that needs each name once.
  QString FileNameOnce() const;
  void setFileName(const QString &name); // renames the entry
  QString Comment() const;
  void setComment(const QString &comment);
  quint32 SizeUncompressed() const { return FCentralDirectoryFile.UncompressedSize; }
  quint32 SizeCompressed() const { return FCentralDirectoryFile.CompressedSize; }
  quint32 CRC32() const { return FCentralDirectoryFile.Crc32; }
  quint32 Attributes() const { return FCentralDirectoryFile.ExternalFileAttributes; }
  // The Unix mode bits (permissions only) of an entry made on Unix for a regular file; 0 when
  // the entry carries none.
  quint32 UnixMode() const;
  // The file type of the Unix mode of an entry made on Unix (S_IFREG, S_IFDIR...); 0 when the
  // entry carries no Unix mode.
  quint32 UnixFileType() const;
  quint32 LocalOffset() const { return FCentralDirectoryFile.RelativeOffsetOfLocalHeader; }
  quint16 BitFlag() const { return FCentralDirectoryFile.GeneralPurposeBitFlag; }
  quint16 CompressionMethod() const { return FCentralDirectoryFile.CompressionMethod; }
  TDateTime Date() const { return FDate; }
  bool IsEncrypted() const { return FIsEncrypted; }
  bool IsFolder() const { return FIsFolder; }
  TZipCompressionType CompressionType() const { return FCompressionType; }
  bool Selected() const { return FSelected; }
  void setSelected(bool value) { FSelected = value; }
  qint64 LocalEntrySize() const;
  qint64 CentralEntrySize() const;

  // The data as the inflater takes it: for deflate a made-up two-byte zlib header, then the data.
  qint64 GetCompressedData(QIODevice *stream) const;
  QByteArray GetCompressedData() const;
  void ExtractToFile(const QString &fileName);
  void SaveToFile(const QString &fileName) { ExtractToFile(fileName); }
  void ExtractToStream(QIODevice *stream);
  void SaveToStream(QIODevice *stream) { ExtractToStream(stream); }
  bool Test() const;

  // The local header, read from the archive when first asked for (signature 0 when none stands
  // at the entry's offset): opening an archive reads its central directory only.
  const TLocalFile &LocalFile() const;
  // Its bytes overlap another entry's or the central directory: reading it is refused.
  bool Overlaps() const;

  TArZipEntries *FParent;
  TCentralDirectoryFile FCentralDirectoryFile;
  // The local header as read by LocalFile(), or as written for a new entry; made, empty, when
  // first asked for, so that the many entries of an opened archive that never need theirs
  // cost nothing for it.
  TLocalFile &StoredLocalFile() const;
  mutable bool FLocalFileRead = false;
  bool FIsEncrypted = false;
  bool FIsFolder = false;
  TDateTime FDate = 0;
  TZipCompressionType FCompressionType = ctUnknown;
  bool FSelected = false;
  mutable int FDescriptorSize = -1; // bytes of the data descriptor after the data (0, 12 or 16)

  // Takes the derived fields (name, date, flags, type) from the central record.
  void Derive();

private:
  // The name as text, decoded when first asked for: a listing or a lookup by the stored
  // bytes never needs it.
  mutable QString fileName_;
  mutable std::unique_ptr<TLocalFile> localFile_;
  mutable bool nameDecoded_ = false;
  mutable quint64 overlapsChecked_ = 0; // the layout the overlap was found for; 0 none
  mutable bool overlaps_ = false;
};

class TArZipEntries {
public:
  explicit TArZipEntries(TArZip *parent);
  ~TArZipEntries();
  TArZipEntries(const TArZipEntries &) = delete;
  TArZipEntries &operator=(const TArZipEntries &) = delete;

  int Count() const { return static_cast<int>(items_.size()); }
  TArZipEntriesEntry *Items(int index) const; // raises on a bad index
  TArZipEntriesEntry *operator[](int index) const { return Items(index); }
  int IndexOfItem(const TArZipEntriesEntry *item) const;
  TArZip *Parent() const { return FParent; }
  bool IsZipFile() const { return FIsZipFile; }

  bool ParseZip(QIODevice *stream);
  int IndexOf(const QString &name) const;
  static quint32 CalculateCRCFromStream(QIODevice *stream);

  void ExtractToStream(TArZipEntriesEntry *item, QIODevice *target);
  void ExtractToFile(TArZipEntriesEntry *item, const QString &fileName);
  void ExtractToFile(int itemIndex, const QString &fileName);
  void ExtractToFile(const QString &fileName, const QString &destinationFileName);
  void ExtractAll(const QString &targetDirectory);
  void ExtractSelected(const QString &targetDirectory);
  void Select(const QString &wildCard);
  void SelectAll();
  void DeSelectAll();
  void InvertSelection();

  TArZipEntriesEntry *AddStream(const QString &fileName, quint16 fileAttr, QIODevice *stream, TDateTime fileDate);
  TArZipEntriesEntry *AddStream(const QString &fileName, QIODevice *stream);
  TArZipEntriesEntry *AddFile(const QString &fileName, const QString &newFileName);
  TArZipEntriesEntry *AddFile(const QString &fileName);
  bool AddFiles(const QStringList &fileNames);
  bool AddFolder(const QString &folderName, const QString &rootFolder, bool withSubFolders, const QString &wildCard);
  bool AddFilesAndFolders(const QStringList &fileNames, const QString &rootFolder, bool withSubFolders);
  void CreateFolder(const QString &folderName, TDateTime folderDate);

  void Remove(int itemIndex);
  void Remove(TArZipEntriesEntry *item);
  void Remove(const QString &fileName);
  void RemoveFiles(QList<int> list);
  void RemoveSelected();
  void Rename(TArZipEntriesEntry *item, const QString &newFileName);
  void Rename(int itemIndex, const QString &newFileName);
  void Rename(const QString &fileName, const QString &newFileName);
  void RenameFolder(const QString &folderName, const QString &newFolderName);
  void RenameMultiple(const QStringList &names, const QStringList &newNames);
  void Rebuild();

  TArZip *FParent;
  bool FIsZipFile = false;
  int FLocalHeaderNumFiles = 0;

private:
  friend class TArZip;
  friend class TArZIPStream;
  void clear();
  void append(std::unique_ptr<TArZipEntriesEntry> entry);
  std::unique_ptr<TArZipEntriesEntry> take(int index);
  void invalidateIndex() const { indexValid_ = false; }
  void layoutChanged();

  QList<TArZipEntriesEntry *> items_; // owned
  mutable bool indexValid_ = false;
  mutable QHash<QString, int> index_; // case-folded name -> first entry of that name
};
