/*
 * Converts the three kinds of ZIP record between raw little-endian bytes and fields, and keeps the
 * list of entries that an archive shows to its callers. Each entry holds its central directory
 * record; Derive() works out date, folder state, encryption and compression type from it, while
 * name text, local header and overlap result are found on first use and cached. The list owns its
 * entries and looks names up through a hash that is rebuilt on demand. Reading, writing,
 * extracting and renaming are passed on to the owning TArZip, so the list and its entries need
 * that object alive. Positions shift when an entry is taken out, and the name hash and
 * layout-bound results must then be renewed.
 */
#include "zip/TArZipEntries.h"
#include "zip/TArZip.h"
#include "zip/ZipTexts.h"
#include "zip/core/ZipFolders.h"
#include "zip/core/ZipNames.h"
#include <QBuffer>
#include <QDate>
#include <QTime>
#include <QtEndian>
#include <algorithm>

namespace {
// These read byte by byte, so p needs no alignment and the result is the same on big-endian
// machines. The caller must have 2 or 4 bytes available at p.
quint16 u16(const char *p) { return qFromLittleEndian<quint16>(p); }
quint32 u32(const char *p) { return qFromLittleEndian<quint32>(p); }
// The field must lie inside the array, which is why each Encode() first makes b at its full fixed
// size: these write in place and do not grow it.
void put16(QByteArray &b, int at, quint16 v) { qToLittleEndian<quint16>(v, b.data() + at); }
void put32(QByteArray &b, int at, quint32 v) { qToLittleEndian<quint32>(v, b.data() + at); }

} // namespace

// The flag word belongs to the whole entry, so the name and the comment of one entry are judged by
// the same bit 11, but each by its own bytes.
QString DecodeZipText(const QByteArray &bytes, quint16 generalPurposeBitFlag) {
  const std::string_view view(bytes.constData(), size_t(bytes.size()));
  if ((generalPurposeBitFlag & 0x800) || ZipCore::IsUtf8(view))
    return QString::fromUtf8(bytes);
  return QString::fromStdString(ZipCore::NameText(view, generalPurposeBitFlag));
}

// Name and extra field are not appended here; a writer has to put them after these 30 bytes
// itself, in the lengths given by FilenameLength and ExtraFieldLength.
QByteArray TLocalFile::Encode() const {
  QByteArray b(kSize, '\0');
  put32(b, 0, LocalFileHeaderSignature);
  put16(b, 4, VersionNeededToExtract);
  put16(b, 6, GeneralPurposeBitFlag);
  put16(b, 8, CompressionMethod);
  put32(b, 10, LastModFileTimeDate);
  put32(b, 14, Crc32);
  put32(b, 18, CompressedSize);
  put32(b, 22, UncompressedSize);
  put16(b, 26, FilenameLength);
  put16(b, 28, ExtraFieldLength);
  return b;
}

// Reads 30 bytes from p without checking the signature or how much data there is; both are up to
// the caller. FileName and ExtraField keep their old contents, since their bytes lie beyond the
// fixed part.
void TLocalFile::Decode(const char *p) {
  LocalFileHeaderSignature = u32(p);
  VersionNeededToExtract = u16(p + 4);
  GeneralPurposeBitFlag = u16(p + 6);
  CompressionMethod = u16(p + 8);
  LastModFileTimeDate = u32(p + 10);
  Crc32 = u32(p + 14);
  CompressedSize = u32(p + 18);
  UncompressedSize = u32(p + 22);
  FilenameLength = u16(p + 26);
  ExtraFieldLength = u16(p + 28);
}

// The three length fields are written as they stand, not taken from the arrays. They must equal
// the sizes of FileName, ExtraField and FileComment, or a reader will look for the next record at
// the wrong place.
QByteArray TCentralDirectoryFile::Encode() const {
  QByteArray b(kSize, '\0');
  put32(b, 0, CentralFileHeaderSignature);
  put16(b, 4, VersionMadeBy);
  put16(b, 6, VersionNeededToExtract);
  put16(b, 8, GeneralPurposeBitFlag);
  put16(b, 10, CompressionMethod);
  put32(b, 12, LastModFileTimeDate);
  put32(b, 16, Crc32);
  put32(b, 20, CompressedSize);
  put32(b, 24, UncompressedSize);
  put16(b, 28, FilenameLength);
  put16(b, 30, ExtraFieldLength);
  put16(b, 32, FileCommentLength);
  put16(b, 34, DiskNumberStart);
  put16(b, 36, InternalFileAttributes);
  put32(b, 38, ExternalFileAttributes);
  put32(b, 42, RelativeOffsetOfLocalHeader);
  // The format fixes this order: name, extra field, comment. A reader separates them by the
  // lengths alone.
  b += FileName;
  b += ExtraField;
  b += FileComment;
  return b;
}

// Fills the fixed 46 bytes' worth of fields only. The caller checks the signature and then copies
// name, extra field and comment by the lengths decoded here.
void TCentralDirectoryFile::Decode(const char *p) {
  CentralFileHeaderSignature = u32(p);
  VersionMadeBy = u16(p + 4);
  VersionNeededToExtract = u16(p + 6);
  GeneralPurposeBitFlag = u16(p + 8);
  CompressionMethod = u16(p + 10);
  LastModFileTimeDate = u32(p + 12);
  Crc32 = u32(p + 16);
  CompressedSize = u32(p + 20);
  UncompressedSize = u32(p + 24);
  FilenameLength = u16(p + 28);
  ExtraFieldLength = u16(p + 30);
  FileCommentLength = u16(p + 32);
  DiskNumberStart = u16(p + 34);
  InternalFileAttributes = u16(p + 36);
  ExternalFileAttributes = u32(p + 38);
  RelativeOffsetOfLocalHeader = u32(p + 42);
}

// Gives the 22 fixed bytes; the archive comment, whose length is in the last field, has to be
// written after them by the caller.
QByteArray TEndOfCentralDir::Encode() const {
  QByteArray b(kSize, '\0');
  put32(b, 0, EndOfCentralDirSignature);
  put16(b, 4, NumberOfThisDisk);
  put16(b, 6, NumberOfTheDiskWithTheStart);
  put16(b, 8, TotalNumberOfEntriesOnThisDisk);
  put16(b, 10, TotalNumberOfEntries);
  put32(b, 12, SizeOfTheCentralDirectory);
  put32(b, 16, OffsetOfStartOfCentralDirectory);
  put16(b, 20, ZipfileCommentLength);
  return b;
}

void TEndOfCentralDir::Decode(const char *p) {
  EndOfCentralDirSignature = u32(p);
  NumberOfThisDisk = u16(p + 4);
  NumberOfTheDiskWithTheStart = u16(p + 6);
  TotalNumberOfEntriesOnThisDisk = u16(p + 8);
  TotalNumberOfEntries = u16(p + 10);
  SizeOfTheCentralDirectory = u32(p + 12);
  OffsetOfStartOfCentralDirectory = u32(p + 16);
  ZipfileCommentLength = u16(p + 20);
}

// Example: 0x582163C5 has the date word 0x5821, which is year 44 + 1980, month 1, day 1, and the
// time word 0x63C5, which is hour 12, minute 30, second 5 * 2. The result is 2024-01-01 12:30:10.
// On false, result is left untouched.
bool DosDateTimeToDateTime(quint32 v, TDateTime &result) {
  const quint32 time = v & 0xFFFF, date = v >> 16;
  // Five bits are too few for 60 seconds, so DOS counts in steps of two.
  const int sec = int(time & 31) * 2, min = int(time >> 5) & 63, hour = int(time >> 11);
  const int day = int(date & 31), month = int(date >> 5) & 15, year = int(date >> 9) + 1980;
  // The bit fields can hold more than a clock or calendar allows: month 0 or 15, hour 31, minute
  // 63, second 62. These are turned down here instead of rolling over into another date.
  if (!QDate::isValid(year, month, day) || hour > 23 || min > 59 || sec > 58)
    return false;
  // Whole days plus the fraction of a day: 12:30:10 is 45010 seconds, about 0.52095.
  result = DayNumber(QDate(year, month, day)) + (hour * 3600 + min * 60 + sec) / 86400.0;
  return true;
}

quint32 DateTimeToDosDateTime(TDateTime value) {
  const QDateTime dt = FromTDateTime(value);
  const QDate d = dt.date();
  const QTime t = dt.time();
  // The year has seven bits, so 1980 + 127 = 2107 is the last one that fits. The 0 returned
  // otherwise has month 0 and day 0, which DosDateTimeToDateTime() rejects, so it cannot be
  // mistaken for a real date.
  if (!d.isValid() || d.year() < 1980 || d.year() > 2107)
    return 0;
  const quint32 date = quint32(d.year() - 1980) << 9 | quint32(d.month()) << 5 | quint32(d.day());
  // Halving drops an odd second: 11 is stored as 5 and comes back as 10.
  const quint32 time = quint32(t.hour()) << 11 | quint32(t.minute()) << 5 | quint32(t.second() / 2);
  return date << 16 | time;
}

// ---- one entry

TArZipEntriesEntry::TArZipEntriesEntry(TArZipEntries *parent, const TCentralDirectoryFile &record)
    : FParent(parent), FCentralDirectoryFile(record) {
  // The record has already been copied into the entry by the initialiser list, which Derive()
  // relies on.
  Derive();
}

// Has to run again whenever the name, flags, attributes, time or method in the central record
// change, because the derived fields do not follow by themselves. It also drops the decoded name.
// The selection, the cached local header and the overlap result are not touched.
void TArZipEntriesEntry::Derive() {
  const TCentralDirectoryFile &c = FCentralDirectoryFile;
  nameDecoded_ = false;
  fileName_.clear();
  FIsEncrypted = (c.GeneralPurposeBitFlag & 1) != 0;
  // Jar writers leave the attributes 0, so the trailing slash marks folders as well. An entry made
  // on Unix says what it is by its mode; the DOS byte beside it may be anything (0xFF).
  if (const quint32 type = UnixFileType())
    FIsFolder = type == 0040000 || c.FileName.endsWith('/');
  else
    FIsFolder = (c.ExternalFileAttributes & 0x10) != 0 || c.FileName.endsWith('/');
  // A time stamp that is no date leaves the entry readable, dated 0.
  if (!DosDateTimeToDateTime(c.LastModFileTimeDate, FDate))
    FDate = 0;
  // For deflate and Deflate64, bits 1 and 2 of the flag word tell the level used: a flag of 0x0004
  // gives (4 >> 1) & 3 = 2, so ctFast. Other methods give these bits another meaning or none, so
  // they must not be read there.
  if (c.CompressionMethod == 8 || c.CompressionMethod == 9) {
    static const TZipCompressionType byBits[4] = {ctNormal, ctMaximum, ctFast, ctSuperFast};
    FCompressionType = byBits[(c.GeneralPurposeBitFlag >> 1) & 3];
  } else {
    FCompressionType = ctUnknown;
  }
}

// Signature and variable parts are not carried over. A field added to the record has to be added
// both here and in SetFields(), or it is lost on the way through the core.
ZipCore::CentralRecord TCentralDirectoryFile::Fields() const {
  ZipCore::CentralRecord r;
  r.VersionMadeBy = VersionMadeBy;
  r.VersionNeeded = VersionNeededToExtract;
  r.Flag = GeneralPurposeBitFlag;
  r.Method = CompressionMethod;
  r.TimeDate = LastModFileTimeDate;
  r.Crc = Crc32;
  r.Compressed = CompressedSize;
  r.Uncompressed = UncompressedSize;
  r.NameLength = FilenameLength;
  r.ExtraLength = ExtraFieldLength;
  r.CommentLength = FileCommentLength;
  r.DiskStart = DiskNumberStart;
  r.InternalAttributes = InternalFileAttributes;
  r.ExternalAttributes = ExternalFileAttributes;
  r.LocalOffset = RelativeOffsetOfLocalHeader;
  return r;
}

// The signature is set from the constant, so a record filled only this way can be encoded. The
// lengths come from r while the byte arrays stay, so the caller must bring the arrays into line
// with them.
void TCentralDirectoryFile::SetFields(const ZipCore::CentralRecord &r) {
  CentralFileHeaderSignature = kCentralFileHeaderSignature;
  VersionMadeBy = r.VersionMadeBy;
  VersionNeededToExtract = r.VersionNeeded;
  GeneralPurposeBitFlag = r.Flag;
  CompressionMethod = r.Method;
  LastModFileTimeDate = r.TimeDate;
  Crc32 = r.Crc;
  CompressedSize = r.Compressed;
  UncompressedSize = r.Uncompressed;
  FilenameLength = r.NameLength;
  ExtraFieldLength = r.ExtraLength;
  FileCommentLength = r.CommentLength;
  DiskNumberStart = r.DiskStart;
  InternalFileAttributes = r.InternalAttributes;
  ExternalFileAttributes = r.ExternalAttributes;
  RelativeOffsetOfLocalHeader = r.LocalOffset;
}

// Goes through Fields() so that the rules for reading a mode out of the attributes stay in the
// core.
quint32 TArZipEntriesEntry::UnixFileType() const { return FCentralDirectoryFile.Fields().UnixFileType(); }

quint32 TArZipEntriesEntry::UnixMode() const { return ZipCore::UnixMode(FCentralDirectoryFile.Fields()); }

QString TArZipEntriesEntry::FileName() const {
  // A separate flag is needed because an empty name is a valid result and could not mark "not
  // decoded yet".
  if (!nameDecoded_) {
    fileName_ = DecodeZipText(FCentralDirectoryFile.FileName, FCentralDirectoryFile.GeneralPurposeBitFlag);
    nameDecoded_ = true;
  }
  return fileName_;
}

// Only makes the object and reads nothing. Code that fills it for a new entry must also set
// FLocalFileRead, otherwise the next LocalFile() reads the header from the archive over it.
TLocalFile &TArZipEntriesEntry::StoredLocalFile() const {
  if (!localFile_)
    localFile_ = std::make_unique<TLocalFile>();
  return *localFile_;
}

QString TArZipEntriesEntry::FileNameOnce() const {
  return nameDecoded_ ? fileName_
                      : DecodeZipText(FCentralDirectoryFile.FileName, FCentralDirectoryFile.GeneralPurposeBitFlag);
}

const TLocalFile &TArZipEntriesEntry::LocalFile() const {
  if (!FLocalFileRead) {
    FParent->FParent->ReadLocalHeader(this, StoredLocalFile());
    // Set only after the read has returned, so a read that throws is tried again on the next call.
    FLocalFileRead = true;
  }
  return StoredLocalFile();
}

// The answer depends on where all other entries lie, so it is kept together with the layout number
// it was found for and worked out anew once that number differs. As 0 means not checked, layout_
// must not be 0 here, or the initial false would be returned unchecked.
bool TArZipEntriesEntry::Overlaps() const {
  const quint64 layout = FParent->FParent->layout_;
  if (overlapsChecked_ != layout) {
    overlaps_ = FParent->FParent->overlaps(this);
    overlapsChecked_ = layout;
  }
  return overlaps_;
}

void TArZipEntriesEntry::setFileName(const QString &name) { FParent->FParent->setEntryName(this, name); }

// Decoded anew on each call; unlike the name, the text is not cached.
QString TArZipEntriesEntry::Comment() const {
  return DecodeZipText(FCentralDirectoryFile.FileComment, FCentralDirectoryFile.GeneralPurposeBitFlag);
}

void TArZipEntriesEntry::setComment(const QString &comment) {
  TArZip *zip = FParent->FParent;
  // The length field has 16 bits, so the comment is cut at 65535 bytes, counted in UTF-8 and not
  // in characters.
  const QByteArray bytes = comment.toUtf8().left(0xFFFF);
  FCentralDirectoryFile.FileComment = bytes;
  FCentralDirectoryFile.FileCommentLength = quint16(bytes.size());
  // The comment and its length must both be in the central record before this call.
  zip->Rebuild();
  zip->FIsDirty = true;
  // In batch mode the change notice is left out, but the archive is still marked dirty.
  if (!zip->FBatchMode)
    zip->DoChange(TArZip::zcCommentChanged);
}

// Bytes the entry takes in the archive from its local header on. With a name of 8, no extra field
// and 100 bytes of data this is 30 + 8 + 100 = 138, or 154 with a 16-byte descriptor.
qint64 TArZipEntriesEntry::LocalEntrySize() const {
  const TLocalFile &local = LocalFile();
  const bool haveLocal = local.LocalFileHeaderSignature == kLocalFileHeaderSignature;
  // The local extra field may differ in length from the central one, so the local lengths count
  // whenever a real local header was found; the central ones are only the fallback.
  const qint64 names = haveLocal
                           ? qint64(local.FilenameLength) + local.ExtraFieldLength
                           : qint64(FCentralDirectoryFile.FilenameLength) + FCentralDirectoryFile.ExtraFieldLength;
  qint64 descriptor = 0;
  // Bit 3 says a data descriptor follows the data. Without a local header its true size cannot be
  // looked up, so the longer form is assumed: signature, CRC and two sizes, 4 bytes each.
  if (FCentralDirectoryFile.GeneralPurposeBitFlag & 8)
    descriptor = haveLocal ? FParent->FParent->descriptorSize(this) : 16;
  return TLocalFile::kSize + names + SizeCompressed() + descriptor;
}

// Equals the size of FCentralDirectoryFile.Encode() as long as the length fields match the arrays.
// A name of 8 and a comment of 5 give 46 + 8 + 5 = 59. The cast keeps the sum in 64 bits.
qint64 TArZipEntriesEntry::CentralEntrySize() const {
  return TCentralDirectoryFile::kSize + qint64(FCentralDirectoryFile.FilenameLength) +
         FCentralDirectoryFile.ExtraFieldLength + FCentralDirectoryFile.FileCommentLength;
}

// Holds the whole data in memory before writing it. Empty data writes nothing and returns 0; a
// short write raises, so a returned count is always the full size.
qint64 TArZipEntriesEntry::GetCompressedData(QIODevice *stream) const {
  const QByteArray bytes = GetCompressedData();
  if (bytes.isEmpty())
    return 0;
  if (stream->write(bytes) != bytes.size())
    throw EFileError(ZipTexts::Text("LNGZipWriteError"));
  return bytes.size();
}

QByteArray TArZipEntriesEntry::GetCompressedData() const { return FParent->FParent->compressedData(this); }

void TArZipEntriesEntry::ExtractToFile(const QString &fileName) { FParent->ExtractToFile(this, fileName); }

void TArZipEntriesEntry::ExtractToStream(QIODevice *stream) { FParent->ExtractToStream(this, stream); }

// Runs the extraction with no target and takes any standard exception as failure. For an encrypted
// entry true only means that it was not tried, as the data is not read at all.
bool TArZipEntriesEntry::Test() const {
  if (FIsEncrypted)
    return true;
  try {
    FParent->FParent->extractTo(this, nullptr);
    return true;
  } catch (const std::exception &) {
    return false;
  }
}

// ---- the list

TArZipEntries::TArZipEntries(TArZip *parent) : FParent(parent) {}

// clear() calls back into FParent, so the archive object, and what its layoutChanged() uses, must
// still exist when the list is destroyed.
TArZipEntries::~TArZipEntries() { clear(); }

void TArZipEntries::clear() {
  // The list holds raw pointers, so the entries are deleted before the pointers are dropped.
  // Pointers handed out earlier by Items() or the Add methods are dangling from here on.
  qDeleteAll(items_);
  items_.clear();
  index_.clear();
  indexValid_ = false;
  layoutChanged();
}

void TArZipEntries::layoutChanged() { FParent->layoutChanged(); }

void TArZipEntries::append(std::unique_ptr<TArZipEntriesEntry> entry) {
  layoutChanged();
  // The index grows with the list; an earlier entry of the same name keeps its place.
  if (indexValid_)
    index_.insert(TArZip::ToZipNameText(entry->FileName()).toCaseFolded(), int(items_.size()));
  // Ownership passes to the list. This comes after the index step, which uses the old size as the
  // new position: with 3 entries in the list, the new one is at 3.
  items_.append(entry.release());
}

// Hands ownership to the caller. Items() raises on a bad index before anything has changed.
std::unique_ptr<TArZipEntriesEntry> TArZipEntries::take(int index) {
  std::unique_ptr<TArZipEntriesEntry> entry(Items(index));
  items_.removeAt(index);
  // Entries behind the removed one have moved down by one, so the positions in the hash no longer
  // hold.
  indexValid_ = false;
  layoutChanged();
  return entry;
}

// Raises for -1 too, which is how the methods that pass IndexOf() straight in report an unknown
// name.
TArZipEntriesEntry *TArZipEntries::Items(int index) const {
  if (index < 0 || index >= items_.size())
    throw EZipError(ZipTexts::Text("LNGZipIndex", {QString::number(index)}));
  return items_.at(index);
}

// Compares pointers, not names, and gives -1 for an entry that is not in this list. The cast only
// satisfies the list's element type.
int TArZipEntries::IndexOfItem(const TArZipEntriesEntry *item) const {
  return static_cast<int>(items_.indexOf(const_cast<TArZipEntriesEntry *>(item)));
}

bool TArZipEntries::ParseZip(QIODevice *stream) { return FParent->parseZip(stream); }

// Stored and wanted names go through the same conversion and case folding, so "READ.TXT" finds
// "read.txt". Code that renames an entry must invalidate the index, or the old name would still be
// found.
int TArZipEntries::IndexOf(const QString &name) const {
  if (!indexValid_) {
    index_.clear();
    index_.reserve(items_.size());
    // Walking backwards leaves the first entry of a name in the index.
    for (int i = int(items_.size()) - 1; i >= 0; --i)
      index_.insert(TArZip::ToZipNameText(items_.at(i)->FileName()).toCaseFolded(), i);
    indexValid_ = true;
  }
  return index_.value(TArZip::ToZipNameText(name).toCaseFolded(), -1);
}

// Starts at the stream's current position and leaves it where reading stopped. The running CRC is
// fed back in for each block: 20000 bytes go through as 8192, 8192 and 3616. An empty stream gives
// 0.
quint32 TArZipEntries::CalculateCRCFromStream(QIODevice *stream) {
  quint32 crc = 0;
  QByteArray block(8192, Qt::Uninitialized);
  for (;;) {
    const qint64 n = stream->read(block.data(), block.size());
    if (n <= 0)
      break;
    crc = UpdateCRC32(crc, block.constData(), n);
  }
  return crc;
}

// The data arrives piece by piece, and a short write throws out of extractTo(), which ends the
// extraction with part of the data already in target.
void TArZipEntries::ExtractToStream(TArZipEntriesEntry *item, QIODevice *target) {
  FParent->extractTo(item, [target](const char *data, qint64 size) {
    if (target->write(data, size) != size)
      throw EFileError(ZipTexts::Text("LNGZipWriteError"));
  });
}

void TArZipEntries::ExtractToFile(TArZipEntriesEntry *item, const QString &fileName) {
  // A copy is passed, so an answer such as "overwrite all" given for this file cannot change the
  // archive's own setting through it.
  TOverwriteAction action = FParent->FOverwriteAction;
  FParent->extractToFile(item, fileName, action);
}

void TArZipEntries::ExtractToFile(int itemIndex, const QString &fileName) { ExtractToFile(Items(itemIndex), fileName); }

// An unknown name raises the index error, since IndexOf() gives -1.
void TArZipEntries::ExtractToFile(const QString &fileName, const QString &destinationFileName) {
  ExtractToFile(Items(IndexOf(fileName)), destinationFileName);
}

void TArZipEntries::ExtractAll(const QString &targetDirectory) { FParent->extractBelow(targetDirectory, false); }

void TArZipEntries::ExtractSelected(const QString &targetDirectory) { FParent->extractBelow(targetDirectory, true); }

// Adds to the selection: entries that do not match keep their state. Call DeSelectAll() first for
// a fresh selection.
void TArZipEntries::Select(const QString &wildCard) {
  for (TArZipEntriesEntry *e : std::as_const(items_))
    if (TArZip::MatchesMask(TArZip::ToLocalZipName(e->FileName()), wildCard))
      e->FSelected = true;
}

void TArZipEntries::SelectAll() {
  for (TArZipEntriesEntry *e : std::as_const(items_))
    e->FSelected = true;
}

void TArZipEntries::DeSelectAll() {
  for (TArZipEntriesEntry *e : std::as_const(items_))
    e->FSelected = false;
}

void TArZipEntries::InvertSelection() {
  for (TArZipEntriesEntry *e : std::as_const(items_))
    e->FSelected = !e->FSelected;
}

TArZipEntriesEntry *TArZipEntries::AddStream(const QString &fileName, quint16 fileAttr, QIODevice *stream,
                                             TDateTime fileDate) {
  return FParent->addStream(fileName, fileAttr, stream, fileDate);
}

// 0x20 is the DOS archive attribute, as an ordinary file carries it.
TArZipEntriesEntry *TArZipEntries::AddStream(const QString &fileName, QIODevice *stream) {
  return AddStream(fileName, 0x20, stream, Now());
}

TArZipEntriesEntry *TArZipEntries::AddFile(const QString &fileName, const QString &newFileName) {
  return FParent->addFile(fileName, newFileName);
}

TArZipEntriesEntry *TArZipEntries::AddFile(const QString &fileName) { return AddFile(fileName, fileName); }

bool TArZipEntries::AddFiles(const QStringList &fileNames) { return FParent->addFiles(fileNames); }

bool TArZipEntries::AddFolder(const QString &folderName, const QString &rootFolder, bool withSubFolders,
                              const QString &wildCard) {
  return FParent->addFolder(folderName, rootFolder, withSubFolders, wildCard);
}

bool TArZipEntries::AddFilesAndFolders(const QStringList &fileNames, const QString &rootFolder, bool withSubFolders) {
  return FParent->addFilesAndFolders(fileNames, rootFolder, withSubFolders);
}

// The trailing separator marks the name as a folder, so "docs" becomes "docs\" while "docs/" stays
// as it is.
void TArZipEntries::CreateFolder(const QString &folderName, TDateTime folderDate) {
  QString name = folderName;
  if (!name.endsWith(QLatin1Char('\\')) && !name.endsWith(QLatin1Char('/')))
    name += QLatin1Char('\\');
  // 0x10 is the DOS directory attribute, the same bit Derive() tests.
  FParent->AddFolderChain(name, 0x10, folderDate);
  FParent->FIsDirty = true;
}

void TArZipEntries::Remove(int itemIndex) { FParent->removeEntries({itemIndex}, false); }

void TArZipEntries::Remove(TArZipEntriesEntry *item) {
  const int i = IndexOfItem(item);
  if (i >= 0)
    Remove(i);
}

// An unknown name is ignored here, while renaming or extracting by name raises.
void TArZipEntries::Remove(const QString &fileName) {
  const int i = IndexOf(fileName);
  if (i >= 0)
    Remove(i);
}

void TArZipEntries::RemoveFiles(QList<int> list) { FParent->removeEntries(std::move(list), false); }

// The positions are collected in rising order before anything is removed. Removing during the walk
// would shift the rest: with 1 and 2 selected, taking out 1 moves the other entry to 1, and the
// loop would pass it by.
void TArZipEntries::RemoveSelected() {
  QList<int> list;
  for (int i = 0; i < items_.size(); ++i)
    if (items_.at(i)->FSelected)
      list.append(i);
  FParent->removeEntries(list, true);
}

void TArZipEntries::Rename(TArZipEntriesEntry *item, const QString &newFileName) { item->setFileName(newFileName); }

void TArZipEntries::Rename(int itemIndex, const QString &newFileName) { Items(itemIndex)->setFileName(newFileName); }

// As with extraction by name, an unknown name raises through Items(-1).
void TArZipEntries::Rename(const QString &fileName, const QString &newFileName) {
  Items(IndexOf(fileName))->setFileName(newFileName);
}

void TArZipEntries::RenameFolder(const QString &folderName, const QString &newFolderName) {
  FParent->renameFolder(folderName, newFolderName);
}

void TArZipEntries::RenameMultiple(const QStringList &names, const QStringList &newNames) {
  FParent->renameMultiple(names, newNames);
}

void TArZipEntries::Rebuild() { FParent->Rebuild(); }
