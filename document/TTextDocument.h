#pragma once
// A text file as the program holds it, apart from any window: on the document base (path,
// time on disk, modified mark) the encoding with its byte-order mark and the line break it is
// written with, the reload rule, and the text itself. It loads (at once, or off the GUI thread for a big
// file) and saves through SourceFile's one writer, and the open documents answer for it while it
// lives. A source editor window is a view of one document: it shows the text in its control,
// which then keeps it; without a view the document keeps it in memory.
#include "document/ITextStore.h"
#include "document/base/TDocument.h"
#include "util/SourceFile.h"

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class TTextDocument;

// What the text documents tell views that look for the document of a file.
class TTextDocumentEvents : public QObject {
  Q_OBJECT
signals:
  // A document took a file: it loaded it, or saved itself under its name.
  void FileTaken(TTextDocument *document);
};

class TTextDocument : public TDocument {
  Q_OBJECT
public:
  explicit TTextDocument(QObject *parent = nullptr);
  ~TTextDocument() override;

  // Texts of the questions the document asks, "%s" the path; the source editor sets them with
  // the editor's texts.
  static QString LNGFileModified, LNGNotInANSI;

  QString Encoding; // "ANSI", "UTF-8" or "UTF-16"
  // The file began with one, and a UTF-8 file is written with it again; a new file has none.
  bool ByteOrderMark = false;
  QString LineBreak; // written on saving: CR LF, LF or CR
  // Never written by Save until saved under another name: the file has no write bit, lies in
  // the class cache, or holds binary data.
  bool ReadOnly = false;
  // The window that shows the document; none for a document without a window, which the open
  // documents list by itself.
  QObject *Window = nullptr;

  // The encoding a loaded file is shown and saved with: the detected one, except that ASCII
  // alone takes the encoding of new files when that is UTF-8.
  static QString EncodingOfLoaded(const QString &detected, bool ascii);
  // From a choice of the save dialog, an encoding name, "/" and a line-break name ("UTF-8/Unix");
  // "UTF-8 BOM" is UTF-8 written with its byte-order mark.
  void SetEncoding(const QString &choice);
  // The encoding as the status bar and the save dialog name it: Encoding, "UTF-8 BOM" for UTF-8
  // with its mark.
  QString EncodingName() const;
  // EncodingName, "/" and the line-break name: the save dialog's choice for the document.
  QString EncodingChoice() const;
  // "Dos", "Unix" or "Mac".
  QString LinebreakAsString() const;
  // The extension of Pathname in lower case, with its point.
  QString FileExtension() const;

  // --- the text ---
  ITextStore &Store() const { return *store_; }
  QString Text() const { return store_->Text(); }
  QByteArray TextStream() const { return store_->TextStream(); }
  // The lines, whichever store keeps them; the same object for the document's whole life.
  ITextBuffer &Lines() { return *lines_; }
  // Replaces the whole text: unmodified, without an undo history.
  void SetText(const QString &text);
  // A view's control takes the text over: the present text moves into it, and from then on it
  // keeps the text (none: back into memory). The document keeps its modified mark; a load that
  // runs starts again into the new store.
  void SetStore(std::unique_ptr<ITextStore> store);

  // --- the modified mark ---
  bool Modified() const override;
  void SetModified(bool value) override;

  // --- loading ---
  // What the last load found in the file (encoding, line break, the longest line, NUL bytes).
  SourceFile::TextFacts Facts;
  // Reads path into the document now: text, encoding and mark, line break, read-only state and
  // the file's time; unmodified. Raises EFileError when the file cannot be read. beforeText,
  // when given, learns what the file holds before its text goes into the store: a view sets
  // itself up for the text (its highlighter), or refuses the file by raising an error, which
  // leaves the document as it was.
  void Load(const QString &path, const std::function<void(const SourceFile::TextFacts &)> &beforeText);
  void Load(const QString &path) override { Load(path, {}); }
  // The same from the file's bytes as read, its tabs expanded to tabWidth (0: kept as they are,
  // as a comparison shows a file).
  void Load(const QString &path, const QByteArray &bytes, int tabWidth);
  // The tab width the text was read with (0: its tabs kept), the configured one for a text not
  // read from a file; a reload reads with the same.
  int LoadedTabWidth() const;
  // The same off the GUI thread; beforeText runs on this thread once the file is read, and
  // Loaded follows, with LoadError empty when the text is in (else the error, or what
  // beforeText raised, and the document as it was).
  void LoadInBackground(const QString &path, const std::function<void(const SourceFile::TextFacts &)> &beforeText = {});
  bool Loading() const { return job_ != nullptr; }
  QString LoadError;
  // Runs on the loading thread before it reads, when set: lets a test hold a background load
  // back to see the program while the load is still going.
  static inline std::function<void()> BeforeBackgroundRead;
  // Reads Pathname again (the file changed on disk): the text as the file has it now, with no
  // unsaved edits left; encoding, mark and line break stay. False when it could not be read.
  bool Reload() override;
  // The file-age check of this document: a change on disk is read in after a question (the text
  // document always asks); a deleted file leaves the text as an unsaved edit. True when the user
  // was told something.
  bool CheckAge(QObject *parent = nullptr) { return TDocument::CheckAge(parent); }
  // How this document answers the file-age check, for a window that shows it; reload: how the
  // text is read again (Reload when none).
  TReloadHooks ReloadHooks(QObject *parent, std::function<bool()> reload);
  TReloadHooks ReloadHooks(QObject *parent) override { return ReloadHooks(parent, {}); }

  // --- saving ---
  // Writes the text to Pathname (a path without a folder goes to the source folder) with the
  // document's encoding and line break, after the backup step when asked. A text that ANSI
  // cannot hold asks first whether to save as UTF-8 (No: Declined, nothing written); a failed
  // write is shown in a message box and leaves file, backup and modified mark (Failed). Written:
  // unmodified, the file's time noted. Nothing for a read-only document (Failed).
  TSaveResult Save(bool withBackup, QObject *parent = nullptr) override;
  // Writes to another file without a backup; once written the document takes that path and
  // becomes writable. A failed write keeps the document's path and mark.
  TSaveResult SaveAs(const QString &path, QObject *parent = nullptr);
  // A path without a folder part in the configured source folder.
  static QString InSourceFolder(const QString &path);

  // Every text document alive, in the order they were made (GUI thread).
  static QList<TTextDocument *> All();
  // Tells other views of a file when a document takes one (loaded, or saved under a new name).
  static TTextDocumentEvents &Events();

signals:
  // A background load has ended (see LoadError).
  void Loaded();
  // SetEncoding set the encoding and line break the text is saved with.
  void EncodingChanged();
  // Another view is about to share the document (TTextDocuments::Hold): a view that kept its
  // latest edits to itself puts them in now.
  void Joining();
  // Lines first .. first + removed - 1 of the text became first .. first + added - 1 (as
  // Lines() counts them); first below 0: the whole text may have changed.
  void LinesChanged(int first, int removed, int added);

private:
  struct TLoadJob;
  // The store tells its changes to the document's listeners.
  void ListenToStore();
  void TextReplaced() { emit LinesChanged(-1, 0, 0); }
  void TakeFacts(const SourceFile::TextFacts &facts, bool fresh);
  // The file's text into the store (kept as read, where the store can).
  void Fill(const QByteArray &bytes, int tab, const SourceFile::TextFacts &facts);
  void LoadBytes(const QString &path, const QByteArray &bytes, int tab,
                 const std::function<void(const SourceFile::TextFacts &)> &beforeText);
  void FinishLoad(const std::shared_ptr<TLoadJob> &job);
  TSaveResult WriteTo(const QString &path, bool withBackup, QObject *parent);

  std::unique_ptr<ITextStore> store_;
  std::unique_ptr<ITextBuffer> lines_;
  bool modified_ = false;
  int loadedTabs_ = -1; // none read yet
  std::shared_ptr<TLoadJob> job_;
};
