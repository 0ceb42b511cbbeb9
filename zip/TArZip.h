#pragma once
// The archive component: opens a ZIP archive file or stream, keeps its entry list and comment,
// extracts, adds, removes, renames and rebuilds entries, and reports changes and progress through
// its events. One disk, 32-bit sizes, entries stored or deflated; encrypted entries and ZIP64
// archives are refused.
#include "platform/StringList.h"
#include "zip/TArZipEntries.h"
#include "zip/TCRC32Stream.h"
#include "zip/core/ZipIndex.h"
#include <QObject>
#include <functional>
#include <vector>

class QFile;

class TArZip : public QObject {
public:
  using TProgressEvent = std::function<void(TArZip *sender, qint64 current, qint64 total)>;
  using TChangeEvent = std::function<void(TArZip *sender, int changeType)>;
  using TAddItemEvent = std::function<void(TArZip *sender, const QString &itemName)>;
  using TOverwriteEvent = std::function<void(TArZip *sender, QString &fileName, TOverwriteAction &action)>;
  // An entry that extraction below a folder refused, with the reason.
  using TRefuseEvent = std::function<void(TArZip *sender, const QString &entryName, const QString &reason)>;

  // Change codes of OnZipChange.
  enum {
    zcClosed = 0,
    zcOpened = 1,
    zcAdded = 2,
    zcRemoved = 3,
    zcCommentChanged = 4,
    zcRenamed = 5,
    zcRenamedMultiple = 6
  };

  explicit TArZip(QObject *owner = nullptr);
  ~TArZip() override;

  void Open(const QString &fileName, bool readOnly);
  void Open(QIODevice *stream); // the stream stays the caller's
  void Close();
  void LoadFromFile(const QString &fileName, bool readOnly);
  void LoadFromStream(QIODevice *stream);

  QString FileName() const { return FFileName; }
  void setFileName(const QString &value) { FFileName = value; }
  bool IsZipFile() const { return FIsZipFile; }
  bool Active() const { return FIsZipFile; }
  void setActive(bool value);
  TZipSaveMethod SaveMethod() const { return FZipSaveMethod; }
  void setSaveMethod(TZipSaveMethod value) { FZipSaveMethod = value; }
  TZipCompressionType CompressionType() const { return FZipCompressionType; }
  void setCompressionType(TZipCompressionType value);
  bool StoreRelativePath() const { return FStoreRelativePath; }
  void setStoreRelativePath(bool value) { FStoreRelativePath = value; }
  bool StoreFolders() const { return FStoreFolders; }
  void setStoreFolders(bool value) { FStoreFolders = value; }
  bool UseTempFiles() const { return FUseTempFiles; }
  void setUseTempFiles(bool value) { FUseTempFiles = value; }
  TOverwriteAction OverwriteAction() const { return FOverwriteAction; }
  void setOverwriteAction(TOverwriteAction value) { FOverwriteAction = value; }
  bool ApplyAtributes() const { return FApplyAttributes; }
  void setApplyAtributes(bool value) { FApplyAttributes = value; }
  bool ReadOnly() const { return FReadOnly; }
  void setReadOnly(bool value) { FReadOnly = value; }
  QString ComponentVersion() const { return QStringLiteral("2.0"); }
  StringList Comment() const;
  void setComment(const StringList &lines);
  const StringList &FileNames() const;
  TArZipEntries &Entries() const { return *FZipHeader; }
  // An entry's local header is missing, or entries overlap, or the archive was read from its
  // local headers for want of a central directory (a cut-off archive). Asked the first time, it
  // reads every local header; opening reads the central directory only.
  bool HasBadEntries() const;
  // The most bytes one extraction (ExtractAll, ExtractSelected, one entry) may write: a larger one
  // fails before it writes anything. 0 or less: no bound.
  static constexpr qint64 DefaultMaxExtractedSize = qint64(1) << 30;
  // The most entries, and the largest size or offset, that the plain records hold: one more is
  // the value that stands for "see the ZIP64 record", which this component neither writes nor
  // reads. A write that would go past them is refused, so every archive written here reads back.
  static constexpr int MaxEntries = ZipCore::kMaxEntries;
  static constexpr qint64 MaxSize = 0xFFFFFFFEll;
  qint64 MaxExtractedSize() const { return FMaxExtractedSize; }
  void setMaxExtractedSize(qint64 value) { FMaxExtractedSize = value; }
  bool BatchMode() const { return FBatchMode; }

  // Name forms: the archive form ("/" between folders, drive and UNC prefixes dropped), as UTF-8
  // or as text; the local form with "\"; the name part and the folder part of an entry name.
  static QByteArray ToZipName(const QString &path);
  static QString ToZipNameText(const QString &path);
  static QString ToLocalZipName(const QString &path);
  static QString GetFileName(const QString &entryName);
  static QString GetFilePath(const QString &entryName);
  static QString RemoveRootFolder(const QString &path, const QString &rootFolder);
  // A file mask with "*" and "?", without regard to case; "*.*" matches every name.
  static bool MatchesMask(const QString &name, const QString &mask);
  // A new unique empty file in the system's temporary folder.
  static QString GetTempFileName();

  // Forwarded to the entry list.
  int IndexOf(const QString &name) const { return FZipHeader->IndexOf(name); }
  void ExtractToStream(TArZipEntriesEntry *item, QIODevice *target) { FZipHeader->ExtractToStream(item, target); }
  void ExtractToFile(TArZipEntriesEntry *item, const QString &fileName) { FZipHeader->ExtractToFile(item, fileName); }
  void ExtractToFile(int itemIndex, const QString &fileName) { FZipHeader->ExtractToFile(itemIndex, fileName); }
  void ExtractToFile(const QString &fileName, const QString &destinationFileName) {
    FZipHeader->ExtractToFile(fileName, destinationFileName);
  }
  void ExtractAll(const QString &targetDirectory) { FZipHeader->ExtractAll(targetDirectory); }
  void ExtractSelected(const QString &targetDirectory) { FZipHeader->ExtractSelected(targetDirectory); }
  void Select(const QString &wildCard) { FZipHeader->Select(wildCard); }
  void SelectAll() { FZipHeader->SelectAll(); }
  void DeSelectAll() { FZipHeader->DeSelectAll(); }
  void InvertSelection() { FZipHeader->InvertSelection(); }
  TArZipEntriesEntry *AddStream(const QString &fileName, quint16 fileAttr, QIODevice *stream, TDateTime fileDate) {
    return FZipHeader->AddStream(fileName, fileAttr, stream, fileDate);
  }
  TArZipEntriesEntry *AddStream(const QString &fileName, QIODevice *stream) {
    return FZipHeader->AddStream(fileName, stream);
  }
  TArZipEntriesEntry *AddFile(const QString &fileName, const QString &newFileName) {
    return FZipHeader->AddFile(fileName, newFileName);
  }
  TArZipEntriesEntry *AddFile(const QString &fileName) { return FZipHeader->AddFile(fileName); }
  bool AddFiles(const QStringList &fileNames) { return FZipHeader->AddFiles(fileNames); }
  bool AddFolder(const QString &folderName, const QString &rootFolder, bool withSubFolders, const QString &wildCard) {
    return FZipHeader->AddFolder(folderName, rootFolder, withSubFolders, wildCard);
  }
  bool AddFilesAndFolders(const QStringList &fileNames, const QString &rootFolder, bool withSubFolders) {
    return FZipHeader->AddFilesAndFolders(fileNames, rootFolder, withSubFolders);
  }
  void CreateFolder(const QString &folderName, TDateTime folderDate) {
    FZipHeader->CreateFolder(folderName, folderDate);
  }
  std::unique_ptr<TArZIPStream> AddEntryThroughStream(const QString &fileName, quint16 fileAttr, TDateTime fileDate);
  std::unique_ptr<TArZIPStream> AddEntryThroughStream(const QString &fileName);
  bool AddFolderChain(const QString &path, quint16 attributes, TDateTime date);
  bool AddFolderChainNow(const QString &path);
  void Remove(int itemIndex) { FZipHeader->Remove(itemIndex); }
  void Remove(TArZipEntriesEntry *item) { FZipHeader->Remove(item); }
  void Remove(const QString &fileName) { FZipHeader->Remove(fileName); }
  void RemoveFiles(const QList<int> &list) { FZipHeader->RemoveFiles(list); }
  void RemoveSelected() { FZipHeader->RemoveSelected(); }
  void Rename(TArZipEntriesEntry *item, const QString &newFileName) { FZipHeader->Rename(item, newFileName); }
  void Rename(int itemIndex, const QString &newFileName) { FZipHeader->Rename(itemIndex, newFileName); }
  void Rename(const QString &fileName, const QString &newFileName) { FZipHeader->Rename(fileName, newFileName); }
  void RenameMultiple(const QStringList &names, const QStringList &newNames) {
    FZipHeader->RenameMultiple(names, newNames);
  }
  void RenameFolder(const QString &folderName, const QString &newFolderName) {
    FZipHeader->RenameFolder(folderName, newFolderName);
  }

  // Rewriting.
  void Rebuild();
  void SaveToStream(QIODevice *stream);
  void FixZip(QIODevice *stream);
  static void CreateZip(QIODevice *stream);
  static void CreateZip(const QString &fileName);
  void WriteCentralDirectory();

  TProgressEvent OnDecompressFile;
  TProgressEvent OnCompressFile;
  TChangeEvent OnZipChange;
  TProgressEvent OnZipOpen;
  TAddItemEvent OnAddItem;
  TProgressEvent OnRebuildZip;
  TProgressEvent OnRemoveItems;
  TOverwriteEvent OnOverwriteFile;
  TRefuseEvent OnRefuseFile;

protected:
  virtual void DoChange(int changeType);

private:
  friend class TArZipEntries;
  friend class TArZipEntriesEntry;
  friend class TArZIPStream;
  struct Source;
  // The archive's bytes as the reading core takes them: read past a mapping, so that the pages
  // of a large archive do not stay in memory, or in place for an archive in memory.
  class Bytes : public ZipCore::ByteSource {
  public:
    explicit Bytes(const TArZip &zip) : zip_(zip) {}
    int64_t Size() const override { return zip_.archiveSize(); }
    bool Read(int64_t pos, char *buffer, int64_t size) const override { return zip_.readPast(pos, buffer, size); }
    const char *InMemory(int64_t pos, int64_t size) const override;

  private:
    const TArZip &zip_;
  };

  // reading
  bool parseZip(QIODevice *stream);
  void takeEntries(const ZipCore::ZipIndex &index);
  void LoadLocalHeaders() const;
  bool overlaps(const TArZipEntriesEntry *entry) const;
  void layoutChanged();
  bool readLocalAt(qint64 offset, TLocalFile &local, const QByteArray &likelyName) const;
  bool ReadLocalHeader(const TArZipEntriesEntry *entry, TLocalFile &local) const;
  int descriptorSize(const TArZipEntriesEntry *entry) const;
  qint64 archiveSize() const;
  bool readAt(qint64 pos, char *buffer, qint64 size) const;
  // As readAt, but a mapped file is read past its mapping, so that an entry's data streams
  // through the buffer without the archive's pages staying in memory.
  bool readPast(qint64 pos, char *buffer, qint64 size) const;
  const char *mapped(qint64 pos, qint64 size) const; // the archive's bytes there, or null
  void dropMap() const;
  QByteArray compressedData(const TArZipEntriesEntry *entry) const;

  // extraction
  using Sink = std::function<void(const char *data, qint64 size)>;
  void extractTo(const TArZipEntriesEntry *entry, const Sink &sink) const;
  void extractToFile(TArZipEntriesEntry *entry, const QString &fileName, TOverwriteAction &action);
  void extractBelow(const QString &targetDirectory, bool selectedOnly);
  void checkExtractedSize(qint64 total) const;

  // writing
  void checkWritable() const;
  void writeAt(qint64 pos, const char *data, qint64 size);
  void writeAt(qint64 pos, const QByteArray &bytes) { writeAt(pos, bytes.constData(), bytes.size()); }
  void truncateAt(qint64 size);
  void writeDirectory();
  void additionDone();
  void runBatch(int changeType, const std::function<void()> &work);
  void flushPending();
  QString newEntryName(const QString &fileName) const;
  TArZipEntriesEntry *appendNewEntry(const QString &name, quint16 attributes, TDateTime date);
  void removeSameName(const QString &name);
  TArZipEntriesEntry *addStream(const QString &fileName, quint16 fileAttr, QIODevice *stream, TDateTime date);
  TArZipEntriesEntry *addFile(const QString &fileName, const QString &newFileName);
  bool addFiles(const QStringList &fileNames);
  bool addFolder(const QString &folderName, const QString &rootFolder, bool withSubFolders, const QString &wildCard);
  bool addFilesAndFolders(const QStringList &fileNames, const QString &rootFolder, bool withSubFolders);
  void visitFolder(const QString &folder, const QString &rootFolder, bool withSubFolders, const QString &wildCard);
  void finishStream(TArZIPStream *stream);
  void dropNewEntry(TArZipEntriesEntry *entry);
  void removeEntries(QList<int> indexes, bool asBatch);
  void cutLocalRecord(qint64 offset, qint64 size);
  void copyEntryTo(const TArZipEntriesEntry *entry, QIODevice *out) const;
  QList<qint64> writeArchive(QIODevice *out, bool repair, TEndOfCentralDir &end);
  void setEntryName(TArZipEntriesEntry *entry, const QString &name);
  void renameFolder(const QString &folderName, const QString &newFolderName);
  void renameMultiple(const QStringList &names, const QStringList &newNames);
  int compressionLevel() const;

  TArZipEntries *FZipHeader;
  QIODevice *FZipStream = nullptr;
  bool FExternalStream = false;
  QString FFileName;
  mutable StringList FFileNames;
  mutable bool FIsDirty = true;
  bool FReadOnly = false;
  bool FBatchMode = false;
  bool FIsZipFile = false;
  mutable bool FHasBadEntries = false;
  mutable bool badEntriesKnown_ = true; // FHasBadEntries holds for the entries as they are
  bool recovered_ = false;              // the entries came from the recovery scan
  // Where the entries' records lie: changed with every change of the list or of an offset, so that
  // what an entry found of its neighbours is looked at again.
  quint64 layout_ = 1;
  mutable quint64 startsLayout_ = 0;
  mutable std::vector<std::pair<quint32, const TArZipEntriesEntry *>> starts_; // by local offset
  qint64 FMaxExtractedSize = DefaultMaxExtractedSize;
  TEndOfCentralDir FEndOfCentralDir;
  qint64 FEndOfCentralDirPos = 0;
  qint64 FZipCommentPos = 0;
  QByteArray commentBytes_;
  qint64 dataEnd_ = 0;            // where the next local header goes
  bool directoryPending_ = false; // entries changed in a batch; directory not yet written
  bool rebuildPending_ = false;
  mutable qint64 FCurrentDFS = 0;
  TZipSaveMethod FZipSaveMethod = FastSave;
  TZipCompressionType FZipCompressionType = ctMaximum;
  bool FStoreRelativePath = true;
  bool FStoreFolders = true;
  bool FUseTempFiles = false;
  TOverwriteAction FOverwriteAction = oaSkip;
  bool FApplyAttributes = true;
  mutable std::unique_ptr<Source> source_;
};
