#pragma once
// The code provider used everywhere: an open source editor's text before the file on disk, disk
// files decoded as the source editor decodes them, "null" for a name that is no file.
#include "kivmodel/Model/TCodeProvider.h"
#include <QHash>

// Filled in by the main window: the current text of an open source editor. It is asked from the
// thread that loads (a background parse included), so an implementation must be safe there.
class IOpenEditorTexts {
public:
  virtual ~IOpenEditorTexts() = default;
  // The text of Form when it is given, else of the open source editor of path; false when none.
  virtual bool EditorText(const QString &path, QObject *Form, QString &text) = 0;
  // The same text as a source stream (see TFileProvider::TextStream), empty for an empty text.
  // An editor can make it from its own buffer, without a whole text string beside the stream.
  virtual bool EditorStream(const QString &path, QObject *Form, QByteArray &stream);
};
void SetOpenEditorTexts(IOpenEditorTexts *hook); // not owned; nullptr removes it
IOpenEditorTexts *OpenEditorTexts();

class TFileProvider : public TCodeProvider {
public:
  // Each provider sees the folders as they are when it is made (see FolderFiles).
  explicit TFileProvider(ITeskarFeedback *aFeedback = nullptr);
  TSourceStream LoadStream(const QString &AName, QObject *Form = nullptr) override;
  void SaveStream(const QString &AName, const QByteArray &AStream) override;
  QString LocateFile(const QString &AName) override;
  void StartWatching() override {}
  void StopWatching() override {}

  // A text as a source stream: UTF-16 and one terminating zero character.
  static QByteArray TextStream(const QString &text);
  // Every line followed by CR LF, whatever line breaks the text had.
  static QString WithCRLF(const QString &text);
  // A file's bytes decoded as the source editor decodes them, as a text stream with CR LF lines.
  static QByteArray DecodedStream(const QByteArray &bytes);
  // A class file: the file-name part ends with ".class" (any case).
  static bool IsClassFileName(const QString &name);

private:
  // The relative names looked for along the search path in this round of folder checks (see
  // FolderFiles): the file found, or how many folders of the search path were looked into in
  // vain. The search path only grows, so a name is looked for in each folder once.
  struct TLocated {
    int Searched = 0;
    QString Result;
  };
  QHash<QString, TLocated> FLocated;
  quint64 FLocatedRound = 0;
  int FLocatedPaths = 0;
  // The search path's folders by the names they hold, as listed in this round: a relative name
  // is looked for only in the folders that hold its first part (and in those that cannot be
  // read). Most names asked for are in none of them.
  // A name held by one folder maps to that folder; one held by more to -1 - i, their list being
  // FHoldingMore[i]: most names are in one folder, and a list of its own each would be most of
  // the index.
  QHash<QString, int> FHolding;
  QList<QList<int>> FHoldingMore;
  QList<int> FUnlisted;
  int FIndexed = 0; // the first folders of the search path indexed so far
  void IndexSearchPath(int upTo);
  // The clean path of the first folder of the search path, from the folder from on, that
  // joined to name is a file; from is moved past the folders looked into.
  QString Search(const QString &name, int &from);
};
