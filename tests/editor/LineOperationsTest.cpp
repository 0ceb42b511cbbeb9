// The line operations, run alike on the editor control and on lines in memory.
#include "editor/TSynEditBuffer.h"
#include "editor/TSynEditEx.h"
#include "util/TLineBuffer.h"
#include "editor/core/TLineOperations.h"
#include "kivmodel/Model/TClassifier.h"
#include "kivmodel/Model/TLogicPackage.h"
#include "kivmodel/Model/TObjectModel.h"
#include "parsers/TDelphiParser.h"
#include "parsers/TFileProvider.h"

#include <Qsci/qscilexerpascal.h>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs TLineOperations on two kinds of text, a TLineBuffer in memory and a TSynEditEx control
// behind a TSynEditBuffer, and expects the same lines, caret and modified flag from both.
// MemoryText and EditorText offer the same members, so the typed fixture can run one test body on
// either. A test loads its text with Set, or with SetParsed when the operation asks the model
// where classes and members lie, then calls ops and reads the outcome through Lines, Caret and
// Buffer. The tests at the end use the editor alone, for folding and undo.
const QString CRLF = QStringLiteral("\r\n");

// The last line gets a break too: {"a", "b"} becomes "a\r\nb\r\n", which Lines() is still expected
// to give back as two lines, without an empty third.
QString Joined(const QStringList &lines) { return lines.join(CRLF) + CRLF; }

// Has no base class in common with EditorText; the fixture relies on both spelling Buffer,
// SetText, Lines and Select alike, so a member added for a typed test is needed in both.
struct MemoryText {
  TLineBuffer buffer;
  ITextBuffer &Buffer() { return buffer; }
  void SetText(const QString &text) { buffer.SetText(text); }
  QStringList Lines() const { return buffer.Lines(); }
  void Select(int l1, int c1, int l2, int c2) { buffer.SetSelection(l1, c1, l2, c2); }
};

struct EditorText {
  TSynEditEx editor;
  // Declared after editor because it is built from the editor's address.
  TSynEditBuffer buffer{&editor};
  EditorText() {
    editor.resize(500, 300);
    // Matches the CRLF that Joined puts between lines, so breaks made by the control do not differ
    // from those of the loaded text.
    editor.setEolMode(QsciScintilla::EolWindows);
  }
  ITextBuffer &Buffer() { return buffer; }
  void SetText(const QString &text) {
    editor.SetText(text);
    // Loading must not count as an edit, since tests read Modified() afterwards to learn whether
    // the operation changed anything.
    editor.SetModified(false);
  }
  QStringList Lines() const {
    QStringList lines;
    for (int i = 0; i < editor.LinesCount(); ++i)
      lines << editor.Line(i);
    return lines;
  }
  void Select(int l1, int c1, int l2, int c2) { editor.setSelection(l1, c1, l2, c2); }
};

template <class T> class LineOperationsTest : public ::testing::Test {
protected:
  T text;
  TObjectModel model;
  // Keeps pointers to the text's buffer and to the model, so both are declared before it and
  // outlive it.
  TLineOperations ops{&text.Buffer(), &model};

  void Set(const QStringList &lines) { text.SetText(Joined(lines)); }
  // The text and a model parsed from it, as the window's parse gives them.
  void SetParsed(const QStringList &lines) {
    Set(lines);
    // SetParsed may run several times in one test; classes of an earlier parse would otherwise
    // stay in the model and take the low class numbers.
    model.Clear();
    TDelphiParser parser;
    // Parses the very string that was loaded, so line numbers in the model fit the buffer.
    parser.ParseStream(TFileProvider::TextStream(Joined(lines)), model.ModelRoot(), &model,
                       QStringLiteral("/src/u.pas"), false, true);
  }
  QStringList Lines() const { return text.Lines(); }
  ITextBuffer &Buffer() { return text.Buffer(); }
  std::pair<int, int> Caret() {
    int line = 0, column = 0;
    Buffer().GetCaret(line, column);
    return {line, column};
  }
};

using Buffers = ::testing::Types<MemoryText, EditorText>;
// Each TYPED_TEST below is instantiated once per type in Buffers. The fixture is a dependent base
// there, which is why its members are reached through this->.
TYPED_TEST_SUITE(LineOperationsTest, Buffers);

// A unit with one class whose only section is public.
const QStringList Konto = {
    "unit u;",                                 // 1
    "interface",                               // 2
    "type",                                    // 3
    "  TKonto = class",                        // 4
    "  public",                                // 5
    "    Nummer: Integer;",                    // 6
    "    constructor Create;",                 // 7
    "    procedure Einzahlen(x: Integer);",    // 8
    "  end;",                                  // 9
    "implementation",                          // 10
    "constructor TKonto.Create;",              // 11
    "begin",                                   // 12
    "end;",                                    // 13
    "procedure TKonto.Einzahlen(x: Integer);", // 14
    "begin",                                   // 15
    "end;",                                    // 16
    "end.",                                    // 17
};

// Konto with lines inserted before the 0-based indexes given.
QStringList KontoWith(std::initializer_list<std::pair<int, const char *>> inserts) {
  QStringList lines = Konto;
  // Indexes refer to Konto as it stands above, and shift adds the lines already put in. {4, "
  // private"} and {4, "    FSaldo: Integer;"} thus land at 4 and 5, in the order listed. This
  // works only while the indexes given do not descend.
  int shift = 0;
  for (const auto &[index, text] : inserts)
    lines.insert(index + shift++, QString::fromUtf8(text));
  return lines;
}

} // namespace

TYPED_TEST(LineOperationsTest, ReadsLinesAndFindsTexts) {
  this->Set({"alpha", "beta", "gamma beta"});
  EXPECT_EQ(this->ops.getLine(1), "beta");
  // An index outside the text, on either side, gives an empty string and no failure.
  EXPECT_EQ(this->ops.getLine(3), "");
  EXPECT_EQ(this->ops.getLine(-1), "");
  EXPECT_EQ(this->ops.getSource(1, 2), "beta\r\ngamma beta\r\n");
  // A range whose start lies behind its end is empty, while an end behind the last line, as in the
  // next check, is cut to the text.
  EXPECT_EQ(this->ops.getSource(5, 4), "");
  EXPECT_EQ(this->ops.getSource(2, 9), "gamma beta\r\n");
  EXPECT_EQ(this->ops.getLineNumberWith("beta"), 1);
  // The search includes the line it starts from and matches parts of a line: "gamma beta" at 2 is
  // found.
  EXPECT_EQ(this->ops.getLineNumberWithFrom(2, "beta"), 2);
  EXPECT_EQ(this->ops.getLineNumberWith("Beta"), -1); // case-sensitive
  // An empty text would be contained in any line, so it is defined as not found.
  EXPECT_EQ(this->ops.getLineNumberWith(""), -1);
}

TYPED_TEST(LineOperationsTest, InsertLinesAtPutsWholeLinesBeforeTheIndex) {
  // Indexes outside the text are brought to its nearer end: 7 in a text of two lines appends, -3
  // inserts at the top. When the text lacks a final break, one has to come before the appended
  // line, or "b" and "x" would join to "bx".
  struct Row {
    const char *what;
    QString text;
    int line;
    QString s;
    QStringList expected;
  } rows[] = {
      {"middle", "a\r\nb\r\nc\r\n", 1, "x\r\n", {"a", "x", "b", "c"}},
      {"gets a final line break", "a\r\nb\r\n", 1, "x", {"a", "x", "b"}},
      {"drops the first bar", "a\r\nb\r\n", 0, "x|y|z", {"xy|z", "a", "b"}},
      {"two lines", "a\r\nb\r\n", 2, "x\r\ny\r\n", {"a", "b", "x", "y"}},
      {"at the end appends", "a\r\nb\r\n", 2, "x", {"a", "b", "x"}},
      {"at the end of a text without final break", "a\r\nb", 2, "x", {"a", "b", "x"}},
      {"beyond the end appends", "a\r\nb", 7, "x", {"a", "b", "x"}},
      {"into an empty text", "", 0, "x", {"x"}},
      {"before the start", "a\r\n", -3, "x", {"x", "a"}},
  };
  for (const Row &r : rows) {
    this->text.SetText(r.text);
    this->ops.InsertLinesAt(r.line, r.s);
    EXPECT_EQ(this->Lines(), r.expected) << r.what;
    EXPECT_TRUE(this->Buffer().Modified()) << r.what;
  }
}

TYPED_TEST(LineOperationsTest, InsertLinesAtKeepsTheCaretOnItsTextLine) {
  this->Set({"l0", "l1", "l2", "l3 caret", "l4"});
  this->Buffer().SetCaret(3, 2);
  // Two lines go in above the caret, so its line moves from 3 to 3 + 2 = 5 and the column stays 2.
  this->ops.InsertLinesAt(1, "x\r\ny\r\n");
  EXPECT_EQ(this->Caret(), std::make_pair(5, 2));
  EXPECT_EQ(this->ops.getLine(5), "l3 caret");
  this->ops.InsertLinesAt(6, "below"); // below the caret: it stays
  EXPECT_EQ(this->Caret(), std::make_pair(5, 2));
}

TYPED_TEST(LineOperationsTest, PutTextPlacesTheCaretAtTheBar) {
  this->Set({"begin", "end;"});
  this->Buffer().SetCaret(0, 5);
  // The bar is a marker and is not inserted. It stands one character into the text put at column
  // 5, so the caret ends at column 6.
  this->ops.PutText("(|)");
  EXPECT_EQ(this->Lines(), QStringList({"begin()", "end;"}));
  EXPECT_EQ(this->Caret(), std::make_pair(0, 6));

  this->Set({"ab"});
  this->Buffer().SetCaret(0, 1);
  // With the bar on a later line, the column counts from the start of that line and not from the
  // old caret: two blanks before the bar give column 2. What stood behind the caret, "b", follows
  // the last inserted line.
  this->ops.PutText("if x then\r\n  |\r\nend;");
  EXPECT_EQ(this->Lines(), QStringList({"aif x then", "  ", "end;b"}));
  EXPECT_EQ(this->Caret(), std::make_pair(1, 2));

  // Columns count characters, not bytes.
  this->Set({"\u00E4\u00F6\u00FC x"});
  // The three umlauts take two bytes each in UTF-8, so column 4 is byte 7; mixing up the two would
  // put the text in the wrong place.
  this->Buffer().SetCaret(0, 4);
  this->ops.PutText("y|z");
  EXPECT_EQ(this->Lines(), QStringList({"\u00E4\u00F6\u00FC yzx"}));
  EXPECT_EQ(this->Caret(), std::make_pair(0, 5));

  // A selection is replaced; the caret counts from its start.
  this->Set({"one two three"});
  this->text.Select(0, 4, 0, 7);
  // "two" starts at column 4 and the bar follows one character, hence 4 + 1 = 5.
  this->ops.PutText("2|");
  EXPECT_EQ(this->Lines(), QStringList({"one 2 three"}));
  EXPECT_EQ(this->Caret(), std::make_pair(0, 5));
}

TYPED_TEST(LineOperationsTest, GetIndentFollowsCaretOrSelection) {
  this->Set({"    x := 1;"});
  this->Buffer().SetCaret(0, 4);
  EXPECT_EQ(this->ops.getIndent(), "    ");
  // The caret at column 4 gave four blanks; a selection starting at the same column gives five.
  this->text.Select(0, 4, 0, 6);
  EXPECT_EQ(this->ops.getIndent(), "     ");
}

TYPED_TEST(LineOperationsTest, ReplaceWordReplacesWholeWordsOnly) {
  // A letter, digit or underscore touching the text makes it part of a longer word, which stays.
  // Punctuation, blanks and the ends of the line bound a word. The degree sign is also above 126
  // but is no letter, so the TFoo behind it is replaced.
  struct Row {
    QString line;
    QString expected;
  } rows[] = {
      {"x: TFoo;", "x: TBar;"},
      {"a := TFoo.Create;", "a := TBar.Create;"},
      {"TFoo1 TFoos MyTFoo T_TFoo", "TFoo1 TFoos MyTFoo T_TFoo"},
      {"p: TFoo", "p: TBar"},
      {"TFoo(TFoo)TFoo", "TBar(TBar)TBar"},
      {"\u00E9TFoo \u00B0TFoo", "\u00E9TFoo \u00B0TBar"}, // letters above 126 belong to words
  };
  for (const Row &r : rows) {
    this->Set({r.line});
    this->ops.ReplaceWord("TFoo", "TBar", true);
    EXPECT_EQ(this->ops.getLine(0), r.expected) << r.line.toStdString();
  }
}

TYPED_TEST(LineOperationsTest, ReplaceWordWithoutAllStopsAtTheFirstLineHoldingTheText) {
  this->Set({"MyTFoo", "x: TFoo;", "y: TFoo;"});
  // The line is chosen by plain containment: "MyTFoo" holds the text and ends the search, although
  // it has no whole word to replace. The later lines are not reached, and the buffer stays
  // unmodified.
  this->ops.ReplaceWord("TFoo", "TBar", false);
  EXPECT_EQ(this->Lines(), QStringList({"MyTFoo", "x: TFoo;", "y: TFoo;"}));
  EXPECT_FALSE(this->Buffer().Modified());
  this->ops.ReplaceWord("TFoo", "TBar", true);
  EXPECT_EQ(this->Lines(), QStringList({"MyTFoo", "x: TBar;", "y: TBar;"}));
  EXPECT_TRUE(this->Buffer().Modified());
}

TYPED_TEST(LineOperationsTest, ReplaceWordReachesEveryOccurrenceOfALongLine) {
  QStringList words;
  // Sixty one-letter words make a line of 119 characters, enough to show a replacement that gives
  // up after a number of hits.
  for (int i = 0; i < 60; ++i)
    words << "a";
  this->Set({words.join(' ')});
  this->ops.ReplaceWord("a", "b", true);
  EXPECT_EQ(this->ops.getLine(0), QString(words.join(' ')).replace('a', 'b'));
}

TYPED_TEST(LineOperationsTest, ReplaceTextAndReplaceLine) {
  this->Set({"x x", "x", "y"});
  // Replacing a text by itself must leave the modified flag alone.
  this->ops.ReplaceText("x", "x", true);
  EXPECT_FALSE(this->Buffer().Modified());
  // Without "all" the limit is one line, not one occurrence: both x of the first line change and
  // the second line stays.
  this->ops.ReplaceText("x", "zz", false);
  EXPECT_EQ(this->Lines(), QStringList({"zz zz", "x", "y"}));
  this->ops.ReplaceText("x", "x\r\nx", true); // a replacement with a break is not searched again
  EXPECT_EQ(this->Lines(), QStringList({"zz zz", "x", "x", "y"}));

  this->Set({"a", "  b := 1;", "b"});
  // The whole line holding the text is exchanged, indentation included, so the new line brings its
  // own. The last line, "b", does not hold "b :=" and stays.
  this->ops.ReplaceLine("b :=", "  b := 2;");
  EXPECT_EQ(this->Lines(), QStringList({"a", "  b := 2;", "b"}));
  EXPECT_TRUE(this->Buffer().Modified());
  // Loading again clears the flag set by the edit before, so the check below speaks only for the
  // three searches that find nothing.
  this->Set({"a"});
  this->ops.ReplaceLine("none", "x");
  this->ops.ReplaceText("none", "x", true);
  this->ops.ReplaceWord("none", "x", true);
  EXPECT_EQ(this->Lines(), QStringList({"a"}));
  EXPECT_FALSE(this->Buffer().Modified());
}

TYPED_TEST(LineOperationsTest, DeletingLines) {
  this->Set({"0", "1", "2", "3"});
  this->ops.DeleteLine(1);
  EXPECT_EQ(this->Lines(), QStringList({"0", "2", "3"}));
  // The caret goes to the line that moved up into the deleted one's place.
  EXPECT_EQ(this->Caret().first, 1);
  this->ops.DeleteLine(2); // the last line
  EXPECT_EQ(this->Lines(), QStringList({"0", "2"}));
  this->ops.DeleteLine(5);
  EXPECT_EQ(this->Lines(), QStringList({"0", "2"}));

  this->Set({"0", "1", "2", "3"});
  this->ops.DeleteBlock(2, 9); // indexes beyond the end are skipped
  EXPECT_EQ(this->Lines(), QStringList({"0", "1"}));

  this->Set({"0", "1"});
  // A start behind the end removes no line, yet the buffer counts as modified afterwards.
  this->ops.DeleteBlock(1, 0);
  EXPECT_EQ(this->Lines(), QStringList({"0", "1"}));
  EXPECT_TRUE(this->Buffer().Modified());

  this->Set({"a", "", "  ", "b", ""});
  // Removes the run of blank lines that begins at the index and stops at the first line with text.
  // A line of blanks only counts as empty; the empty line behind "b" is outside the run and stays
  // until the next call.
  this->ops.DeleteEmptyLines(1);
  EXPECT_EQ(this->Lines(), QStringList({"a", "b", ""}));
  this->ops.DeleteEmptyLines(2);
  EXPECT_EQ(this->Lines(), QStringList({"a", "b"}));
}

TYPED_TEST(LineOperationsTest, MoveBlockLeavesNoDoubleBlankLines) {
  const QStringList methods = {"implementation", "",      "procedure A;", "begin", "end;", "",
                               "procedure B;",   "begin", "end;",         "",      "end."};
  this->Set(methods);
  this->ops.MoveBlock(2, 4, 10, CRLF); // A down behind B
  EXPECT_EQ(this->Lines(), QStringList({"implementation", "", "procedure B;", "begin", "end;", "", "procedure A;",
                                        "begin", "end;", "", "end."}));

  this->ops.MoveBlock(6, 8, 2, CRLF); // and back up
  EXPECT_EQ(this->Lines(), methods);

  this->Set({"x", "", "", "y"});
  // Removing "x" leaves two blank lines at the very top, with no line above them; one goes. The
  // empty separator adds no blank line behind the moved "x".
  this->ops.MoveBlock(0, 0, 4, QString()); // tidied at the start of the text
  EXPECT_EQ(this->Lines(), QStringList({"", "y", "x"}));

  this->ops.MoveBlock(0, 1, 1, QString()); // a destination inside the block moves nothing
  EXPECT_EQ(this->Lines(), QStringList({"", "y", "x"}));
}

TYPED_TEST(LineOperationsTest, ClassNumbersAndSectionLines) {
  this->SetParsed(Konto);
  ASSERT_TRUE(this->ops.getClassifier(0));
  EXPECT_EQ(this->ops.getClassifier(0)->Name(), "TKonto");
  EXPECT_EQ(this->ops.getClassifier(1), nullptr);
  // 5 is the number of the line "  public" counted from 1. Taken as an index from 0 it is the line
  // below, where the section's content begins. A section the class lacks, or a class that does not
  // exist, gives -1.
  EXPECT_EQ(this->ops.getSpecialLine(viPublic, 0), 5);
  EXPECT_EQ(this->ops.getSpecialLine(viPrivate, 0), -1);
  EXPECT_EQ(this->ops.getSpecialLine(viPublished, 0), -1);
  EXPECT_EQ(this->ops.getSpecialLine(viPublic, 1), -1);
}

TYPED_TEST(LineOperationsTest, MembersGoWhereTheModelSays) {
  // The expected places are indexes in Konto: the class head is 3, so a new section opens at 4;
  // the attribute Nummer is 5 and the constructor 6, so a new attribute or constructor head goes
  // to 6. The last method head is 7, so another follows at 8. InsertVisibility returns the index
  // behind the section line it made, here 5.
  struct Row {
    const char *what;
    std::function<void(TLineOperations &)> edit;
    QStringList expected;
  } rows[] = {
      {"a private attribute makes its section after the class head",
       [](TLineOperations &o) { o.InsertAttribute(0, viPrivate, "    FSaldo: Integer;"); },
       KontoWith({{4, "  private"}, {4, "    FSaldo: Integer;"}})},
      {"a public attribute follows the last of its section",
       [](TLineOperations &o) { o.InsertAttribute(0, viPublic, "    Name: string;"); },
       KontoWith({{6, "    Name: string;"}})},
      {"a constructor head goes before the methods of its section",
       [](TLineOperations &o) { o.InsertProcedureHead(0, viPublic, "    constructor Init;"); },
       KontoWith({{6, "    constructor Init;"}})},
      {"another head follows the last method of its section",
       [](TLineOperations &o) { o.InsertProcedureHead(0, viPublic, "    procedure Abheben;"); },
       KontoWith({{8, "    procedure Abheben;"}})},
      {"protected comes before public",
       [](TLineOperations &o) { EXPECT_EQ(o.InsertVisibility(o.getClassifier(0), viProtected), 5); },
       KontoWith({{4, "  protected"}})},
      {"a method body goes before the unit's end",
       [](TLineOperations &o) { o.InsertProcedure(0, "procedure TKonto.Abheben;\r\nbegin\r\nend;\r\n"); },
       KontoWith({{16, "procedure TKonto.Abheben;"}, {16, "begin"}, {16, "end;"}})},
      {"a constructor body goes after implementation",
       [](TLineOperations &o) { o.InsertConstructor(0, "constructor TKonto.Init;"); },
       KontoWith({{10, "constructor TKonto.Init;"}})},
      {"an unknown class number changes nothing",
       [](TLineOperations &o) {
         // The model holds class 0 alone, so 3, 1 and -1 try numbers beyond both ends.
         o.InsertAttribute(3, viPublic, "x: Integer;");
         o.InsertProcedureHead(-1, viPublic, "procedure P;");
         o.InsertProcedure(1, "procedure P;");
         o.InsertConstructor(1, "constructor C;");
       },
       Konto},
  };
  for (const Row &r : rows) {
    // Every row is loaded and parsed anew, since the lines inserted by the row before would no
    // longer fit the places expected here.
    this->SetParsed(Konto);
    r.edit(this->ops);
    EXPECT_EQ(this->Lines(), r.expected) << r.what;
  }
}

TEST(EditorLineOperations, ACollapsedSecondFoldStaysCollapsed) {
  EditorText text;
  QsciLexerPascal lexer;
  // The fold points come from the lexer, so it is set before folding is switched on and the text
  // loaded.
  text.editor.SetHighlighter(&lexer);
  text.editor.SetCodeFolding(true);
  text.SetText(
      Joined({"procedure A;", "begin", "  x := 1;", "end;", "procedure B;", "begin", "  y := 2;", "end;", ""}));
  text.editor.CollapseFoldRange(1);
  ASSERT_TRUE(text.editor.FoldRangeCollapsed(1));
  EXPECT_FALSE(text.editor.FoldRangeCollapsed(0));
  // A number without a fold range answers false.
  EXPECT_FALSE(text.editor.FoldRangeCollapsed(9));
  TLineOperations ops(&text.Buffer());
  ops.InsertLinesAt(0, "// head");
  // This is "procedure A;", pushed down by the new head. It lies above the first begin, so both
  // fold ranges survive and number 1 still means the second.
  ops.DeleteLine(1);
  // Nine lines are left, so index 10 lies beyond the end and the line is appended.
  ops.InsertLinesAt(10, "// tail");
  EXPECT_TRUE(text.editor.FoldRangeCollapsed(1));
  EXPECT_EQ(text.Lines().first(), "// head");
  EXPECT_EQ(text.Lines().last(), "// tail");
  // The lexer is declared after the text and so is destroyed first; the editor must let go of it
  // before that.
  text.editor.SetHighlighter(nullptr);
}

TEST(EditorLineOperations, EachOperationIsUndoneInOneStep) {
  EditorText text;
  const QString original = Joined({"a", "TFoo x", "b", "TFoo y", "c"});
  // The edits touch several lines or both delete and insert, so without grouping they would leave
  // more than one undo step.
  const struct {
    const char *what;
    std::function<void(TLineOperations &)> edit;
  } cases[] = {
      {"InsertLinesAt", [](TLineOperations &o) { o.InsertLinesAt(2, "x\r\ny\r\nz"); }},
      {"ReplaceWord", [](TLineOperations &o) { o.ReplaceWord("TFoo", "TBar", true); }},
      {"ReplaceText", [](TLineOperations &o) { o.ReplaceText("TFoo", "T\r\nFoo", true); }},
      {"DeleteBlock", [](TLineOperations &o) { o.DeleteBlock(1, 3); }},
      {"MoveBlock", [](TLineOperations &o) { o.MoveBlock(0, 1, 4, CRLF); }},
  };
  for (const auto &c : cases) {
    text.SetText(original);
    // Drops the step made by loading and those of the case before, so undo() can take back only
    // the operation itself.
    text.editor.SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
    TLineOperations ops(&text.Buffer());
    c.edit(ops);
    // An operation that changed nothing would pass the undo check without testing it.
    ASSERT_NE(text.editor.Text(), original) << c.what;
    text.editor.undo();
    EXPECT_EQ(text.editor.Text(), original) << c.what;
  }
}
