#pragma once
// Where a text document keeps its text: in memory while no view shows the document, in the
// view's editor control once one does. Whichever it is, the document reads and replaces the
// whole text through it, and the line operations (the class editor, the code templates) work on
// its lines, so that a document answers and changes the same with or without a view.
#include "util/ITextBuffer.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <functional>
#include <memory>

// Hands a text over piece by piece, as UTF-8.
using TTextPieces = std::function<void(const std::function<void(QByteArrayView)> &sink)>;

// Fills a new text into its store while the file is read on another thread.
class ITextLoader {
public:
  virtual ~ITextLoader() = default;
  // The next piece of the text, as UTF-8, from the one thread that reads the file; false when
  // the text cannot take it (no memory).
  virtual bool Add(QByteArrayView utf8) = 0;
  // On the store's own thread, after the last piece: the text becomes the store's, unmodified
  // and without an undo history.
  virtual void Finish() = 0;
};

class ITextStore {
public:
  virtual ~ITextStore() = default;

  virtual QString Text() const = 0;
  // The text as UTF-16 with one terminating zero character (the parsers' stream); empty for an
  // empty text.
  virtual QByteArray TextStream() const = 0;
  virtual bool IsEmpty() const = 0;
  // The size of the text in UTF-8 and the text itself in pieces, for a store taking it over.
  virtual qsizetype Utf8Size() const = 0;
  virtual void Utf8Pieces(const std::function<void(QByteArrayView)> &sink) const = 0;

  // Replaces the whole text with the pieces the producer hands over (about expected bytes of
  // UTF-8): unmodified, without an undo history, the caret at the start.
  virtual void Load(qsizetype expected, const TTextPieces &producer) = 0;
  // A loader for a text of about expected bytes of UTF-8 whose pieces come from another thread.
  virtual std::unique_ptr<ITextLoader> NewLoader(qsizetype expected) = 0;
  // A store that can keep a file's bytes as read instead of the text, decoding them (tabs
  // expanded to tabWidth) only when the text is first asked for; utf8Size is the decoded size.
  // False when the store takes the text at once (Load).
  virtual bool KeepFile(const QByteArray &bytes, int tabWidth, qsizetype utf8Size) {
    Q_UNUSED(bytes);
    Q_UNUSED(tabWidth);
    Q_UNUSED(utf8Size);
    return false;
  }

  // The lines, for the line operations.
  virtual ITextBuffer &Lines() = 0;
  // A store that tells each change of its lines through LinesChanged as it is made: lines first
  // .. first + removed - 1 of the text before became first .. first + added - 1 (line indices as
  // Lines() counts them, the line after a final break included). Without, its document tells
  // after each change that the whole text may have changed.
  virtual bool ReportsChanges() const { return false; }
  std::function<void(int first, int removed, int added)> LinesChanged;
  // Changed since it was loaded or marked unmodified.
  virtual bool Modified() const = 0;
  virtual void SetUnmodified() = 0;
};
