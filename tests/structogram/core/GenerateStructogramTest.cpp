/*
 * Feeds Pascal source to TGenerateStructogram and checks the tree of elements it hangs below a
 * TStrAlgorithm. The first test flattens that tree with asString and compares it with a table of
 * expected strings, which covers plain statements, compound ones, cut-off texts and routine
 * headings. The second test generates deeply nested source, walks the tree to measure its depth,
 * and checks that a text beyond kMaxNesting throws EStructogramTooDeep without altering the
 * target. The expected strings contain German words, so they hold only while the structogram
 * settings supply those words.
 */
#include "structogram/core/TGenerateStructogram.h"
#include "structogram/core/TStrElement.h"
#include "structogram/core/TStrStream.h"
#include "structogram/core/TStructogramSettings.h"
#include <gtest/gtest.h>

namespace {
// Runs one source text through a fresh root and a fresh generator, so no table row can influence
// another. The result is a string, which outlives the local tree.
QString Structogram(const QString &source) {
  TStrAlgorithm a(0, QFont(QStringLiteral("DejaVu Sans"), 12));
  // The trailing space separates the title word from whatever heading the generator appends:
  // "procedure Calc" gives "Algorithmus Calc(", while a text without a heading keeps "Algorithmus
  // (".
  a.text = StructogramSettings().Algorithm() + QLatin1Char(' ');
  TGenerateStructogram g;
  g.GenerateStructogram(source, &a);
  return a.asString();
}
} // namespace

TEST(GenerateStructogram, StatementsAsString) {
  struct Row {
    const char *source;
    // The form is the title, an opening bracket and the elements separated by commas; the bracket
    // after the title is not closed, so a final ")" belongs to the last compound element. An empty
    // list leaves nothing between its separators: "if a then x := 1;" ends in "If(a,x = 1,)"
    // because the else branch has no text.
    const char *expected;
  } rows[] = {
      {"while i < 10 do i := i + 1;", "Algorithmus (While(wiederhole solange i < 10,i = i + 1)"},
      {"x := x + 1;", "Algorithmus (x = x + 1"},
      {"x += 1;", "Algorithmus (x += 1"},
      {"writeln('Hallo', n);", "Algorithmus (Ausgabe: 'Hallo', n"},
      {"readln(x);", "Algorithmus (Eingabe: x"},
      {"writeln;", "Algorithmus (Ausgabe: "},
      {"inc(i); Paint; inherited Create;", "Algorithmus (inc(i),Paint,Create"},
      {"p.Show;", "Algorithmus (p .Show"},
      {"exit; break;", "Algorithmus (Break,break"},
      // a simple statement ends before else and until
      {"if a > b then x := 1 else y := 2;", "Algorithmus (If(a > b,x = 1,y = 2)"},
      {"repeat i := i + 1 until i > 10;", "Algorithmus (DoWhile(i = i + 1,wiederhole bis i > 10)"},
      {"if a > b then begin x := 1; end else y := 2;", "Algorithmus (If(a > b,x = 1,y = 2)"},
      {"if a then x := 1;", "Algorithmus (If(a,x = 1,)"},
      {"for i := 1 to n do s := s + i;", "Algorithmus (For(s = s + i)"},
      {"case k of 1: a := 1; 2, 3: a := 2; else a := 0; end;",
       "Algorithmus (Switch(case(Case,a = 1),case(Case,a = 2),case(Case,a = 0))"},
      {"case k of 1: a := 1; end;", "Algorithmus (Switch(case(Case,a = 1),case(Case,))"},
      {"case k of 1: a := 1;", "Algorithmus (Switch(case(Case,a = 1),case(Case,))"},
      // an else after a semicolon belongs to the case, not to the if inside it
      {"case k of 1: if a then x := 1; else y := 2; end;",
       "Algorithmus (Switch(case(Case,If(a,x = 1,)),case(Case,y = 2))"},
      {"case k of 1: x := 1; else y := 2; z := 3 end;", "Algorithmus (Switch(case(Case,x = 1),case(Case,y = 2,z = 3))"},
      {"with p do x := 1;", "Algorithmus (With x = 1"},
      {"begin end", "Algorithmus ("},
      // a statement the structogram cannot show stays one statement of its whole text
      {"begin try x := 1; finally y := 2; end; z := 3; end", "Algorithmus (try x := 1; finally y := 2; end,z = 3"},
      {"try a; except on E: Exception do b; end;", "Algorithmus (try a; except on E: Exception do b; end"},
      {"try try a except b end finally begin c end end; d",
       "Algorithmus (try try a except b end finally begin c end end,d"},
      {"if t then asm nop end else x := 1", "Algorithmus (If(t,asm nop end,x = 1)"},
      // stray words that no statement opened produce nothing
      {"x := 1; end; y := 2; until", "Algorithmus (x = 1,y = 2"},
      // an empty statement before a semicolon stays where it stands
      {"while not eof do ; x := 1;", "Algorithmus (While(wiederhole solange not eof,),x = 1"},
      {"case k of 1: ; 2: x := 1; end;", "Algorithmus (Switch(case(Case,),case(Case,x = 1),case(Case,))"},
      {"if a then ; y := 1;", "Algorithmus (If(a,,),y = 1"},
      // texts cut off or out of order end, and leave nothing out that stands after them
      {"x := 1; else y := 2; finally z := 3", "Algorithmus (x = 1,y = 2,z = 3"},
      {"repeat case k of 1: x := 1; else y := 2 until z;",
       "Algorithmus (DoWhile(Switch(case(Case,x = 1),case(Case,y = 2)),wiederhole bis z)"},
      {"case k of 1: x := 1; until", "Algorithmus (Switch(case(Case,x = 1),case(Case,))"},
      {"class procedure T.P; begin x := 1 end;", "Algorithmus P(x = 1"},
      {"procedure P; class procedure Q; begin end; begin x := 1 end;", "Algorithmus P(x = 1"},
      {"procedure T.External(a: integer); begin x := 1 end;", "Algorithmus External(a: integer)(x = 1"},
      {"procedure TForm1.Calc(a, b: Integer; var c: Real); begin x := a end;",
       "Algorithmus Calc(a, b: Integer; var c: Real)(x = a"},
      {"procedure Calc; var i: integer; procedure Inner; procedure Deeper; begin end; begin y := 1; end; begin x := 1 "
       "end;",
       "Algorithmus Calc(x = 1"},
      {"function F(a: integer): integer; begin Result := a end; procedure G; begin y := 2 end;",
       "Algorithmus F(a: integer): integer(Result = a"},
      // the headings of a type's methods and routine types begin no routine of the program
      {"program P; type T = class(TObject) n: integer; procedure M; end; procedure T.M; begin y := 1 end; "
       "begin x := 1 end.",
       "Algorithmus P(x = 1"},
      {"program P; type R = record a: record b: integer; end; f: function: integer; end; "
       "F = function(a, b: integer): boolean; G = procedure of object; begin x := 1 end.",
       "Algorithmus P(x = 1"},
      {"procedure P; type C = function(a: integer): boolean; var f: procedure; begin x := 1 end;",
       "Algorithmus P(x = 1"},
      // a program without its heading
      {"uses sysutils; var i: integer; procedure Q; begin y := 2 end; begin i := 1 end.", "Algorithmus (i = 1"},
  };
  // Both sides are compared as byte strings, and the source is added to the message because a row
  // has no other name to find it by.
  for (const Row &r : rows)
    EXPECT_EQ(Structogram(QString::fromUtf8(r.source)).toStdString(), r.expected) << r.source;
}

// As deep as a diagram holds, every kind of compound element nests; one level more is refused
// with the depth named and leaves the diagram as it was, title and elements.
TEST(GenerateStructogram, NestingUpToTheLimitAndNoDeeper) {
  // Builds n compound statements inside one another around a single assignment, cycling through
  // six kinds. For n = 2 without a routine it gives "if a then begin while b do begin x :=
  // 1;end;end;".
  const auto nested = [](int n, bool routine) {
    const char *opens[] = {"if a then begin ", "while b do begin ",   "for i := 1 to 2 do begin ",
                           "repeat ",          "case k of 1: begin ", "with p do begin "};
    // Matches opens entry by entry, so a change to one array needs the same change in the other.
    // The case entry takes two ends, one for its inner begin and one for the case itself.
    const char *closes[] = {"end;", "end;", "end;", "until c;", "end; end;", "end;"};
    QString s = routine ? QStringLiteral("procedure P; begin ") : QString();
    for (int k = 0; k < n; ++k)
      s += QString::fromLatin1(opens[k % 6]);
    s += QStringLiteral("x := 1;");
    // Counts down so that the innermost statement is closed first; the same k picks the opener and
    // its closer.
    for (int k = n - 1; k >= 0; --k)
      s += QString::fromLatin1(closes[k % 6]);
    return routine ? s + QStringLiteral(" end;") : s;
  };
  // Counts compound elements from e inwards by following the first element of one list per level,
  // until it reaches a statement or an empty list. This suffices because the generated text has a
  // single nested path.
  const auto depth = [](const TStrElement *e) {
    int d = 0;
    while (e && e->Kind != kStatement) {
      ++d;
      const TStrListHead *h = nullptr;
      if (e->Kind == kIf)
        h = static_cast<const TStrIf *>(e)->then_elem;
      else if (e->Kind == kSwitch)
        h = static_cast<const TStrSwitch *>(e)->case_elems.first();
      else
        h = static_cast<const TStrWhile *>(e)->do_elem;
      e = h->First();
    }
    return d;
  };
  // The message names the limit, not the depth of the refused text, and is built from the
  // settings' own wording.
  const QString tooDeep = QString(StructogramSettings().LNGTooDeep).replace("%d", QString::number(kMaxNesting));
  // The routine form adds a heading and an outer begin and end. Both forms must reach the same
  // depth, so the routine's own block may not use up a level.
  for (bool routine : {false, true}) {
    TStrAlgorithm a(0, QFont(QStringLiteral("DejaVu Sans"), 12));
    a.text = "Algorithmus ";
    TGenerateStructogram g;
    g.GenerateStructogram(nested(kMaxNesting, routine), &a);
    ASSERT_NE(a.next, nullptr);
    EXPECT_EQ(depth(a.next), kMaxNesting) << routine;
    EXPECT_EQ(a.text, routine ? "Algorithmus P" : "Algorithmus ");

    TStrAlgorithm b(0, QFont(QStringLiteral("DejaVu Sans"), 12));
    b.text = "Algorithmus ";
    b.insert(&b, new TStrStatement(&b));
    b.next->text = "kept";
    try {
      // Uses the generator that has just completed a text, so it must also work when reused. A try
      // block stands here instead of EXPECT_THROW because the message is checked as well.
      g.GenerateStructogram(nested(kMaxNesting + 1, routine), &b);
      ADD_FAILURE() << "not refused";
    } catch (const EStructogramTooDeep &e) {
      EXPECT_EQ(e.Message, tooDeep);
    }
    // One string covers title and elements: had the heading been applied before the refusal, the
    // routine form would read "Algorithmus P(" here.
    EXPECT_EQ(b.asString(), "Algorithmus (kept") << routine;
  }
  // blocks alone make no elements, but are bounded all the same
  QString blocks;
  // The blocks are left unclosed, so the refusal has to come while descending. The accepted texts
  // above already put a begin beside nearly every compound element, so a bound on blocks must
  // leave room for those.
  for (int k = 0; k < 5000; ++k)
    blocks += "begin ";
  TStrAlgorithm c(0, QFont(QStringLiteral("DejaVu Sans"), 12));
  TGenerateStructogram g;
  EXPECT_THROW(g.GenerateStructogram(blocks + "x := 1;", &c), EStructogramTooDeep);
  EXPECT_EQ(c.next, nullptr);
}
