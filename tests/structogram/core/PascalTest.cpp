/*
 * Drives the structogram classes in both directions and compares the Pascal they write with exact
 * expected text. Most tests start from Pascal source, let TGenerateStructogram fill a
 * TStrAlgorithm with linked elements, and hand that algorithm to TGeneratePascal, which returns
 * the program as a list of lines. Others build the elements by hand, to get texts and shapes of
 * their own choosing. The generators read shared settings, so a test puts its scope object in
 * place and changes the options before it generates. Where Free Pascal is found, some tests also
 * compile and run the result, and the last one goes through the nsddump tool and files on disk.
 */
#include "structogram/core/StructogramTestSupport.h"
#include "structogram/core/TGeneratePascal.h"
#include "structogram/core/TGenerateStructogram.h"
#include "structogram/core/TStrElement.h"
#include "structogram/core/TStrStream.h"
#include "structogram/core/TStructogramSettings.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include "common/TestDir.h"
#include <gtest/gtest.h>

namespace {
// Comparing one joined text instead of two lists makes a failed expectation print readable lines.
// It also lets one list entry holding a line break match two entries of the other list.
std::string Std(const QStringList &l) { return l.join('\n').toStdString(); }

// The program list of an algorithm generated from Pascal statements, one entry a line.
QStringList Program(const QString &title, const QString &source, TGeneratePascal *generator = nullptr) {
  // The title is set before the source is read. With a title of "Algorithmus " and nothing after
  // it, the name comes from a routine heading in the source. If the source has none, it comes from
  // the file name passed below, so "/x/Fallback.jsg" gives a procedure called Fallback.
  TStrAlgorithm a(0, TestFont());
  a.text = title;
  TGenerateStructogram g;
  g.GenerateStructogram(source, &a);
  TGeneratePascal own;
  // A caller passes its own generator when it wants to look at the Messages left behind after the
  // run.
  TGeneratePascal &p = generator ? *generator : own;
  // FileText ends its last line with a line break too, so the split leaves an empty last entry.
  // That is why lists expected from this helper end in "", while those compared directly with
  // PascalProgram do not.
  return TGeneratePascal::FileText(p.PascalProgram(a, "/x/Fallback.jsg")).split("\r\n");
}

// Compiles a program with Free Pascal in the folder and runs it with the given input: its output.
QString CompileAndRun(const QString &fpc, const TTestDir &dir, const QString &name, const QString &source,
                      const QByteArray &input) {
  // The checks here are EXPECT and not ASSERT, because an ASSERT can't be used in a function that
  // returns a value. After a failure the function therefore carries on and gives back whatever
  // output there is.
  QFile f(dir.filePath(name + ".pas"));
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(source.toUtf8());
  // Closing flushes the buffered text. The compiler is another process and could otherwise read a
  // source that is cut short.
  f.close();
  QProcess c;
  c.setWorkingDirectory(dir.path());
  // The -o option puts the executable at the same path that is started below. The name has to
  // differ between programs that share a folder, since source and executable are both named after
  // it.
  c.start(fpc, {"-v0", "-o" + dir.filePath(name), f.fileName()});
  c.waitForFinished(60000);
  // A failed compile shows the whole source followed by what the compiler printed, which is needed
  // because the source is generated and the folder is a temporary one.
  EXPECT_EQ(c.exitCode(), 0) << qPrintable(source) << c.readAllStandardOutput().constData();
  QProcess r;
  r.start(dir.filePath(name), {});
  // The input is written before the channel is closed. Closing then gives the program an end of
  // file, so a readln beyond the given input doesn't wait until the timeout.
  if (!input.isEmpty())
    r.write(input);
  r.closeWriteChannel();
  r.waitForFinished(10000);
  return QString::fromUtf8(r.readAllStandardOutput());
}
} // namespace

TEST(PascalFromStructogram, Statements) {
  // The text goes into a statement element as it stands, without passing the Pascal parser. So a
  // row can use forms that only a structogram has, such as "x = 5" for an assignment or "Eingabe:
  // a, b" for a readln. A single equals sign becomes := just where it is the assignment: "x := a =
  // b" keeps its comparison, and "if x <> y" is copied unchanged. Output and plain calls such as
  // "inc(i)" declare nothing.
  struct Row {
    const char *text;
    const char *line;        // the body line
    const char *declaration; // "" for none
    bool compound = false;   // needs the compiler switch for compound assignments
  } rows[] = {
      {"x = 5", "  x:= 5;", "    x: integer;"},
      {"x = 1.5", "  x:= 1.5;", "    x: double;"},
      {"x = 'a'", "  x:= 'a';", "    x: char;"},
      {"x = true", "  x:= true;", "    x: boolean;"},
      {"x = \"s\"", "  x:= \"s\";", "    x: String;"},
      {"x = $FFH", "  x:= $FFH;", "    x: double;"},
      {"x = 0FFH", "  x:= 0FFH;", "    x: float;"},
      {"x = y", "  x:= y;", "    x: double;"},
      {"a[i] = 0", "  a[i]:= 0;", "    a: array[1..100] of double;"},
      {"x := 3", "  x:= 3;", "    x: integer;"},
      // a comparison is a boolean, a division or a real a real, a text with more than a
      // character a string, whatever literal comes first
      {"b = x <= 3", "  b:= x <= 3;", "    b: boolean;"},
      {"ok = (a = b)", "  ok:= (a = b);", "    ok: boolean;"},
      {"x = 2 * 3.5", "  x:= 2 * 3.5;", "    x: double;"},
      {"x = a / 2", "  x:= a / 2;", "    x: double;"},
      {"x = 1e-12", "  x:= 1e-12;", "    x: double;"},
      {"x = sqrt(2)", "  x:= sqrt(2);", "    x: double;"},
      {"s = s + 'x'", "  s:= s + 'x';", "    s: String;"},
      {"m[i, j] = 0", "  m[i, j]:= 0;", "    m: array[1..100, 1..100] of double;"},
      {"x := a = b", "  x:= a = b;", "    x: boolean;"},
      {"x += 1", "  x += 1;", "    x: integer;", true},
      {"x /= 2", "  x /= 2;", "    x: double;", true},
      {"p^.next := nil", "  p^.next:= nil;", ""},
      {"Eingabe: a, b", "  readln(a, b);", "    a: double;\n    b: double;"},
      {"Eingabe: ", "  readln();", ""},
      {"s = 'x = y'", "  s:= 'x = y';", "    s: String;"},
      {"s = 'Hallo' + name", "  s:= 'Hallo' + name;", "    s: String;"},
      {"s = ''", "  s:= '';", "    s: String;"},
      {"if x <> y", "  if x <> y;", ""},
      {"Eingabe: zahl", "  readln(zahl);", "    zahl: double;"},
      {"Ausgabe: zahl", "  writeln(zahl);", ""},
      {"Ausgabe: 'a = b', x <= 3", "  writeln('a = b', x <= 3);", ""},
      {"", "  ;", ""},
      {"inc(i)", "  inc(i);", ""},
  };
  TSettingsScope scope;
  // With 0 the generator writes a procedure, with 1 a whole program. The two have different first
  // and last lines, so the exact comparisons below depend on this.
  StoredStructogramSettings().GeneratePascalAsProgram = 0;
  for (const Row &r : rows) {
    TStrAlgorithm a(0, TestFont());
    a.text = "Algorithmus P";
    // The first argument is the element to insert after. Passing the algorithm itself makes the
    // statement its first element.
    a.insert(&a, Statement(&a, QString::fromUtf8(r.text)));
    TGeneratePascal g;
    const QStringList p = g.PascalProgram(a, QString());
    const QString decl = QString::fromUtf8(r.declaration);
    // A procedure without variables has no "var" line at all. The row for "Eingabe: a, b" holds
    // two declarations in one string, which works because both sides are joined to text before
    // they are compared.
    QStringList expected = decl.isEmpty()
                               ? QStringList{"procedure P; ", "begin", r.line, "end; // end of P"}
                               : QStringList{"procedure P; ", "  var", decl, "begin", r.line, "end; // end of P"};
    // The switch has to stand before the heading, because Free Pascal accepts += and /= only after
    // it has been turned on.
    if (r.compound)
      expected.prepend("{$COPERATORS ON}");
    EXPECT_EQ(Std(p), Std(expected)) << r.text;
  }
}

// The kind of a value shows at its own level: what a standard routine gives back, not its
// arguments; the elements of a text or of an array of texts; numbers in other bases and
// characters by code. A guess gives way to a value that tells better, and a whole number
// beyond 16 bits is no integer.
TEST(PascalFromStructogram, DeclarationsFollowWhatTheValuesAre) {
  TSettingsScope scope;
  StoredStructogramSettings().GeneratePascalAsProgram = 0;
  // The declarations column lists lines that must appear, one per line break. As an example of the
  // size rule, n := 907214 is above 32767, so n is a longint. The assignment r := r * 10 + n mod
  // 10 makes r a longint as well, although r starts with 0, and k := 7 stays an integer.
  struct Row {
    const char *source, *declarations;
  } rows[] = {
      {"p := pos('brown', s);", "p: integer;"},
      {"w := copy(s, 2, 5);", "w: String;"},
      {"n := length('to');", "n: integer;"},
      {"r := round(a / b);", "r: integer;"},
      {"x := abs(-2.5); m := max(3, 9);", "x: double;\nm: integer;"},
      {"h := $FF; o := %1010;", "h: integer;\no: integer;"},
      {"c := #65; t := 'a'#9'b';", "c: char;\nt: String;"},
      {"best := -maxint;", "best: integer;"},
      {"s := 'a'; s := s + 'b';", "s: String;"},
      {"ch := 'a'; ch := Succ(ch);", "ch: char;"},
      {"t := 'ab'; u := UpCase(t); c := UpCase('q'); d := upcase(t[1]);", "u: String;\nc: char;\nd: char;"},
      {"readln(line); op := line[1]; op := '?';", "op: char;"},
      {"names[1] := 'Maria'; t := names[2]; c := names[1][1];",
       "names: array[1..100] of String;\nt: String;\nc: char;"},
      {"n := 907214; r := 0; r := r * 10 + n mod 10; k := 7;", "n: longint;\nr: longint;\nk: integer;"},
      // a line read into a name only written out again is a text; a number written with a
      // width or used in a sum stays a number
      {"readln(name); writeln('Hi ', name, '!');", "name: String;"},
      {"readln(x); writeln(x:5);", "x: double;"},
      {"readln(y); writeln(y + 1);", "y: double;"},
  };
  for (const Row &r : rows) {
    const QStringList p = Program("Algorithmus P", QString::fromUtf8(r.source));
    // Contains compares whole lines including the indent, so "n: integer;" isn't satisfied by "n:
    // longint;". Other variables of the row may be declared besides those listed, as s is not
    // mentioned in the row with copy.
    for (const QString &d : QString::fromUtf8(r.declarations).split('\n'))
      EXPECT_TRUE(p.contains("    " + d)) << r.source << "\n" << Std(p);
  }
}

TEST(PascalFromStructogram, ProcedureHeadTakesTheDeclaredTypes) {
  TSettingsScope scope;
  StoredStructogramSettings().GeneratePascalAsProgram = 0;
  // The value 1 makes a an integer in the heading. No statement says anything about b, so it takes
  // the default type, here double. Only c is left for the var section, because names in the
  // heading are not declared a second time.
  EXPECT_EQ(Std(Program("Algorithmus Summe(a, b)", "a := 1; a := 2; c := 'x'")),
            Std({"procedure Summe(a: integer;b: double); ", "  var", "    c: char;", "begin", "  a:= 1;", "  a:= 2;",
                 "  c:= 'x';", "end; // end of Summe", ""}));
  // Neighbouring parameters of the same type share one type name, so two integers and a double
  // give two groups and not three.
  EXPECT_EQ(TGeneratePascal::getAlgorithmParameter({"a: integer", "b: integer", "c: double"}),
            "(a, b: integer;c: double)");
  // Without parameters there are no parentheses either, which is what a heading such as "procedure
  // P; " needs.
  EXPECT_EQ(TGeneratePascal::getAlgorithmParameter({}), "");
  // This switch drops the "// end of" comment after the closing end. The two checks that follow
  // rely on it or on the first line alone.
  EditorSettings().CommentClosingBrackets = false;
  EXPECT_EQ(Program("Algorithmus ", "x := 1", nullptr).mid(0, 1), QStringList{"procedure Fallback; "});
  // An empty source gives no statement line, so the closing end follows directly on the heading
  // and "begin". This differs from a statement element with empty text, which is written as a lone
  // semicolon.
  EXPECT_EQ(Program("Algorithmus Q", "").at(2), "end;");
}

TEST(PascalFromStructogram, ControlStructures) {
  TSettingsScope scope;
  StoredStructogramSettings().GeneratePascalAsProgram = 0;
  EditorSettings().CommentClosingBrackets = false;
  // Most branches here are single statements without begin and end. The generator puts a block
  // around each of them, so that a statement added to a branch later stays inside it.
  const QStringList p = Program("Algorithmus C", "if a > b then x := 1 else begin y := 2; z := 3 end;"
                                                 "if c then d := 1;"
                                                 "while i < 10 do i := i + 1;"
                                                 "repeat j := j - 1 until j < 0;"
                                                 "for k := 1 to 10 do s := s + k;"
                                                 "for k := 10 downto 1 do s := s - k;"
                                                 "case k of 1: a := 1; 2, 3: a := 2; else a := 0; end;"
                                                 "with r do f := 0;"
                                                 "exit;");
  // Looks for an entry that is exactly "begin", so lines such as "  if a > b then begin" don't
  // match. The cut leaves out the heading and the declarations, whose types are not the subject
  // here.
  const QStringList body = p.mid(p.indexOf("begin") + 1);
  // The blank after "do begin" and "repeat" belongs to the expected text, since the comparison is
  // exact.
  EXPECT_EQ(Std(body), Std({
                           "  if a > b then begin",
                           "    x:= 1;",
                           "  end else begin",
                           "    y:= 2;",
                           "    z:= 3;",
                           "  end;",
                           "  if c then begin", // an else of one empty statement takes the template without else
                           "    d:= 1;",
                           "  end;",
                           "  while i < 10 do begin ",
                           "    i:= i + 1;",
                           "  end;",
                           "  repeat ",
                           "    j:= j - 1;",
                           "  until j < 0;",
                           "  for k:= 1 to 10 do begin ",
                           "    s:= s + k;",
                           "  end;",
                           "  for k:= 10 downto 1 do begin ",
                           "    s:= s - k;",
                           "  end;",
                           "  case k of",
                           "    1: begin",
                           "      a:= 1;",
                           "    end;",
                           "    2, 3: begin",
                           "      a:= 2;",
                           "    end;",
                           "    else begin",
                           "      a:= 0;",
                           "    end;",
                           "  end;",
                           "  with r do begin",
                           "    f:= 0;",
                           "  end;",
                           "  exit;", // an exit is a statement of its own
                           "end;",
                           "",
                       }));
  // the loop variable is declared once, as an integer
  EXPECT_EQ(p.count("    k: integer;"), 1);
}

TEST(PascalFromStructogram, ForHeadsByTheConfiguredWord) {
  TSettingsScope scope;
  // The word is a pattern whose bracketed parts stand for the loop variable, the start, the
  // direction and the end. A text that doesn't fit the pattern but is a Pascal head is still
  // understood, and one with "in" is kept without a second "do". If neither the word nor the text
  // yields a head, as with "immer" and "anything", the result is "for i:= 1 to n".
  struct Row {
    const char *word, *text, *head;
  } rows[] = {
      {"wiederhole für [i]=[1] bis [n]", "wiederhole für k=1 bis 10", "for k:= 1 to 10 do begin "},
      {"wiederhole für [i]=[1] bis [n]", "wiederhole für k=n downto 1", "for k:= n downto 1 do begin "},
      {"for [i] := [1] [s] [n]", "for k := 9 downto 0", "for k:= 9 downto 0 do begin "},
      {"wiederhole für [i]=[1] bis [n]", "for k := 1 to 3", "for k:= 1 to 3 do begin "},
      {"wiederhole für [i]=[1] bis [n]", "for x in list do ", "for x in list do begin "},
      {"immer", "anything", "for i:= 1 to n do begin "},
  };
  for (const Row &r : rows) {
    StoredStructogramSettings().for_ = QString::fromUtf8(r.word);
    TStrAlgorithm a(0, TestFont());
    a.text = "Algorithmus F";
    auto *f = new TStrFor(&a);
    // Setting the text by hand gives the loop a head that need not fit the configured word, which
    // a parsed loop would follow.
    f->text = QString::fromUtf8(r.text);
    a.insert(&a, f);
    TGeneratePascal g;
    const QStringList p = g.PascalProgram(a, QString());
    // The procedure or program option isn't set in this test. Both forms indent a top level line
    // by two blanks, so looking for the one line works either way.
    EXPECT_TRUE(p.contains("  " + QString::fromUtf8(r.head))) << r.text << "\n" << Std(p);
  }
  // the generator writes what the Pascal side reads back
  StoredStructogramSettings().for_ = "for [i] := [1] [s] [n]";
  TStrAlgorithm a(0, TestFont());
  TGenerateStructogram gen;
  gen.GenerateStructogram("for i := 5 downto 2 do x := i;", &a);
  // The direction fills the [s] part of the pattern, next to 5 and 2 as start and end. The "do"
  // isn't stored in the element, because it is added when Pascal is written.
  EXPECT_EQ(a.next->text, "for i := 5 downto 2");
}

TEST(PascalFromStructogram, TemplatesWithoutTheirLinesFallBack) {
  TSettingsScope scope;
  StoredStructogramSettings().GeneratePascalAsProgram = 0;
  // Index 2 is the template of the while loop, 1 that of the if and 4 that of the repeat, as the
  // results below show. The bar marks where the condition goes. A template that lacks a needed
  // line is replaced by the built-in form for that structure alone, so the repeat still uses its
  // own "until (|);".
  StructogramSettings().ControlStructureTemplates[2] = {"solange | tue"};          // no body line
  StructogramSettings().ControlStructureTemplates[1] = {"if | then", "", "fi;"};   // no "end" line
  StructogramSettings().ControlStructureTemplates[4] = {"loop", "", "until (|);"}; // fits
  TGeneratePascal g;
  // The generator is passed in so that its messages can be read afterwards.
  const QStringList p = Program("Algorithmus T", "while a do b := 1; if c then d := 1; repeat e := 1 until f;", &g);
  EXPECT_TRUE(p.contains("  while a do begin ")) << Std(p);
  EXPECT_TRUE(p.contains("  if c then begin")) << Std(p);
  EXPECT_TRUE(p.contains("  until (f);")) << Std(p);
  // ASSERT stops the test here if the count is wrong, because the next lines index into the list.
  // The while comes first, as it does in the source, although its template has the higher index.
  // The repeat leaves no message.
  ASSERT_EQ(g.Messages.size(), 2);
  EXPECT_TRUE(g.Messages[0].contains("#while"));
  EXPECT_TRUE(g.Messages[1].contains("#if"));
}

TEST(PascalFromStructogram, ProgramSkeleton) {
  TSettingsScope scope;
  StoredStructogramSettings().GeneratePascalAsProgram = 1;
  // The program form ends with "end." and has a console directive below its name. It also has one
  // more empty line at the end than the procedure form.
  EXPECT_EQ(Std(Program("Algorithmus Zaehle", "n := 3; writeln(n)")),
            Std({"program Zaehle;", "{$APPTYPE CONSOLE}", "", "  var", "    n: integer;", "begin", "  n:= 3;",
                 "  writeln(n);", " ", "end. // end of program Zaehle", "", ""}));
  // The template is a function that gets the program name and returns text with Windows line
  // breaks. Its first two lines replace the built-in head.
  StructogramSettings().ProgramTemplate = [](const QString &name) {
    return "program " + name + ";\r\n{$mode objfpc}{$H+}\r\nuses SysUtils;\r\nbegin\r\nend.\r\n";
  };
  const QStringList p = Program("Algorithmus T", "x := 1");
  // The third line is blank, although the template has its uses clause there.
  EXPECT_EQ(p.mid(0, 3), QStringList({"program T;", "{$mode objfpc}{$H+}", ""}));
}

// Settings of older versions offered C's names; they are written as Pascal's types.
TEST(PascalFromStructogram, TheDefaultTypeIsAlwaysAPascalType) {
  TSettingsScope scope;
  StoredStructogramSettings().GeneratePascalAsProgram = 0;
  // The name is matched regardless of case, so "INT" becomes integer as well. A name that is a
  // Pascal type already is written unchanged.
  const std::pair<const char *, const char *> rows[] = {{"int", "integer"}, {"float", "real"},
                                                        {"INT", "integer"}, {"integer", "integer"},
                                                        {"real", "real"},   {"String", "String"}};
  for (const auto &[stored, type] : rows) {
    StoredStructogramSettings().StructoDatatype = stored;
    // The default type is needed in two places: for the parameter n, about which nothing is known,
    // and for x, whose value y has no known type. Both have to show the translated name.
    const QStringList p = Program("Algorithmus P(n)", "x := y");
    EXPECT_TRUE(p.contains(QStringLiteral("    x: %1;").arg(type))) << stored << "\n" << Std(p);
    EXPECT_EQ(p.first(), QStringLiteral("procedure P(n: %1); ").arg(type)) << stored;
  }
}

// A routine's heading keeps its parameters' kinds and types and its result type through the
// structogram; sub-program calls and exits are statements of their own.
TEST(PascalFromStructogram, RoutinesKeepTheirHeadingsAndEveryElementIsAStatement) {
  TSettingsScope scope;
  StoredStructogramSettings().GeneratePascalAsProgram = 0;
  EditorSettings().CommentClosingBrackets = false;
  // The class name before the dot is dropped, while var, const, out, a shared type and the
  // spelling of the types are kept. The bodies assign to parameters or to Result, which would add
  // a var section if the generator took them for locals.
  struct Row {
    const char *source, *head;
  } rows[] = {
      {"procedure TForm1.Classify(n: Integer; var s: string); begin s := 'x'; n := 2 end;",
       "procedure Classify(n: Integer;var s: string); "},
      {"function Twice(a, b: integer): integer; begin Result := a + b end;",
       "function Twice(a, b: integer): integer; "},
      {"function Zero: Real; begin Result := 0 end;", "function Zero: Real; "},
      {"procedure Fill(const a: array of Integer; out c: Char); begin c := 'x' end;",
       "procedure Fill(const a: array of Integer;out c: Char); "},
  };
  for (const Row &r : rows) {
    // The title has no name of its own, so it has to come from the routine's heading.
    const QStringList p = Program("Algorithmus ", r.source);
    EXPECT_EQ(p.first().toStdString(), r.head) << r.source;
    // What the head declares is not declared again.
    EXPECT_FALSE(p.contains("  var")) << Std(p);
  }
  // A call and the exits; an exit without text leaves its loop, or else the routine.
  TStrAlgorithm a(0, TestFont());
  a.text = "Algorithmus P";
  // From here the elements are linked by hand in the order call, loop, exit without text, exit
  // with text.
  auto *call = new TStrSubprogram(&a);
  call->text = "Sort(a, n)";
  a.insert(&a, call);
  auto *loop = new TStrWhile(&a);
  // The configured word for the loop is taken off and the rest is the condition, which gives
  // "while true do".
  loop->text = "wiederhole solange true";
  a.insert(call, loop);
  auto *leave = new TStrExit(&a);
  // A new loop already has one element in its body. Its text is filled in, and the exit is
  // inserted after it.
  loop->do_elem->First()->text = "x := 1";
  a.insert(loop->do_elem->First(), leave);
  // The same kind of element with no text gives two results by its place: "break;" inside the loop
  // above, "exit;" here at the top level.
  a.insert(loop, new TStrExit(&a));
  auto *halt = new TStrExit(&a);
  halt->text = "exit(3)";
  a.insert(a.Last(), halt);
  TGeneratePascal g;
  const QStringList p = TGeneratePascal::FileText(g.PascalProgram(a, QString())).split("\r\n");
  // Eight entries cover the seven lines of the body and the closing end, and leave out the empty
  // last entry.
  const QStringList body = p.mid(p.indexOf("begin") + 1, 8);
  EXPECT_EQ(Std(body), Std({"  Sort(a, n);", "  while true do begin ", "    x:= 1;", "    break;", "  end;", "  exit;",
                            "  exit(3);", "end;"}));
}

// A function's own name and Result are what it gives back, no local of it: its structogram as a
// method declares neither, and as a program its value goes to Result, no variable of the
// program's name. Free Pascal compiles both, and the method gives what the original gives.
TEST(PascalFromStructogram, AFunctionsOwnNameIsNeverDeclared) {
  TSettingsScope scope;
  StoredStructogramSettings().StructoDatatype = "integer";
  EditorSettings().CommentClosingBrackets = false;
  struct Row {
    const char *function;
    const char *name;
  } rows[] = {
      {"function Collatz(n: integer): integer;\nvar steps: integer;\nbegin\n  steps := 0;\n"
       "  while n > 1 do begin\n    if n mod 2 = 0 then n := n div 2 else n := 3 * n + 1;\n    steps := steps + 1\n  "
       "end;\n"
       "  Collatz := steps\nend;\n",
       "Collatz"},
      {"function Twice(n: integer): integer;\nbegin\n  Result := n;\n  Result := Result * 2\nend;\n", "Twice"},
      {"function Sum(n: integer): integer;\nvar i: integer;\nbegin\n  sum := 0;\n  for i := 1 to n do SUM := sum + "
       "i\nend;\n",
       "Sum"},
      {"function Half(x: double): double;\nbegin\n  if x > 0 then Half := x / 2 else Result := 0\nend;\n", "Half"},
  };
  const QString fpc = QStandardPaths::findExecutable("fpc");
  TTestDir dir;
  for (const Row &r : rows) {
    SCOPED_TRACE(r.function);
    const QString name = QString::fromLatin1(r.name);
    // Both forms are generated from the same function, since they differ in where the value goes.
    for (int asProgram : {0, 1}) {
      StoredStructogramSettings().GeneratePascalAsProgram = asProgram;
      const QStringList p = Program("Algorithmus ", QString::fromLatin1(r.function));
      const QString text = p.join('\n');
      // As a method neither is declared; as a program Result is a variable of it, its name not.
      const QStringList undeclared = asProgram ? QStringList{name} : QStringList{name, QStringLiteral("Result")};
      for (const QString &local : undeclared) {
        // The pattern wants the name at the start of a line, then a colon and a letter or digit.
        // An assignment has = after the colon and so doesn't match, and the heading starts with
        // "function". Case is ignored because Pascal ignores it, and the Sum row writes its own
        // name as sum and SUM.
        const QRegularExpression declared(QStringLiteral("^\\s*") + local + QStringLiteral("\\s*:\\s*\\w"),
                                          QRegularExpression::CaseInsensitiveOption |
                                              QRegularExpression::MultilineOption);
        EXPECT_FALSE(text.contains(declared)) << qPrintable(local) << " declared in\n" << qPrintable(text);
      }
      // The checks on the text have run by now, so the test is still of use on a machine without
      // the compiler.
      if (fpc.isEmpty())
        continue;
      if (asProgram) {
        // The output isn't compared, because the parameter has become a variable of the program
        // and no caller sets it. What counts is that the program compiles.
        CompileAndRun(fpc, dir, QStringLiteral("prog_") + name, text, {});
        continue;
      }
      // The same calls are appended to the original and to the generated function. For Collatz
      // they print 16 and 0: 7 takes sixteen steps to reach 1, and 1 takes none.
      const QString main = QStringLiteral("begin\n  writeln(%1(7));\n  writeln(%1(1))\nend.\n").arg(name);
      // In this mode Free Pascal knows Result inside a function, which some of the rows use.
      const QString original = CompileAndRun(fpc, dir, QStringLiteral("orig_") + name,
                                             QStringLiteral("program o;\n{$mode objfpc}\n") + r.function + main, {});
      EXPECT_EQ(CompileAndRun(fpc, dir, QStringLiteral("back_") + name,
                              QStringLiteral("program b;\n{$mode objfpc}\n") + text + u'\n' + main, {}),
                original)
          << qPrintable(text);
    }
  }
}

// Pascal becomes a structogram and the structogram Pascal again, and both programs print the
// same when Free Pascal compiles and runs them.
TEST(PascalFromStructogram, GeneratedProgramCompilesAndRunsAlike) {
  const QString fpc = QStandardPaths::findExecutable("fpc");
  if (fpc.isEmpty())
    GTEST_SKIP() << "fpc is not installed";
  TSettingsScope scope;
  StoredStructogramSettings().GeneratePascalAsProgram = 1;
  // The variable k is only read and used in a sum, so nothing tells its type but that it is a
  // number. The default makes it an integer, and k + 1 is then printed as 42, as in the original,
  // and not in the format of a real.
  StoredStructogramSettings().StructoDatatype = "integer";
  // The body is shared, but the var section is given only to the original. The generator has to
  // work out the types of all variables by itself, and a wrong one shows as a compile error or as
  // different output.
  const QString body = "begin\n"
                       "  s := 0;\n"
                       "  for i := 1 to 10 do s := s + i;\n"
                       "  writeln(s);\n"
                       "  n := 27;\n"
                       "  steps := 0;\n"
                       "  while n > 1 do begin\n"
                       "    if n mod 2 = 0 then n := n div 2 else n := 3 * n + 1;\n"
                       "    steps := steps + 1\n"
                       "  end;\n"
                       "  writeln(steps);\n"
                       "  for i := 5 downto 1 do writeln(i * i);\n"
                       "  case s of\n"
                       "    55: writeln('fifty-five');\n"
                       "    1, 2: writeln('small')\n"
                       "  else writeln('other')\n"
                       "  end;\n"
                       "  repeat s := s - 20 until s < 0;\n"
                       "  writeln(s);\n"
                       "  x := 1.5;\n"
                       "  if (x <= 2.0) and (s <> 0) then writeln('x = ', x:4:2) else writeln('no');\n"
                       "  readln(k);\n"
                       "  t := 'Hallo, Welt';\n"
                       "  writeln(t);\n"
                       "  writeln(k + 1)\n"
                       "end.\n";
  const QString original = "program Orig;\nvar s, i, n, steps, k: integer; x: double; t: string;\n" + body;
  TStrAlgorithm a(0, TestFont());
  a.text = "Algorithmus Round";
  TGenerateStructogram g;
  g.GenerateStructogram(body, &a);
  TGeneratePascal p;
  const QString generated = TGeneratePascal::FileText(p.PascalProgram(a, QString()));

  TTestDir dir;
  auto run = [&](const QString &name, const QString &source) { return CompileAndRun(fpc, dir, name, source, "41\n"); };
  const QString expected = run("orig", original);
  // Fixed values keep two empty outputs from passing as equal. The sum of 1 to 10 is 55, the
  // number 27 takes 111 steps to reach 1, and the downward loop starts with 5 * 5.
  EXPECT_TRUE(expected.startsWith("55\n111\n25\n")) << qPrintable(expected);
  EXPECT_EQ(run("round", generated).toStdString(), expected.toStdString()) << qPrintable(generated);
}

// A routine becomes a structogram and Pascal again, as a procedure and as a program, and Free
// Pascal compiles both: the procedure behaves as the original, the program declares the
// parameters it uses.
TEST(PascalFromStructogram, GeneratedRoutinesCompileAndRunAlike) {
  const QString fpc = QStandardPaths::findExecutable("fpc");
  if (fpc.isEmpty())
    GTEST_SKIP() << "fpc is not installed";
  TSettingsScope scope;
  StoredStructogramSettings().StructoDatatype = "integer";
  // The exit stands in a loop but has to leave the whole procedure. If it came back as a break,
  // the lines after the loop would be printed for 27 too.
  const QString routine = "procedure Classify(n: Integer; var count: Integer);\n"
                          "var k: integer;\n"
                          "begin\n"
                          "  count := 0;\n"
                          "  k := n;\n"
                          "  while k > 1 do begin\n"
                          "    if k mod 2 = 0 then k := k div 2 else k := 3 * k + 1;\n"
                          "    count := count + 1;\n"
                          "    if count > 100 then begin writeln('long'); exit end\n"
                          "  end;\n"
                          "  writeln(n, ' ', count);\n"
                          "end;\n";
  // Each call sets the option and builds a new algorithm, so the procedure and the program come
  // from the same source without sharing elements.
  const auto generate = [&](int asProgram) {
    StoredStructogramSettings().GeneratePascalAsProgram = asProgram;
    TStrAlgorithm a(0, TestFont());
    a.text = "Algorithmus ";
    TGenerateStructogram g;
    g.GenerateStructogram(routine, &a);
    auto *call = new TStrSubprogram(&a);
    call->text = "writeln('done')";
    // The call is added behind the last element, so it runs at the end of the routine, and not at
    // all when the exit is taken.
    a.insert(a.Last(), call);
    TGeneratePascal p;
    return TGeneratePascal::FileText(p.PascalProgram(a, QString()));
  };
  const QString main =
      "var c: Integer;\nbegin\n  Classify(27, c);\n  writeln(c);\n  Classify(1, c);\n  Classify(0, c)\nend.\n";
  // The original with the sub-program call the structogram adds.
  QString original = routine;
  // The replaced text has to match the end of the routine exactly. If the routine is changed and
  // this is not, the original lacks the added call and the next expectation fails.
  original.replace("  writeln(n, ' ', count);\nend;", "  writeln(n, ' ', count);\n  writeln('done')\nend;");

  TTestDir dir;
  auto run = [&](const QString &name, const QString &source) { return CompileAndRun(fpc, dir, name, source, {}); };
  const QString expected = run("orig", "program Orig;\n" + original + main);
  // For 27 the count passes 100 at 101, so "long" is printed and the exit skips the rest. The 101
  // on the next line comes from the caller, which shows that count is passed back. For 1 and 0 the
  // loop doesn't run, and each prints its count of 0 and "done".
  EXPECT_EQ(expected.toStdString(), "long\n101\n1 0\ndone\n0 0\ndone\n");
  EXPECT_EQ(run("proc", "program Proc;\n" + generate(0) + main).toStdString(), expected.toStdString());
  // As a program the parameters are its variables; Pascal starts them at 0.
  const QString program = generate(1);
  // With n at 0 the loop is skipped, so the program prints what the procedure prints for 0.
  EXPECT_EQ(run("prog", program).toStdString(), "0 0\ndone\n") << qPrintable(program);
}

// The generator reads the installed settings at each run, no copy: the editor's indent and the
// structogram's options as they stand now.
TEST(PascalFromStructogram, FollowsTheInstalledSettingsAtEachRun) {
  TSettingsScope scope;
  StoredStructogramSettings().GeneratePascalAsProgram = 0;
  EditorSettings().CommentClosingBrackets = false;
  EXPECT_TRUE(Program("Algorithmus P", "x := 1").contains("  x:= 1;"));
  // Just the indent changes between the two runs, and the second one has to show it.
  EditorSettings().Indent = 4;
  EXPECT_TRUE(Program("Algorithmus P", "x := 1").contains("    x:= 1;"));
  TScopedMemorySettings other; // another configuration installed
  // The other configuration holds its own values, so the options set above are set again here. An
  // indent of 3 matches neither of the earlier runs and so can only come from it.
  other.Values.GeneratePascalAsProgram = 0;
  other.Values.CommentClosingBrackets = false;
  other.Values.Indent = 3;
  EXPECT_TRUE(Program("Algorithmus P", "x := 1").contains("   x:= 1;"));
}

// The words are the installed settings' own; an empty one (never read, or stored empty) is the
// built-in German word.
TEST(PascalFromStructogram, TheWordsAreTheInstalledSettingsOwn) {
  TSettingsScope scope;
  EXPECT_EQ(TStructogramSettings::Algorithm(), "Algorithmus");
  EXPECT_EQ(TStructogramSettings::For(), "wiederhole für [i]=[1] bis [n]");
  EXPECT_EQ(TStructogramSettings::Other(), "sonst");
  StoredStructogramSettings().While = "while";
  StoredStructogramSettings().for_ = "for [i] := [1] to [n]";
  EXPECT_EQ(TStructogramSettings::While(), "while");
  EXPECT_EQ(TStructogramSettings::For(), "for [i] := [1] to [n]");
  // This word wasn't changed, so it is still the German one beside the two new ones.
  EXPECT_EQ(TStructogramSettings::Repeat(), "wiederhole bis");
  TStrAlgorithm a(0, TestFont());
  a.text = "Algorithmus W";
  TGenerateStructogram g;
  g.GenerateStructogram("while i < 3 do i := i + 1", &a);
  QStringList texts;
  // The elements of one level form a chain that starts at the algorithm's next and ends with null.
  for (const TStrElement *e = a.next; e; e = e->next)
    texts << e->text;
  // The loop's text is built from the configured word and the condition, without the "do".
  EXPECT_TRUE(texts.contains("while i < 3")) << texts.join(" | ").toStdString();
}

// A program nested as deep as a structogram holds goes through nsddump -w and -p and comes back
// as a program that counts every level; one level deeper is refused with the depth named, and so
// is a structogram file nested deeper. Never a program that differs.
TEST(PascalFromStructogram, DeepNestingRoundTripsThroughTheToolsOrIsRefused) {
  const QString tool = QStringLiteral(VEL_BINARY_DIR "/bin/nsddump");
  const QString fpc = QStandardPaths::findExecutable("fpc");
  TTestDir dir;
  // Each level raises i by one and the next tests against one more, so every condition holds. With
  // two levels, i < 1 sets i to 1, i < 2 sets it to 2, and 2 is printed. A level lost on the way
  // would give a smaller number.
  const auto nested = [](int n) {
    QString s = "program Deep;\nvar i: integer;\nbegin\n  i := 0;\n";
    for (int k = 0; k < n; ++k)
      s += QStringLiteral("if i < %1 then begin\ni := i + 1;\n").arg(k + 1);
    s += "writeln(i);\n";
    for (int k = 0; k < n; ++k)
      s += "end;\n";
    return s + "end.\n";
  };
  // The tool's exit code is returned and left to the caller to check, since some of the runs are
  // meant to be refused. Output and errors are kept apart, because the generated program comes on
  // the standard output.
  const auto run = [&](const QStringList &args, QByteArray *out = nullptr, QByteArray *err = nullptr) {
    QProcess p;
    p.start(tool, args);
    EXPECT_TRUE(p.waitForFinished(60000));
    if (out)
      *out = p.readAllStandardOutput();
    if (err)
      *err = p.readAllStandardError();
    return p.exitCode();
  };
  const QString limit = QString::number(kMaxNesting);
  // One depth is a fixed number and the other is the limit itself, which still has to be accepted.
  for (int n : {150, kMaxNesting}) {
    const QString pas = dir.filePath(QStringLiteral("deep%1.pas").arg(n)),
                  jsg = dir.filePath(QStringLiteral("deep%1.jsg").arg(n));
    QFile f(pas);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(nested(n).toUtf8());
    f.close();
    ASSERT_EQ(run({"-w", pas, jsg}), 0) << n;
    QByteArray program, err;
    ASSERT_EQ(run({"-p", jsg}, &program, &err), 0) << n << err.constData();
    const QString text = QString::fromUtf8(program);
    // Comments are removed first, because those behind a closing end contain the word "end" and
    // would upset the count below.
    const QString code = QString(text).remove(QRegularExpression(QStringLiteral("//[^\r\n]*")));
    EXPECT_EQ(text.count(QStringLiteral("if i < ")), n) << n;
    EXPECT_FALSE(text.contains(QStringLiteral("begin:"))) << n;
    // The source has no case or repeat, so each end belongs to one begin, the program's own pair
    // included. The word boundaries let "end;" and "end." count alike.
    EXPECT_EQ(code.count(QRegularExpression(QStringLiteral("\\bbegin\\b"))),
              code.count(QRegularExpression(QStringLiteral("\\bend\\b"))))
        << n;
    if (!fpc.isEmpty()) {
      EXPECT_EQ(CompileAndRun(fpc, dir, QStringLiteral("back%1").arg(n), text, {}).trimmed(), QString::number(n)) << n;
    }
  }
  // one level more: refused, nothing written
  const QString pas = dir.filePath("over.pas"), jsg = dir.filePath("over.jsg");
  QFile f(pas);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(nested(kMaxNesting + 1).toUtf8());
  f.close();
  QByteArray err;
  // The refusal has its own exit code, and the message has to name the limit so that the user
  // knows how deep a program may be.
  EXPECT_EQ(run({"-w", pas, jsg}, nullptr, &err), 2);
  EXPECT_TRUE(QString::fromLocal8Bit(err).contains(limit)) << err.constData();
  EXPECT_FALSE(QFileInfo::exists(jsg));
  // a file nested deeper than that
  QStringList lines = {"JSG: true", "- Kind: Algorithm", "  RectPos|0 0 0 0 0 0", "  Algorithmus |0 0 0 0 0 0"};
  QString indent = "    ";
  // Counting from 0 up to and including the limit gives one level too many. The lines of each loop
  // sit two blanks deeper than those of the loop around it.
  for (int i = 0; i <= kMaxNesting; ++i) {
    lines << indent + "while: " << indent + "  w|0 0 0 0 0 0" << indent + "  while head|0 0 0 0 0 0";
    indent += "  ";
  }
  lines << indent + "x = 1|0 0 0 0 0 0";
  QFile deep(dir.filePath("deep.jsg"));
  ASSERT_TRUE(deep.open(QIODevice::WriteOnly));
  deep.write(lines.join("\r\n").toUtf8());
  deep.close();
  QByteArray out;
  EXPECT_EQ(run({"-p", deep.fileName()}, &out, &err), 2);
  // Nothing may reach the standard output before the refusal, or a caller that saves it would be
  // left with part of a program.
  EXPECT_TRUE(out.isEmpty());
  EXPECT_TRUE(QString::fromLocal8Bit(err).contains(limit)) << err.constData();
}
