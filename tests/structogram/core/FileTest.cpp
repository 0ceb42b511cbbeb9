/*
 * Takes diagrams through the text form of a structogram file and back, and compares structure,
 * texts and header values on both sides. Most tests fill a document by hand or from Pascal source,
 * write it with TextLines, FileBytes or SaveToFile and load the result into a second document.
 * Others load handwritten lines to fix how gaps, unknown words, damaged values and excessive size
 * or depth are treated. Element lines carry their nesting in the indentation and end in a bar with
 * six numbers; header values and kept declarations have lines of their own without indentation.
 */
#include "platform/Win1252.h"
#include "structogram/core/StructogramTestSupport.h"
#include "structogram/core/TGenerateStructogram.h"
#include "structogram/core/TStrElement.h"
#include "structogram/core/TStrStream.h"
#include "structogram/core/TStructogramDocument.h"
#include "structogram/core/TStructogramSettings.h"
#include <QFile>
#include "common/TestDir.h"
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <memory>

namespace {
// Encodes the lines as a saved file holds them, in Windows-1252 with CR LF after the last line
// too. It does not suit texts outside that code page, for which the document switches to UTF-8.
QByteArray Bytes(const QStringList &lines) { return Win1252::Encode(lines.join("\r\n") + "\r\n"); }

// Joined into one string so that a failed comparison prints the differing lines.
std::string Std(const QStringList &l) { return l.join('\n').toStdString(); }

void Generate(TStrList *d, const QString &source) {
  // The title word has to be there first, since the generator appends the heading of the routine:
  // "Algorithmus " becomes "Algorithmus P(a: integer)".
  d->text = StructogramSettings().Algorithm() + QLatin1Char(' ');
  TGenerateStructogram g;
  g.GenerateStructogram(source, d);
}
} // namespace

TEST(StrTextFile, RoutineLineByLine) {
  TStructogramDocument doc;
  doc.Font = TestFont();
  TStrAlgorithm *a = doc.AddAlgorithm();
  // The case statement has no else, yet the diagram gets a "sonst" case with one empty statement,
  // so two cases are expected from one in the source.
  Generate(a, "procedure P(a: integer); begin if a > 0 then writeln(a) else a := 1; "
              "while a < 3 do a := a + 1; case a of 1: exit; end; with r do f := 0; end;");
  // The position goes into the last two numbers of the RectPos line.
  a->ImagePos = QPoint(7, 8);
  const QStringList expected = {
      "JSG: true",
      "FontName: DejaVu Sans",
      "FontSize: 12",
      "FontColor: 0",
      "- Kind: Algorithm",
      "  SwitchWithCaseLine: False",
      "  RectPos|0 0 0 0 7 8",
      "  Algorithmus P(a: integer)|0 0 0 0 0 0",
      "    if: ",
      "      a > 0|0 0 0 0 0 0",
      "      then list head|0 0 0 0 0 0",
      "      Ausgabe: a|0 0 0 0 0 0",
      "    else:",
      "      else list head|0 0 0 0 0 0",
      "      a = 1|0 0 0 0 0 0",
      "    while: ",
      "      wiederhole solange a < 3|0 0 0 0 0 0",
      "      while head|0 0 0 0 0 0",
      "      a = a + 1|0 0 0 0 0 0",
      "    switch: ",
      "      a|0 0 0 0 0 0",
      "      case:",
      "        case 0 head|0 0 0 0 0 0",
      "        1|0 0 0 0 0 0",
      "        exit: ",
      "          exit|0 0 0 0 0 0",
      "      case:",
      "        case 1 head|0 0 0 0 0 0",
      "        sonst|0 0 0 0 0 0",
      "        |0 0 0 0 0 0",
      "    with: ",
      "      With r|0 0 0 0 0 0",
      "      with head|0 0 0 0 0 0",
      "      f = 0|0 0 0 0 0 0",
      "Outside 0: f", // a field of r, no variable of the routine
  };
  // Compared before the layout, so the numbers of the elements are still zero and the expected
  // lines do not depend on font metrics.
  EXPECT_EQ(Std(doc.TextLines()), Std(expected));

  // written in the ANSI code page with CR LF, and read back into the same structure
  TTestDir dir;
  const QString path = dir.filePath("p.jsg");
  // Gives the elements real boxes; otherwise the comparison of rct after loading would compare
  // zeros with zeros.
  a->ResizeAll();
  ASSERT_TRUE(doc.SaveToFile(path));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray bytes = f.readAll();
  EXPECT_TRUE(bytes.startsWith("JSG: true\r\nFontName: DejaVu Sans\r\n"));
  EXPECT_EQ(bytes, Bytes(doc.TextLines()));
  // The counts agree just when no line feed stands without a carriage return before it.
  EXPECT_EQ(bytes.count("\r\n"), bytes.count('\n'));
  TStructogramDocument back;
  ASSERT_TRUE(back.LoadFromFile(path)) << qPrintable(back.ErrorText);
  ASSERT_EQ(back.Diagrams.size(), 1);
  EXPECT_EQ(back.Diagrams[0]->asString(), a->asString());
  EXPECT_EQ(back.Diagrams[0]->ImagePos, QPoint(7, 8));
  // The boxes are stored in the file and must come back for the last element as well, after the
  // nested lists before it have been read.
  EXPECT_EQ(back.Diagrams[0]->Last()->rct, a->Last()->rct);
  EXPECT_EQ(back.Diagrams[0]->next->Kind, kIf);
  EXPECT_EQ(back.Diagrams[0]->Last()->Kind, kWith);
}

// Texts the ANSI code page cannot hold make the file UTF-8 with its byte-order mark.
TEST(StrTextFile, TextsSurviveTheRoundTrip) {
  // line is the expected start of the written line without its numbers. A text that begins with a
  // blank or a bar gets an extra bar in front, so that its blank is not counted as indentation and
  // its own bar is not taken for the extra one. Bars inside a text stay as they are, which works
  // because the numbers follow the last bar. Line breaks become a typed \r\n, also for a lone line
  // feed, so that an element stays on one line.
  struct Row {
    QString text, line, back;
    bool utf8 = false;
  } rows[] = {
      {" leading blank", "    | leading blank|", " leading blank"},
      {"two\r\nlines", "    two\\r\\nlines|", "two\r\nlines"},
      {"typed \\r\\n", "    typed \\r\\n|", "typed \r\n"}, // typed escapes read back as a line break
      {"a | b", "    a | b|", "a | b"},
      {"|bar first", "    ||bar first|", "|bar first"},
      {"lone\nfeed", "    lone\\r\\nfeed|", "lone\r\nfeed"},
      {"für Größe", "    für Größe|", "für Größe"},
      {"trailing  ", "    trailing  |", "trailing  "},
      {"Größe = 5 €", "    Größe = 5 €|", "Größe = 5 €"},
      {"x ≤ π", "    x ≤ π|", "x ≤ π", true},
      {"Ausgabe: 'Ωmega' ✓", "    Ausgabe: 'Ωmega' ✓|", "Ausgabe: 'Ωmega' ✓", true},
  };
  for (const Row &r : rows) {
    TStructogramDocument doc;
    TStrAlgorithm *a = doc.AddAlgorithm();
    a->text = "T";
    a->insert(a, Statement(a, r.text));
    const QStringList lines = doc.TextLines();
    // The element line is the last one here because this diagram has neither declarations nor
    // outside names, whose lines would follow it.
    EXPECT_TRUE(lines.last().startsWith(r.line)) << qPrintable(lines.last());
    const QByteArray bytes = doc.FileBytes();
    // The euro sign and the umlauts exist in Windows-1252, so those rows stay without a byte-order
    // mark; the signs ≤, π, Ω and ✓ do not, and one of them is enough to turn the whole file into
    // UTF-8.
    EXPECT_TRUE(bytes.startsWith(r.utf8 ? "\xEF\xBB\xBFJSG: true\r\n" : "JSG: true\r\n")) << qPrintable(r.text);
    TStructogramDocument back;
    ASSERT_TRUE(back.LoadFromBytes(bytes)) << qPrintable(back.ErrorText);
    EXPECT_EQ(back.Diagrams[0]->next->text, r.back) << qPrintable(r.text);
  }
}

// Whether an output ends its line, and an input reads to the end of one, goes through the file
// and through a copy; a file written before that was kept reads as lines ending.
TEST(StrTextFile, WriteAndReadKeepWhetherTheyEndTheLine) {
  TStructogramDocument doc;
  doc.Font = TestFont();
  TStrAlgorithm *a = doc.AddAlgorithm();
  // Both pairs, write and writeln, read and readln, lead to the same wording, so the flag alone
  // tells them apart. The calls without arguments give the bare prefix.
  Generate(a, "begin write(a, ' '); writeln(b); read(x); readln(y); write; writeln end");
  struct Row {
    const char *text;
    bool withoutLineEnd;
  } rows[] = {{"Ausgabe: a, ' '", true}, {"Ausgabe: b", false}, {"Eingabe: x", true},
              {"Eingabe: y", false},     {"Ausgabe: ", true},   {"Ausgabe: ", false}};
  // A failed ASSERT leaves just this lambda, so the places after it are still checked; where says
  // which of them failed.
  const auto expect = [&](const TStrList *d, const char *where) {
    const TStrElement *e = d->next;
    for (const Row &r : rows) {
      ASSERT_TRUE(e) << where;
      // Has to hold before the cast below, since WithoutLineEnd is a member of statements.
      ASSERT_EQ(e->Kind, kStatement) << where;
      EXPECT_EQ(e->text, r.text) << where;
      EXPECT_EQ(static_cast<const TStrStatement *>(e)->WithoutLineEnd, r.withoutLineEnd) << where << ": " << r.text;
      e = e->next;
    }
  };
  expect(a, "generated");
  TStructogramDocument back;
  ASSERT_TRUE(back.LoadFromBytes(doc.FileBytes())) << qPrintable(back.ErrorText);
  expect(back.Diagrams[0], "read");
  // Copied from the loaded diagram, so the flag has passed through the file and then through the
  // copy.
  std::unique_ptr<TStrList> copy(TStructogramDocument::CopyOf(*back.Diagrams[0]));
  expect(copy.get(), "copied");
  // An old file: every output and input ends its line.
  TStructogramDocument old;
  ASSERT_TRUE(
      old.LoadFromBytes(Bytes({"JSG: true", "- Kind: Algorithm", "  RectPos|0 0 0 0 0 0", "  Algorithmus P|0 0 0 0 0 0",
                               "    Ausgabe: a|0 0 0 0 0 0", "    Eingabe: b|0 0 0 0 0 0"})));
  for (const TStrElement *e = old.Diagrams[0]->next; e; e = e->next)
    EXPECT_FALSE(static_cast<const TStrStatement *>(e)->WithoutLineEnd) << qPrintable(e->text);
}

// What a routine declares and the names it found outside are kept with its diagram, in lines of
// their own after all diagrams: texts of any kind come back as they were, each diagram its own.
TEST(StrTextFile, KeptDeclarationsComeBackAsTheyWere) {
  TStructogramDocument doc;
  doc.Font = TestFont();
  TStrAlgorithm *first = doc.AddAlgorithm();
  // The constants hold a bar and backslashes on purpose: a bar separates fields in element lines,
  // and backslashes introduce the written line breaks. Both have to be escaped and restored
  // exactly.
  Generate(first, "function F(n: integer): integer;\r\nconst Bar = ' | ';\r\n  Back = '\\p\\';\r\nvar i: integer;\r\n"
                  "begin for i := 1 to n do g := g + i; F := g end;");
  TStrAlgorithm *second = doc.AddAlgorithm();
  // This diagram declares nothing and stands between two that do. Declarations matched by their
  // order instead of the number in the line would end up at the wrong diagram.
  Generate(second, "procedure P; begin x := 1 end;");
  TStrAlgorithm *third = doc.AddAlgorithm();
  Generate(third, "procedure Q; type T = record a: integer; end;\r\nvar r: T;\r\nbegin r.a := 2 end;");
  // The kept text runs from the first declaration to the last semicolon before begin, without the
  // line break after it.
  ASSERT_EQ(first->Declarations, "const Bar = ' | ';\r\n  Back = '\\p\\';\r\nvar i: integer;");
  // The parameter n, the variable i and the function's own name F belong to the routine, so g is
  // the one name from outside.
  EXPECT_EQ(first->OuterNames, QStringList{"g"});
  EXPECT_TRUE(second->Declarations.isEmpty());
  const QStringList lines = doc.TextLines();
  // Lines a reader of diagrams alone passes over: no element line, nothing it splits.
  const qsizetype kept = lines.indexOf(QRegularExpression("^Declarations 0: .*"));
  // indexOf gives -1 when no such line exists, and the loop below would then start before the
  // list.
  ASSERT_GT(kept, 0) << Std(lines);
  for (qsizetype i = kept; i < lines.size(); ++i) {
    EXPECT_FALSE(lines[i].startsWith(' ')) << qPrintable(lines[i]);
    EXPECT_FALSE(lines[i].contains('|')) << qPrintable(lines[i]);
  }
  TStructogramDocument back;
  ASSERT_TRUE(back.LoadFromBytes(doc.FileBytes())) << qPrintable(back.ErrorText);
  ASSERT_EQ(back.Diagrams.size(), 3);
  for (qsizetype i = 0; i < 3; ++i) {
    EXPECT_EQ(back.Diagrams[i]->Declarations, doc.Diagrams[i]->Declarations) << i;
    EXPECT_EQ(back.Diagrams[i]->OuterNames, doc.Diagrams[i]->OuterNames) << i;
    EXPECT_EQ(back.Diagrams[i]->asString(), doc.Diagrams[i]->asString()) << i;
  }
  const QStringList again = back.TextLines();
  // The kept lines stand at the end, so they are compared by counting back from there: what was
  // read has to be written again in the same words and order.
  EXPECT_EQ(Std(again.mid(again.size() - (lines.size() - kept))), Std(lines.mid(kept)));
  std::unique_ptr<TStrList> copy(TStructogramDocument::CopyOf(*back.Diagrams[0]));
  EXPECT_EQ(copy->Declarations, first->Declarations);
  EXPECT_EQ(copy->OuterNames, first->OuterNames);
}

TEST(StrTextFile, HeaderValues) {
  TStructogramDocument doc;
  // The bar in the family name shows that a header line is not split at bars as an element line
  // is.
  doc.Font = QFont("Font|With Bar", 14);
  doc.Font.setBold(true);
  doc.Font.setItalic(true);
  // A negative color has to be written and read as a signed 32-bit number; this one lies 8 above
  // the smallest.
  doc.FontColor = -2147483640;
  doc.PuzzleMode = 2;
  // The line break is written in its typed form, because a real one would cut the header line in
  // two.
  doc.Solution = "Algorithmus (a|b,\r\nc";
  doc.AddAlgorithm()->text = "T";
  const QStringList lines = doc.TextLines();
  // Bold, italic, puzzle mode and solution have lines here because they are set; the header
  // expected in RoutineLineByLine, where they are not, goes without them.
  EXPECT_EQ(Std(lines.mid(0, 8)),
            Std({"JSG: true", "FontName: Font|With Bar", "FontSize: 14", "FontBold: true", "FontItalic: true",
                 "FontColor: -2147483640", "PuzzleMode: 2", "Solution: Algorithmus (a|b,\\r\\nc"}));
  TStructogramDocument back;
  ASSERT_TRUE(back.LoadFromBytes(Bytes(lines))) << qPrintable(back.ErrorText);
  EXPECT_EQ(back.Font.family(), "Font|With Bar");
  EXPECT_EQ(back.Font.pointSize(), 14);
  EXPECT_TRUE(back.Font.bold());
  EXPECT_TRUE(back.Font.italic());
  EXPECT_EQ(back.FontColor, -2147483640);
  EXPECT_EQ(back.PuzzleMode, 2);
  EXPECT_EQ(back.Solution, doc.Solution);
  ASSERT_EQ(back.Diagrams.size(), 1);
  // Loading hands the puzzle mode of the document on to its diagrams.
  EXPECT_EQ(back.Diagrams[0]->PuzzleMode, 2);

  TStructogramDocument arial;
  ASSERT_TRUE(arial.LoadFromBytes(Bytes({"JSG: true", "FontName: Arial"})));
  // The same replacement of Arial as in the binary form.
  EXPECT_EQ(arial.Font.family(), "Segoe UI");
  EXPECT_TRUE(arial.Diagrams.isEmpty());
  TStructogramDocument empty;
  // An empty file is no error; it gives a document without diagrams.
  EXPECT_TRUE(empty.LoadFromBytes(QByteArray()));
  EXPECT_TRUE(empty.Diagrams.isEmpty());
}

TEST(StrTextFile, ReadingDiagrams) {
  TSettingsScope scope;
  // A new switch would get four cases by this setting, while the file below describes three.
  // Reading must follow the file and not keep cases made by the constructor.
  StoredStructogramSettings().CaseCount = 4;
  const QStringList lines = {
      "JSG: true",
      "FontName: DejaVu Sans",
      "FontSize: 10",
      "- Kind: Algorithm",
      "  SwitchWithCaseLine: True",
      "  RectPos|0 0 0 0 1 2",
      "  Algorithmus T|0 0 0 0 0 0",
      "    switch: ",
      "      k|0 0 0 0 0 0",
      "      case:",
      "        case 0 head|0 0 0 0 0 0",
      "        1|0 0 0 0 0 0",
      "      case:",
      "        case 1 head|0 0 0 0 0 0",
      "        2|0 0 0 0 0 0",
      "        a|0 0 0 0 0 0",
      "        b|0 0 0 0 0 0",
      "      case:",
      "        case 2 head|0 0 0 0 0 0",
      "        sonst|0 0 0 0 0 0",
      "        |0 0 0 0 0 0",
      "    exit: ",
      "      exit|0 0 0 0 0 0",
      "    while: ",
      "      w|0 0 0 0 0 0",
      "      while head|0 0 0 0 0 0",
      "- Kind: List",
      "  RectPos|0 0 0 0 300 40",
      "  list head|0 0 0 0 0 0",
      "    subprogram: ",
      "      Sub|0 0 0 0 0 0",
      "    listhead: ",
      "    unknown: ",
      "      u|0 0 0 0 0 0",
  };
  // Two of the cases come out alike for different reasons: the first has a label and nothing more,
  // the last has an empty statement of its own.
  TStructogramDocument doc;
  ASSERT_TRUE(doc.LoadFromBytes(Bytes(lines))) << qPrintable(doc.ErrorText);
  ASSERT_EQ(doc.Diagrams.size(), 2);
  const TStrList *a = doc.Diagrams[0], *l = doc.Diagrams[1];
  EXPECT_EQ(a->Kind, kAlgorithm);
  EXPECT_EQ(l->Kind, kList);
  EXPECT_TRUE(a->SwitchWithCaseLine);
  EXPECT_TRUE(l->SwitchWithCaseLine); // no line of its own: the flag of the diagram before
  EXPECT_EQ(l->ImagePos, QPoint(300, 40));
  // three cases stay three; a case of only its label keeps one empty statement; a loop
  // without elements gets a placeholder
  EXPECT_EQ(a->asString().toStdString(),
            "Algorithmus T(Switch(case(Case,),case(Case,a,b),case(Case,)),Break,While(w,)");
  const auto *sw = static_cast<const TStrSwitch *>(a->next);
  ASSERT_EQ(sw->case_elems.size(), 3);
  EXPECT_EQ(sw->case_elems[0]->First()->next, nullptr);
  // an unknown compound word is an empty statement; the deeper line after it ends the list
  // a list head word among the elements is a statement as well
  EXPECT_EQ(l->asString().toStdString(), "list head,Sub(Sub),,");
  EXPECT_FALSE(a->PictureSize().isEmpty());
  EXPECT_TRUE(a->Image.isNull()); // the picture is made when the window shows it

  TStructogramDocument caseless;
  ASSERT_TRUE(caseless.LoadFromBytes(Bytes({"JSG: true", "- Kind: Algorithm", "  RectPos|0 0 0 0 0 0",
                                            "  T|0 0 0 0 0 0", "    switch: ", "      k|0 0 0 0 0 0"})));
  // A switch without any case gets a single one, although four are configured.
  EXPECT_EQ(static_cast<const TStrSwitch *>(caseless.Diagrams[0]->next)->case_elems.size(), 1);
}

TEST(StrTextFile, AFileOfMoreDiagramsThanTheBoundIsRefused) {
  // Builds the smallest file with n diagrams: a list with one statement each, placed 50 apart.
  const auto file = [](int n) {
    QStringList lines{"JSG: true"};
    for (int i = 0; i < n; ++i)
      lines << "- Kind: List" << QStringLiteral("  RectPos|0 0 0 0 10 %1").arg(i * 50) << "  list head|0 0 0 0 0 0"
            << "    s|0 0 0 0 0 0";
    return Bytes(lines);
  };
  TStructogramDocument full;
  // The bound itself is still allowed; one diagram more is refused.
  ASSERT_TRUE(full.LoadFromBytes(file(TStructogramDocument::MaxDiagrams))) << qPrintable(full.ErrorText);
  EXPECT_EQ(full.Diagrams.size(), TStructogramDocument::MaxDiagrams);
  TStructogramDocument over;
  EXPECT_FALSE(over.LoadFromBytes(file(TStructogramDocument::MaxDiagrams + 1)));
  // Unlike a load that meets an unknown kind in the binary form, this one leaves no diagram
  // behind.
  EXPECT_TRUE(over.Diagrams.isEmpty());
  // The text in the settings has a %d that is filled with the bound, so the user sees the number.
  EXPECT_EQ(over.ErrorText, QString(StructogramSettings().LNGTooManyDiagrams)
                                .replace("%d", QString::number(TStructogramDocument::MaxDiagrams)));
  EXPECT_TRUE(over.ErrorText.contains("10000")) << qPrintable(over.ErrorText);
}

TEST(StrTextFile, DamagedFilesFail) {
  const QString invalid = StructogramSettings().LNGInvalidFileFormat;
  struct Row {
    QStringList lines;
  } rows[] = {
      {{"JSG: true", "FontSize: twelve"}},
      {{"JSG: true", "FontSize: 100000"}},
      {{"JSG: true", "- Kind: Algorithm", "  RectPos|0 0 x 0 0 0"}},
  };
  // The rows cover a number that is a word, a font size out of range and a letter among the
  // numbers of a box.
  for (const Row &r : rows) {
    TStructogramDocument doc;
    EXPECT_FALSE(doc.LoadFromBytes(Bytes(r.lines))) << qPrintable(r.lines.last());
    EXPECT_FALSE(doc.ErrorText.isEmpty());
  }
  // nesting deeper than any diagram a person draws ends the load, not the program
  QStringList deep = {"JSG: true", "- Kind: Algorithm", "  RectPos|0 0 0 0 0 0", "  T|0 0 0 0 0 0"};
  QString indent = "    ";
  for (int i = 0; i < 300; ++i) {
    // Each loop stands in the body of the one before. Its condition and list head are two blanks
    // deeper, and the next loop starts at that depth, so the indentation grows from 4 blanks to
    // 602 at the last loop.
    deep << indent + "while: " << indent + "  w|0 0 0 0 0 0" << indent + "  while head|0 0 0 0 0 0";
    indent += "  ";
  }
  TStructogramDocument doc;
  EXPECT_FALSE(doc.LoadFromBytes(Bytes(deep)));
  // The error names kMaxNesting, the limit on depth, which 300 nested loops exceed.
  EXPECT_EQ(doc.ErrorText, QString(StructogramSettings().LNGTooDeep).replace("%d", QString::number(kMaxNesting)));
  TStructogramDocument missing;
  EXPECT_FALSE(missing.LoadFromFile("/nonexistent/x.jsg"));
  // A file that cannot be opened also has to leave a text to show.
  EXPECT_FALSE(missing.ErrorText.isEmpty());
}

TEST(StrDocument, NewAndFromText) {
  TStructogramDocument doc;
  // New makes one algorithm with the name behind the title word and already draws its picture,
  // whereas a loaded diagram starts without one.
  doc.New("Datei1");
  ASSERT_EQ(doc.Diagrams.size(), 1);
  EXPECT_EQ(doc.Diagrams[0]->asString(), "Algorithmus Datei1(");
  EXPECT_FALSE(doc.Diagrams[0]->Image.isNull());
  // FromText replaces the diagram made by New, so there is still one. The source has no heading,
  // which leaves the name empty, and the if without else gets an empty else part.
  EXPECT_TRUE(doc.FromText("x := 1; if a then y := 2;"));
  ASSERT_EQ(doc.Diagrams.size(), 1);
  EXPECT_EQ(doc.Diagrams[0]->asString(), "Algorithmus (x = 1,If(a,y = 2,)");
  // the scanner refuses the character; what came before it stays
  EXPECT_FALSE(doc.FromText(QString::fromUtf8("x := 1; y := \xC3\xA9;")));
  EXPECT_EQ(doc.ErrorText, QString::fromUtf8("Delphi-Scanner: Unhandled parser state character:\xC3\xA9"));
  EXPECT_EQ(doc.Diagrams[0]->asString(), "Algorithmus (x = 1");
}
