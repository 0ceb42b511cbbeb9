#pragma once
// What a document knows of its file on disk: the file's time when the document last read or
// wrote it, and the time the file-age check last told the user about. With it the two rules
// every document keeps about files that other programs change: the file-age check, which tells
// the user and reads the file again where the user agrees, and the question before a save
// writes over a change made outside. No widgets: the questions go through the dialog service.
#include <QDateTime>
#include <QString>
#include <functional>

class QObject;

// How a document answers the file-age check.
struct TReloadHooks {
  // Asks before reading the file again even without unsaved edits.
  bool AlwaysAsk = false;
  // The question about a changed file, "%s" the path.
  QString Question;
  QObject *Parent = nullptr;
  std::function<bool()> Modified;
  // Reads the file again; false when it cannot (it said why, or the file was refused).
  std::function<bool()> Reload;
  // The file is gone: the document keeps its content as an unsaved edit.
  std::function<void()> KeepAsEdit;
};

class TWatchedFile {
public:
  // The questions and notes, "%s" the path; the main window sets them from its texts.
  static QString LNGFileChangedOnDisk, LNGFileDeletedOnDisk, LNGReloadChanged, LNGReloadLosesEdits, LNGFileDeletedKept,
      LNGCloseLosesEdits;

  // Takes the time of path's file, after the document read or wrote it.
  void Note(const QString &path);
  // The document read or wrote path and knows that file's time.
  bool Known(const QString &path) const { return age_.isValid() && path_ == path; }
  // The time of the file at the last Note; invalid before the first.
  QDateTime Age() const { return age_; }

  // The file-age check on path: a file another program changed since the document read or
  // wrote it is read again, after a question that says what reading loses where the document
  // has unsaved edits (or always asks first); a deleted file is reported and the document keeps
  // its content as an unsaved edit, so that a save writes the file again. Each change is told
  // once. Nothing while the watch of files ([Options] "CheckAge") is off. False when there was
  // nothing to tell; true when the user was told.
  bool Check(const QString &path, const TReloadHooks &hooks);
  // Whether Check has something to tell about path now.
  bool HasNews(const QString &path) const;

  // Before a save writes over path: when another program changed or deleted the file since the
  // document last read or wrote it (a file of another name is the Save As's matter), asks
  // whether to write it all the same; true when the save may go on. While the document or the
  // program closes (closing), No gives the changes up (giveUp) and lets the close go on, and
  // Cancel keeps it open. Nothing is asked while the watch of files is off.
  bool MayWriteOver(const QString &path, bool closing, QObject *parent, const std::function<void()> &giveUp) const;

private:
  QDateTime age_;
  // The time last told about (invalid: the file was gone).
  QDateTime seen_;
  QString path_;
};
