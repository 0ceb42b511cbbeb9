// The sequence diagram as a document on the document base: loaded, edited, saved, read again
// after a change outside, and left as it was by a refused file, a file gone and a failed write.
#include "sequence/core/SequenceTestSupport.h"

#include "document/base/DocumentContract.h"

#include <gtest/gtest.h>

namespace {

TEST(SequenceDocument, KeepsWhatEveryDocumentKeeps) {
  static TFixedMeasure measure;
  TDocumentKindCase c;
  c.Kind = "sequence diagram";
  c.Extension = QStringLiteral(".jsd");
  c.Make = [] { return std::make_unique<sequence::TSequenceDiagram>(measure); };
  c.FileA = "[Participants]\r\nA\r\nB\r\n[Messages]\r\nA -> B | hello\r\n";
  c.FileB = "[Participants]\r\nC\r\n[Messages]\r\nC -> C | again\r\nC --> C | \r\n";
  c.Refused = QByteArray("\x01\x02\0binary\x03", 10);
  c.Content = [](TDocument &d) { return QString::fromUtf8(static_cast<sequence::TSequenceDiagram &>(d).Write()); };
  c.Edit = [](TDocument &d) {
    auto &diagram = static_cast<sequence::TSequenceDiagram &>(d);
    diagram.FindOrAddLifeLine(QStringLiteral("Edited"));
    diagram.SetModified(true);
  };
  DocumentContract::Check(c);
}

} // namespace
