#pragma once
// The diagrams of one structogram document with their font and puzzle state, and the files:
// the text form (written and read) and the older binary form (read). A failed LoadFromFile or
// SaveToFile answers false and leaves its message in ErrorText; it never raises. On the document
// base the structogram is the document a window shows: its path, mark and disk age, and Load,
// Save and Reload of its file.
#include "document/base/TDocument.h"
#include "platform/Colors.h"
#include <QByteArray>
#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>

class TStrList;
class TStrAlgorithm;

class TStructogramDocument : public TDocument {
  Q_OBJECT
public:
  TStructogramDocument();
  ~TStructogramDocument() override;
  TStructogramDocument(const TStructogramDocument &) = delete;
  TStructogramDocument &operator=(const TStructogramDocument &) = delete;

  // A file of more diagrams is refused: each is a picture of its own in the window.
  static constexpr int MaxDiagrams = 10000;

  QList<TStrList *> Diagrams; // owned, in the order of their pictures
  QFont Font;
  TColor FontColor = clBlack;
  int PuzzleMode = 0;
  QString Solution;
  int Version = 15;
  QString ErrorText;

  void Clear();
  // The first main diagram, else nil.
  TStrAlgorithm *Algorithm() const;
  // A new main diagram with the document's font and puzzle mode, appended to the diagrams.
  TStrAlgorithm *AddAlgorithm();

  // A new document: one main diagram titled with the algorithm word, a blank and the name,
  // holding one empty statement; laid out and painted. (Reading a file paints nothing: the
  // window makes the pictures it shows.)
  void New(const QString &name);
  // The document becomes one main diagram generated from Pascal source, laid out and painted.
  // A character the Pascal scanner refuses ends the generation there: what was generated so far
  // stays, and the answer is false with the scanner's message in ErrorText.
  bool FromText(const QString &source);

  QStringList TextLines() const;
  // The text form as the file holds it: CR LF line ends, the system code page.
  QByteArray FileBytes() const;
  bool SaveToFile(const QString &FileName);
  bool LoadFromFile(const QString &FileName);
  // Loads the lines of the text form, or the binary form when the first line is no text mark.
  bool LoadFromBytes(const QByteArray &bytes);
  bool LoadFromFileOld(const QByteArray &bytes);
  // Takes over another document's diagrams and settings (a file read aside); the other is empty.
  void TakeFrom(TStructogramDocument &other);

  // --- the document base: Load reads the file aside first, so a refused file leaves the
  // diagrams as they were; Save writes the text form through the one writer and says why it
  // could not ---
  void Load(const QString &path) override;
  TSaveResult Save(bool withBackup, QObject *parent = nullptr) override;
  bool Reload() override;

  // A copy of a diagram through the binary element stream, laid out.
  static TStrList *CopyOf(const TStrList &diagram);
  // Gives the statements of a copy what the element stream does not carry.
  static void CopyStatementFlags(const TStrList *from, TStrList *to);

private:
  void Finish(TStrList *d, bool caseLine); // layout after reading; the picture is made when shown
};
