#include "compare/core/TCompareSides.h"

#include "compare/core/TDiff.h"
#include "compare/core/TLineTable.h"
#include "util/SourceFile.h"

#include <QByteArray>

TCompareSide ReadCompareSide(QByteArray &&bytes) {
  TCompareSide side;
  if (SourceFile::IsAscii(bytes)) {
    TLinesCopy::TBreaks b;
    side.Lines = TLinesCopy::Take(std::move(bytes), &b);
    side.Encoding = QStringLiteral("ANSI");
    side.LineBreak = SourceFile::LineBreakOf(b.crlf, b.lf, b.cr);
  } else {
    const SourceFile::DecodedText d = SourceFile::Decode(bytes);
    bytes = QByteArray();
    side.Encoding = SourceFile::EncodingAsString(d.Encoding);
    side.LineBreak = d.LineBreak;
    side.Lines = TLinesCopy::FromText(d.Text);
  }
  return side;
}

bool CompareCopies(TDiff &diff, const TLinesCopy &lines1, const TLinesCopy &lines2, bool IgnoreCase,
                   bool IgnoreBlanks, int &head) {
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
