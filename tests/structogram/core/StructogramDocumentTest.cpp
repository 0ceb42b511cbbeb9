// The structogram as a document on the document base: loaded, edited, saved, read again after a
// change outside, and left as it was by a refused file, a file gone and a failed write.
#include "structogram/core/StructogramTestSupport.h"
#include "structogram/core/TStructogramDocument.h"

#include "document/base/DocumentContract.h"

#include <gtest/gtest.h>

namespace {

QByteArray FileOf(const QString &source) {
  TStructogramDocument doc;
  doc.Font = TestFont();
  EXPECT_TRUE(doc.FromText(source)) << doc.ErrorText.toStdString();
  return doc.FileBytes();
}

TEST(StructogramDocument, KeepsWhatEveryDocumentKeeps) {
  TDocumentKindCase c;
  c.Kind = "structogram";
  c.Extension = QStringLiteral(".jsg");
  c.Make = [] {
    auto doc = std::make_unique<TStructogramDocument>();
    doc->Font = TestFont();
    return doc;
  };
  c.FileA = FileOf(QStringLiteral("begin a := 1; end."));
  c.FileB = FileOf(QStringLiteral("begin while b < 3 do b := b + 1; writeln(b); end."));
  c.Refused = QByteArray("\x01\x02\x03 no structogram\0\x04", 20);
  c.Content = [](TDocument &d) { return static_cast<TStructogramDocument &>(d).TextLines().join(u'\n'); };
  c.Edit = [](TDocument &d) {
    auto &doc = static_cast<TStructogramDocument &>(d);
    doc.Algorithm()->text = QStringLiteral("Algorithmus edited");
    doc.Algorithm()->ResizeAll();
    doc.SetModified(true);
  };
  DocumentContract::Check(c);
}

} // namespace
