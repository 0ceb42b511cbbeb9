/*
 * Loads structogram documents from hex byte strings in several versions of the binary format and
 * checks the diagrams, fonts and positions that come out. Malformed input has to end in an error
 * text. The later tests work below the document: a single element reads itself from a TStrStream,
 * a diagram is copied with CopyOf, and elements pass through their compact strings. A container
 * reads an element's kind byte first and then lets the element read the rest, so a test that calls
 * LoadFromStream directly has to respect that order.
 */
#include "structogram/core/StructogramTestSupport.h"
#include "structogram/core/TGenerateStructogram.h"
#include "structogram/core/TStrElement.h"
#include "structogram/core/TStrStream.h"
#include "structogram/core/TStructogramDocument.h"
#include "structogram/core/TStructogramSettings.h"
#include <gtest/gtest.h>

namespace {
// Version 12: a case-line flag, a picture position, the font "Arial" in bold and one main
// diagram of a statement and a while loop.
const char *const kVersion12 =
    "03 4a 53 47 0c  00 01  14 00 1e 00 00 00  05 41 72 69 61 6c  0c 00 00 00  01  ff 00 00 00"
    "00 0d 41 6c 67 6f 72 69 74 68 6d 75 73 20 54" // kind, "Algorithmus T"
    "01 05 78 20 3d 20 31"                         // "x = 1"
    "03 18 77 69 65 64 65 72 68 6f 6c 65 20 73 6f 6c 61 6e 67 65 20 69 20 3c 20 33"
    "08 0a 77 68 69 6c 65 20 68 65 61 64  01 09 69 20 3d 20 69 20 2b 20 31 ff"
    "ff";
// Version 13, magic "NSD": two diagrams, each with its flag and picture position.
const char *const kVersion13 = "03 4e 53 44 0d  0b 44 65 6a 61 56 75 20 53 61 6e 73  0a 00 00 00  02  00 00 00 00"
                               "00 00 0a 00 14 00  00 0d 41 6c 67 6f 72 69 74 68 6d 75 73 20 41  01 01 61 ff"
                               "0b 01 fd ff 28 00  0b 09 6c 69 73 74 20 68 65 61 64  07 03 53 75 62 ff";
// Version 14: puzzle mode, solution and font name as UTF-16, boxes, a switch of two cases.
const char *const kVersion14 =
    "03 4a 53 47 0e 01"
    "20 00 00 00 41 00 6c 00 67 00 6f 00 72 00 69 00 74 00 68 00 6d 00 75 00 73 00 20 00 53 00 28 00 78 00 29 00"
    "0a 00 00 00 41 00 72 00 69 00 61 00 6c 00  0c 00 00 00  00  00 00 00 00"
    "00 00 00 00 00 00  00 00 00 00 00 00 00 00"
    "00 1a 00 00 00 41 00 6c 00 67 00 6f 00 72 00 69 00 74 00 68 00 6d 00 75 00 73 00 20 00 53 00"
    "   00 00 00 00 00 00 00 00 00 00 00 00"
    "06 02 00 00 00 6b 00  00 00 00 00 00 00 00 00 00 00 00 00"
    "09 02 00 00 00 31 00  00 00 00 00 00 00 00 00 00 00 00 00"
    "01 02 00 00 00 61 00  00 00 00 00 00 00 00 00 00 00 00 00 ff"
    "09 0a 00 00 00 73 00 6f 00 6e 00 73 00 74 00  00 00 00 00 00 00 00 00 00 00 00 00"
    "01 02 00 00 00 62 00  00 00 00 00 00 00 00 00 00 00 00 00 ff ff"
    "ff";

// The data is kept as hex text because a QByteArray built from a plain C string ends at the first
// zero byte, and these files are full of zero bytes. The blanks serve just to group the fields.
QByteArray Hex(const char *hex) { return QByteArray::fromHex(QByteArray(hex).replace(' ', "")); }
} // namespace

TEST(StrBinaryFile, Versions) {
  {
    TStructogramDocument doc;
    ASSERT_TRUE(doc.LoadFromBytes(Hex(kVersion12))) << qPrintable(doc.ErrorText);
    ASSERT_EQ(doc.Diagrams.size(), 1);
    const TStrList *d = doc.Diagrams[0];
    EXPECT_EQ(d->Kind, kAlgorithm);
    // asString puts an opening parenthesis after the title of an algorithm and does not close it;
    // the last parenthesis here belongs to While.
    EXPECT_EQ(d->asString().toStdString(), "Algorithmus T(x = 1,While(wiederhole solange i < 3,i = i + 1)");
    EXPECT_EQ(d->ImagePos, QPoint(20, 30));
    EXPECT_TRUE(d->SwitchWithCaseLine);
    // The file names Arial, yet the document ends up with Segoe UI: loading replaces that family
    // but keeps size and style.
    EXPECT_EQ(doc.Font.family(), "Segoe UI");
    EXPECT_EQ(doc.Font.pointSize(), 12);
    EXPECT_TRUE(doc.Font.bold());
    EXPECT_FALSE(doc.Font.italic());
    EXPECT_EQ(doc.FontColor, 255);
    // After loading, Version holds 14 although the file said 12, so it does not tell which format
    // was read.
    EXPECT_EQ(doc.Version, 14);
  }
  {
    TStructogramDocument doc;
    ASSERT_TRUE(doc.LoadFromBytes(Hex(kVersion13))) << qPrintable(doc.ErrorText);
    ASSERT_EQ(doc.Diagrams.size(), 2);
    EXPECT_EQ(doc.Diagrams[0]->asString(), "Algorithmus A(a");
    EXPECT_EQ(doc.Diagrams[0]->ImagePos, QPoint(10, 20));
    EXPECT_FALSE(doc.Diagrams[0]->SwitchWithCaseLine);
    EXPECT_EQ(doc.Diagrams[1]->Kind, kList);
    EXPECT_EQ(doc.Diagrams[1]->asString(), "list head,Sub(Sub)");
    // Picture positions are signed 16-bit values, low byte first: fd ff gives -3 and 28 00 gives
    // 40.
    EXPECT_EQ(doc.Diagrams[1]->ImagePos, QPoint(-3, 40));
    EXPECT_TRUE(doc.Diagrams[1]->SwitchWithCaseLine);
    EXPECT_TRUE(doc.Font.italic());
    EXPECT_EQ(doc.Font.pointSize(), 10);
  }
  {
    // String lengths in version 14 count bytes, not characters: 20 00 00 00 announces 32 bytes,
    // the 16 UTF-16 characters of "Algorithmus S(x)". An ff ends the list of a case, another the
    // switch and the last one the diagram.
    TStructogramDocument doc;
    ASSERT_TRUE(doc.LoadFromBytes(Hex(kVersion14))) << qPrintable(doc.ErrorText);
    EXPECT_EQ(doc.PuzzleMode, 1);
    EXPECT_EQ(doc.Solution, "Algorithmus S(x)");
    EXPECT_EQ(doc.Font.family(), "Segoe UI");
    ASSERT_EQ(doc.Diagrams.size(), 1);
    EXPECT_EQ(doc.Diagrams[0]->asString(), "Algorithmus S(Switch(case(Case,a),case(Case,b))");
  }
  {
    TStructogramDocument doc; // below version 10 no diagram is read
    // The version byte is 9; the three bytes after it are ignored and do not make the load fail.
    EXPECT_TRUE(doc.LoadFromBytes(Hex("03 4a 53 47 09 01 02 03")));
    EXPECT_TRUE(doc.Diagrams.isEmpty());
  }
}

TEST(StrBinaryFile, BadFilesSayInvalidFormat) {
  const QString invalid = StructogramSettings().LNGInvalidFileFormat;
  QByteArray truncated = Hex(kVersion14);
  // Cutting 40 bytes ends the data inside the label "sonst": its length still promises 10 bytes,
  // but 4 are left.
  truncated.chop(40);
  // The length f0 ff ff 7f is 2147483632 with two bytes behind it, so it has to be checked against
  // the remaining data before memory is reserved.
  QByteArray hugeString = Hex("03 4a 53 47 0e 01 f0 ff ff 7f 00 00");
  // Three bytes cannot hold whole UTF-16 characters.
  QByteArray oddString = Hex("03 4a 53 47 0e 01 03 00 00 00 41 00 00");
  // An empty font name is followed by the size ff ff ff 7f, which is 2147483647.
  QByteArray hugeFont = Hex("03 4a 53 47 0a 00 ff ff ff 7f 00 00 00 00 00");
  for (const QByteArray &bytes :
       {Hex("03 58 59 5a 0e"), Hex("02 4a 53 0e"), truncated, hugeString, oddString, hugeFont}) {
    TStructogramDocument doc;
    EXPECT_FALSE(doc.LoadFromBytes(bytes)) << bytes.toHex().constData();
    EXPECT_EQ(doc.ErrorText, invalid) << bytes.toHex().constData();
  }
  // an unknown kind is a load error; the list ends there
  QByteArray unknown = Hex("03 4a 53 47 0b  00 00 00 00 00 00  00  0c 00 00 00  00  00 00 00 00"
                           "00 01 54  01 01 61  0d 01 01 62 ff");
  // a list head among a chain's elements would own its followers twice
  QByteArray head = unknown;
  // Kind 13 becomes kind 8, a list head. The search starts at 20, within the header's last field,
  // and finds the byte at index 27, right behind the statement "a".
  head[head.indexOf('\x0d', 20)] = '\x08';
  for (const QByteArray &bytes : {unknown, head}) {
    TStructogramDocument doc;
    EXPECT_FALSE(doc.LoadFromBytes(bytes));
    // A failed load still keeps the diagram with the elements read before the bad kind, here "a"
    // but not "b".
    ASSERT_EQ(doc.Diagrams.size(), 1);
    EXPECT_TRUE(doc.Diagrams[0]->LoadError);
    EXPECT_EQ(doc.Diagrams[0]->asString(), "T(a");
  }
}

TEST(StrBinaryFile, SwitchWithoutCasesKeepsOne) {
  TStrAlgorithm a(0, TestFont());
  auto *sw = new TStrSwitch(&a);
  a.insert(&a, sw);
  // The ff directly after the box ends the switch before any case. Reading must still leave one
  // case, and the layout and painting below have to cope with it.
  TStrStream s(Hex("06 02 00 00 00 6b 00  00 00 00 00 00 00 00 00 00 00 00 00  ff"));
  s.ReadByte(); // the kind, read by the container
  sw->LoadFromStream(s, 14, 0);
  ASSERT_EQ(sw->case_elems.size(), 1);
  a.ResizeAll();
  a.Paint();
}

TEST(StrElementStream, BoxesAreUnsigned) {
  TStrAlgorithm a(0, TestFont());
  TStrStatement st(&a);
  // Text first, then six 16-bit words: four for the box and two for the text position. Read as
  // signed, ff ff would give -1 instead of 65535.
  TStrStream s(Hex("02 00 00 00 78 00  ff ff 01 00 02 00 ff ff  05 00 06 00"));
  st.LoadFromStream(s, 14, 0);
  EXPECT_EQ(st.text, "x");
  EXPECT_EQ(st.rct, (TRect{65535, 1, 2, 65535}));
  EXPECT_EQ(st.textPos, QPoint(5, 6));
}

TEST(StrElementStream, CopyGivesTheSameDiagram) {
  TStrAlgorithm a(0, TestFont());
  a.text = "Algorithmus ";
  TGenerateStructogram g;
  g.GenerateStructogram("procedure P(a, b: integer); begin if a > b then begin x := 1; y := 2 end else "
                        "case a of 1: z := 1; 2: repeat a := a - 1 until a < 0; end; "
                        "for i := 1 to 3 do with r do while b > 0 do b := b - 1; exit; end;",
                        &a);
  // Added by hand so that the copy meets a subprogram as well as the kinds generated from the
  // source.
  auto *sub = new TStrSubprogram(&a);
  sub->text = "Sub";
  a.insert(a.Last(), sub);
  // Without a layout before the copy, the geometry compared below would say little. The comparison
  // is needed because asString shows no positions and leaves out some texts, such as the heading
  // of a for loop.
  a.ResizeAll();
  std::unique_ptr<TStrList> copy(TStructogramDocument::CopyOf(a));
  EXPECT_EQ(copy->Kind, kAlgorithm);
  EXPECT_EQ(copy->asString(), a.asString());
  QList<QList<int>> g1, g2;
  CollectGeometry(&a, g1);
  CollectGeometry(copy.get(), g2);
  EXPECT_EQ(g1, g2);
  EXPECT_EQ(copy->rctList, a.rctList);
}

TEST(StrElementStream, CompactStringRoundTrip) {
  TStrAlgorithm a(0, TestFont());
  a.text = "Algorithmus ";
  TGenerateStructogram g;
  g.GenerateStructogram("if a then x := 1 else case k of 1: y := 2; else z := 3 end; "
                        "while c do begin p; q end; repeat r until s;",
                        &a);
  TStrAlgorithm b(0, TestFont());
  b.text = a.text;
  TStrElement *at = &b;
  for (TStrElement *e = a.next; e; e = e->next) {
    QString s = e->ToCompactString();
    // The first character of the compact string is the kind. It is just looked at here, since
    // FromCompactString expects the string whole.
    TStrElement *copy = b.getStatementFromKind(s[0].unicode(), &b, nullptr);
    ASSERT_NE(copy, nullptr);
    copy->FromCompactString(s, 0);
    // FromCompactString consumes what it reads from s; a remainder would mean that the end of a
    // nested list was missed.
    EXPECT_TRUE(s.isEmpty());
    b.insert(at, copy);
    // Moving on to the new element keeps the order; inserting behind the head each time would
    // reverse it.
    at = copy;
  }
  EXPECT_EQ(b.asString(), a.asString());
}
