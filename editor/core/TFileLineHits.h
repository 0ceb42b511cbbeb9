#pragma once
// The hits of a file searched in folders, made from its bytes as they are read, piece by piece:
// lines of ASCII at once, the others once the file's end tells its encoding.
#include "editor/core/TFileReading.h"
#include "editor/core/TSearchNeedle.h"
#include "editor/core/TTextSearch.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QStringView>

namespace FolderSearch {

using TEncoding = TSearchHits::TEncoding;

// How the hits of a line with the needle are made. A plain search for the needle itself (no
// replacement, no whole words) has one hit a line, at its first occurrence, with the columns
// the decoded text gives (UTF-16 units); any other search that every match holds the needle in
// searches these lines alone. The hits keep the line's bytes as their text.
struct THitMaker {
  bool Plain;
  bool Folds; // the needle's "k" or "s" may stand folded: only ASCII lines take the plain way
  qsizetype NeedleSize;
  const TSearchPattern &Pattern;
  const TGrepParams &Params;
  // bytes: the line as the decoded text holds it; at: where the needle begins there.
  void Make(int line, QByteArrayView bytes, qsizetype at, TEncoding encoding, TSearchHits &hits) const;
};

// The hits of a file (no UTF-16) from its bytes, given piece by piece: each piece ends after a
// line break, or at the file's end. A line of ASCII reads the same in every encoding the
// editor's loading may choose, so its hits are made at once; the others wait for the file's
// end, which tells the encoding.
class TNeedleHits : public TPieceTaker {
public:
  TNeedleHits(const TSearchNeedle &needle, const THitMaker &maker) : needle_(needle), maker_(maker) {}
  // The next piece; last: it ends the file.
  void Piece(const char *p, qsizetype n, bool last) override;
  // Once the file is in: its hits in the order of their lines. The file is UTF-8 (after its
  // byte-order mark) when all of it is, else ANSI; a mark before bytes that are no UTF-8
  // belongs to the text.
  void Take(TSearchHits &hits);

private:
  // A line with the needle, not of ASCII, as it stood in the file: its number, where it
  // begins in the file, where its bytes are kept and where the needle begins in them.
  struct TWaiting {
    int Line;
    qint64 Start;
    qsizetype From, Size;
    qsizetype At;
  };
  const TSearchNeedle &needle_;
  const THitMaker &maker_;
  TSearchHits hits_;
  QList<TWaiting> waiting_;
  QByteArray waitingBytes_;
  qint64 offset_ = 0;
  int line_ = 1;
  bool bom_ = false, valid_ = true;
};

// The hits of a file (no UTF-16) of a search without a needle, from its bytes given piece by
// piece as for TNeedleHits: a piece of ASCII reads the same in every encoding the editor's
// loading may choose, so it is searched at once; the others wait for the file's end, which
// tells the encoding. Each piece is decoded by itself, so the text in hand stays as small as
// the piece. The hits keep their lines' bytes as their text.
class TPieceHits : public TPieceTaker {
public:
  TPieceHits(const TSearchPattern &pattern, const TGrepParams &params) : pattern_(pattern), params_(params) {}
  void Piece(const char *p, qsizetype n, bool last) override;
  // Once the file is in: its hits in the order of their lines. The file is UTF-8 (after its
  // byte-order mark) when all of it is, else ANSI; a mark before bytes that are no UTF-8
  // belongs to the text.
  void Take(TSearchHits &hits);

private:
  // The byte in UTF-8 of the text's unit to, from a unit and its byte before it.
  static qsizetype utf8Offset(QStringView text, qsizetype unit, qsizetype byte, qsizetype to);
  // A piece that waits: the number of its first line, where it begins in the file and where
  // its bytes are kept (-1: the last piece).
  struct TWaiting {
    int Line;
    qint64 Start;
    qsizetype From, Size;
  };
  const TSearchPattern &pattern_;
  const TGrepParams &params_;
  TSearchHits hits_;
  QList<TWaiting> waiting_;
  QByteArray waitingBytes_;
  QByteArrayView lastPiece_;
  qint64 offset_ = 0;
  int line_ = 1;
  bool bom_ = false, valid_ = true;
};

} // namespace FolderSearch
