// The connection lines of ".uml" files: writing, reading and what a malformed field does.
#include "uml/ConnectionLine.h"

#include <gtest/gtest.h>

using namespace kiv;
using namespace UMLFile;

// Checks the text form of a connection: thirteen fields parted by "#", from the two class names
// and the arrow kind to the two reading-order flags. FormatConnectionLine makes the line from a
// record of attributes; ReadConnectionLine fills the names and a record from it and can report
// whether the fields were well formed. The reader works on the record it is handed, so what a
// short line leaves out may stay from the line before.
TEST(ConnectionLine, WritesThirteenFieldsWithEscapedTexts) {
  TConnectionAttributesData a;
  a.ArrowStyle = asAggregation2;
  // The line break is written as the visible characters \r\n, so a text of several lines still
  // takes one line of the file.
  a.MultiplicityA = QStringLiteral("1\r\n2");
  a.Relation = QStringLiteral("has");
  a.MultiplicityB = QStringLiteral("*");
  a.RecursivCorner = 3;
  // Flags are written as -1 for true and 0 for false.
  a.isTurned = true;
  a.isEdited = true;
  a.RoleA = QStringLiteral("owner");
  a.RoleB = QStringLiteral("parts");
  a.ReadingOrderB = true;
  EXPECT_EQ(FormatConnectionLine("TA", "TB", a),
            QStringLiteral("TA#TB#AggregationArrow#1\\r\\n2#has#*#3#-1#-1#owner#parts#0#-1"));
  EXPECT_EQ(FormatConnectionLine("TCircle", "TShape",
                                 [] {
                                   // Everything but the kind keeps its default: empty texts leave
                                   // their separators standing, so the line still has thirteen
                                   // fields.
                                   TConnectionAttributesData d;
                                   d.ArrowStyle = asInheritends;
                                   return d;
                                 }()),
            QStringLiteral("TCircle#TShape#Inheritends####0#0#0###0#0"));
}

TEST(ConnectionLine, KindsReadByWordOrNumber) {
  // Words are trimmed but must match in case, so "implements" falls back to asAssociation1, as do
  // an empty text and the numbers 42 and -1, which lie outside the kinds. A number in range is the
  // position of the kind: 7 gives asInheritends.
  const std::pair<const char *, TkivConnectionArrowStyle> cases[] = {
      {"Implements", asImplements}, {" Comment ", asComment},
      {"7", asInheritends},         {"implements", asAssociation1},
      {"42", asAssociation1},       {"-1", asAssociation1},
      {"", asAssociation1},         {"AssociationBidirectional", asAssociation3},
  };
  for (auto [text, kind] : cases)
    EXPECT_EQ(StringToArrowStyle(QString::fromLatin1(text)), kind) << text;
  // Runs up to and including asComment; a kind added behind it is not covered until this bound
  // moves.
  for (int i = 0; i <= int(asComment); ++i)
    EXPECT_EQ(StringToArrowStyle(ArrowStyleToString(TkivConnectionArrowStyle(i))), TkivConnectionArrowStyle(i));
}

TEST(ConnectionLine, ReadsBackWhatItWrote) {
  TConnectionAttributesData a;
  a.ArrowStyle = asComposition1;
  a.MultiplicityA = QStringLiteral("0..1\r\nmax");
  // The leading blank and the arrow have to survive: names and kinds are trimmed on reading, this
  // text is not.
  a.Relation = QStringLiteral(" ◀ knows");
  a.RecursivCorner = 4;
  a.isEdited = true;
  a.RoleB = QStringLiteral("b");
  a.ReadingOrderA = true;
  QString s, d;
  TConnectionAttributesData r;
  // Starts as false, so a true afterwards comes from the reader.
  bool ok = false;
  ReadConnectionLine(FormatConnectionLine("A", "B", a), s, d, r, &ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(s, "A");
  EXPECT_EQ(d, "B");
  EXPECT_EQ(r.ArrowStyle, a.ArrowStyle);
  EXPECT_EQ(r.MultiplicityA, a.MultiplicityA);
  EXPECT_EQ(r.Relation, a.Relation);
  EXPECT_EQ(r.RecursivCorner, 4);
  EXPECT_TRUE(r.isEdited);
  EXPECT_EQ(r.RoleB, "b");
  EXPECT_TRUE(r.ReadingOrderA);
  EXPECT_FALSE(r.ReadingOrderB);
}

TEST(ConnectionLine, ShortLinesKeepWhatEarlierLinesGave) {
  // One record serves both reads, which is what lets values of the first line show up after the
  // second.
  TConnectionAttributesData r;
  QString s, d;
  ReadConnectionLine("A#B#Association#1#rel#2#0#True#-1#ra#rb#0#1", s, d, r);
  EXPECT_TRUE(r.isEdited);
  // Three fields: the texts stay from the line before, "edited" does not.
  ReadConnectionLine(" C # D #Implements", s, d, r);
  EXPECT_EQ(s, "C");
  EXPECT_EQ(d, "D");
  EXPECT_EQ(r.ArrowStyle, asImplements);
  EXPECT_EQ(r.MultiplicityA, "1");
  EXPECT_EQ(r.RoleA, "ra");
  EXPECT_TRUE(r.ReadingOrderB);
  EXPECT_FALSE(r.isEdited);
}

TEST(ConnectionLine, MalformedFieldsTakeTheirDefaultsAndAreReported) {
  struct Case {
    const char *line;
    int corner;
    bool turned, edited, readingB, ok;
  };
  // A bad field takes its default and clears ok, while the fields behind it are still read: in the
  // second row "maybe" gives turned = false, yet the -1 after it sets edited. The last row is
  // valid: FALSE counts in capitals, and 1 and 2 are true like -1.
  const Case cases[] = {
      {"A#B#Association##r##x#0#0###0#0", 0, false, false, false, false},
      {"A#B#Association##r##2#maybe#-1###0#0", 2, false, true, false, false},
      {"A#B#Association##r##2#0#yes###0#-1", 2, false, false, true, false},
      {"A#B#Association##r##2#FALSE#1###0#2", 2, false, true, true, true},
  };
  for (const Case &c : cases) {
    // A new record for each row, so a default cannot be mistaken for a value left by the row
    // before.
    TConnectionAttributesData r;
    QString s, d;
    bool ok = true;
    ReadConnectionLine(QString::fromLatin1(c.line), s, d, r, &ok);
    EXPECT_EQ(ok, c.ok) << c.line;
    EXPECT_EQ(r.RecursivCorner, c.corner) << c.line;
    EXPECT_EQ(r.isTurned, c.turned) << c.line;
    EXPECT_EQ(r.isEdited, c.edited) << c.line;
    EXPECT_EQ(r.ReadingOrderB, c.readingB) << c.line;
    EXPECT_EQ(r.Relation, "r") << c.line; // the rest of the line is read all the same
  }
}

// The association dialog ends every line of a role or multiplicity with a line break. The file
// holds the value without the break after its last line, and reads older files that have it
// without it too; breaks between lines stay.
TEST(ConnectionLine, RolesAndMultiplicitiesAreStoredWithoutTheBreakAfterTheirLastLine) {
  struct Case {
    // The value set in the record, the text expected in the file, and the value expected after
    // reading.
    const char *given, *field, *read;
  } cases[] = {
      {"owner\r\n", "owner", "owner"},
      {"owner", "owner", "owner"},
      {"0..1\r\nmax\r\n", "0..1\\r\\nmax", "0..1\r\nmax"},
      {"\r\n", "", ""},
      {"", "", ""},
  };
  for (const Case &c : cases) {
    TConnectionAttributesData a;
    a.ArrowStyle = asAssociation2;
    a.isEdited = true;
    a.MultiplicityA = a.MultiplicityB = a.RoleA = a.RoleB = QString::fromUtf8(c.given);
    // One arg() call replaces every %1, so the same text lands in both multiplicities and both
    // roles.
    const QString line = FormatConnectionLine("A", "B", a), pattern = "A#B#AssociationDirected#%1##%1#0#0#-1#%1#%1#0#0";
    EXPECT_EQ(line.toStdString(), pattern.arg(QString::fromUtf8(c.field)).toStdString()) << c.given;
    // as older files have it: the given value, every break escaped
    const QString old = pattern.arg(QString::fromUtf8(c.given).replace("\r\n", "\\r\\n"));
    // The older form of "owner\r\n" still carries the escaped break and has to read as "owner"
    // too. Where the given value has no break at its end, both lines are the same.
    for (const QString &stored : {line, old}) {
      QString s, d;
      TConnectionAttributesData r;
      bool ok = false;
      ReadConnectionLine(stored, s, d, r, &ok);
      EXPECT_TRUE(ok);
      for (const QString &v : {r.MultiplicityA, r.MultiplicityB, r.RoleA, r.RoleB})
        EXPECT_EQ(v.toStdString(), c.read) << stored.toStdString();
    }
  }
}
