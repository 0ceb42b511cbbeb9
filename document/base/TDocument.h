#pragma once
// A document of the program apart from the windows that show it: its file, the modified mark,
// what it knows of its file on disk, and reading, writing and reading again that file. Every
// kind's document stands on it (a source text, a class diagram, a structogram, a sequence
// diagram, a comparison, a folder); the kinds' windows are views of one. No widgets.
#include "document/base/TWatchedFile.h"

#include <QObject>
#include <QString>

class TDocument : public QObject {
  Q_OBJECT
public:
  explicit TDocument(QObject *parent = nullptr);
  ~TDocument() override;

  // The document's file (the folder of an explorer); may be a generated default name.
  QString Pathname;
  // The file's time as the document last read or wrote it.
  TWatchedFile DiskFile;

  // --- the modified mark ---
  virtual bool Modified() const;
  // ModifiedChanged follows a change of the mark only.
  virtual void SetModified(bool value);

  // --- the file ---
  enum class TSaveResult { Written, Declined, Failed };
  // Reads path into the document: Pathname becomes path, the file's time is noted, no unsaved
  // edits. Raises an Exception with the reason when the file cannot be read or is refused; the
  // document stays as it was then. The base has no content in its file and only takes the name.
  virtual void Load(const QString &path);
  // Writes the document to Pathname, after the backup step when asked. Written: unmodified and
  // the file's time noted. A failed write leaves the file and the modified mark and says why
  // (parent: of the message and of questions). The base writes nothing and counts as written.
  virtual TSaveResult Save(bool withBackup, QObject *parent = nullptr);
  // Reads Pathname again (the file changed on disk): afterwards the document says what the file
  // says and holds no unsaved edits. False when the file could not be read (the document as it
  // was, the reason said or logged).
  virtual bool Reload();

  // Takes the time of Pathname's file, after the document read or wrote it.
  void NoteDiskAge() { DiskFile.Note(Pathname); }
  // Another window has just written the document's file, as the user agreed: the document
  // reads it at once, without the file-age question, and holds no unsaved edits then.
  bool TakeWrittenFile();
  // How the document answers the file-age check: the base asks only where there are unsaved
  // edits, and reads the file again with Reload.
  virtual TReloadHooks ReloadHooks(QObject *parent);
  // The file-age check of the document (see TWatchedFile::Check). True when the user was told
  // something.
  bool CheckAge(QObject *parent = nullptr) { return DiskFile.Check(Pathname, ReloadHooks(parent)); }

signals:
  // The modified mark was set or cleared.
  void ModifiedChanged(bool modified);
  // The document is being destroyed; its path and mark are still readable.
  void Going();

private:
  bool modified_ = false;
};
