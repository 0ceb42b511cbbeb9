// A side of the comparison that is the first view of its file reads the file for itself and for
// the file's document at once, and shows its rows as read; a side opened later on that file, or
// the source editor, shows the document's text. Both must be one text: over every source of the
// Free Pascal tree, the document read for a side holds the side's lines, encoding, line break
// and byte-order mark.
#include "compare/core/TCompareSides.h"
#include "compare/core/TLinesCopy.h"
#include "document/TTextDocument.h"
#include "util/SourceFile.h"

#include <QDirIterator>
#include <QFileInfo>
#include <gtest/gtest.h>

TEST(SideDocumentCorpus, TheDocumentReadForASideHoldsTheSidesLines) {
  const QString root = QStringLiteral("/usr/share/fpcsrc");
  if (!QFileInfo(root).isDir())
    GTEST_SKIP() << "no Free Pascal sources";
  int files = 0, differing = 0;
  QDirIterator it(root,
                  {QStringLiteral("*.pas"), QStringLiteral("*.pp"), QStringLiteral("*.inc"), QStringLiteral("*.lpr"),
                   QStringLiteral("*.txt")},
                  QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    const QByteArray bytes = SourceFile::ReadFileBytes(path);
    TTextDocument document;
    document.Load(path, bytes, 0);
    // A file with NUL bytes is read-only: the side stays off its document.
    if (document.Facts.Nul)
      continue;
    ++files;
    QByteArray copy = bytes;
    const TCompareSide side = ReadCompareSide(std::move(copy));
    const bool same =
        TLinesCopy::FromText(document.Text()).Bytes() == side.Lines.Bytes() &&
        TTextDocument::EncodingOfLoaded(side.Encoding, SourceFile::IsAscii(side.Lines.Bytes())) == document.Encoding &&
        document.LineBreak == side.LineBreak && document.ByteOrderMark == side.ByteOrderMark;
    if (!same && ++differing <= 5)
      ADD_FAILURE() << path.toStdString();
  }
  EXPECT_GT(files, 1000);
  EXPECT_EQ(differing, 0) << "of " << files;
}
