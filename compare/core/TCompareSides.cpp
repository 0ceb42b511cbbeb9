#include "compare/core/TCompareSides.h"

#include "compare/core/TDiff.h"
#include "compare/core/TLineTable.h"
#include "util/SourceFile.h"

#include <QByteArray>

TCompareSide ReadCompareSide(QByteArray &&bytes) {
  // The encoding as the editor's loading decides it, found on the bytes: UTF-8 text is its own
  // lines copy, and ANSI text goes to UTF-8 byte by byte, so a file is never turned into a
  // string and back. Only UTF-16 is decoded.
  TCompareSide side;
  const auto starts = [&](const char *mark) { return bytes.startsWith(QByteArrayView(mark)); };
  if (starts("\xFF\xFE") || starts("\xFE\xFF")) {
    const SourceFile::DecodedText d = SourceFile::Decode(bytes);
    bytes = QByteArray();
    side.Encoding = SourceFile::EncodingAsString(d.Encoding);
    side.LineBreak = d.LineBreak;
    side.ByteOrderMark = d.BOM;
    side.Lines = TLinesCopy::FromText(d.Text);
    return side;
  }
  // With a UTF-8 mark the text is what follows it, when that is UTF-8; else the mark's bytes
  // are ANSI text like the rest.
  const bool bom = starts("\xEF\xBB\xBF") && QByteArrayView(bytes).sliced(3).isValidUtf8();
  if (bom)
    bytes.remove(0, 3);
  side.ByteOrderMark = bom;
  TLinesCopy::TBreaks b;
  side.Lines = TLinesCopy::Take(std::move(bytes), &b);
  side.LineBreak = SourceFile::LineBreakOf(b.crlf, b.lf, b.cr);
  // Breaks are ASCII: making them LF keeps UTF-8 what it was, and no UTF-8 otherwise (a mark
  // before bytes that are no UTF-8 leaves the whole no UTF-8 either).
  if (bom || (b.nonAscii && QByteArrayView(side.Lines.Bytes()).isValidUtf8())) {
    side.Encoding = QStringLiteral("UTF-8");
  } else {
    side.Encoding = QStringLiteral("ANSI");
    if (b.nonAscii)
      side.Lines = TLinesCopy::FromAnsi(std::move(side.Lines));
  }
  return side;
}

bool CompareCopies(TDiff &diff, const TLinesCopy &lines1, const TLinesCopy &lines2, bool IgnoreCase, bool IgnoreBlanks,
                   int &head) {
  // The equal lines at both ends are cut off before any line gets an id; the ids of the lines
  // between go to the engine, which keeps them as its own sequences.
  TTrimmedLineIds ids;
  if (IgnoreCase || IgnoreBlanks)
    ids = TrimmedLineIds(QByteArrayView(NormalizedLines(lines1.Bytes(), IgnoreCase, IgnoreBlanks)),
                         QByteArrayView(NormalizedLines(lines2.Bytes(), IgnoreCase, IgnoreBlanks)));
  else
    ids = TrimmedLineIds(QByteArrayView(lines1.Bytes()), QByteArrayView(lines2.Bytes()));
  head = ids.Head;
  return diff.Execute(std::move(ids.Ids1), std::move(ids.Ids2));
}
