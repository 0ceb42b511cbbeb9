/*
 * Checks how the Delphi scanner cuts text into tokens, which branches conditional directives leave
 * in, and what it reports about each token's place and comments. A scan starts with Init, and each
 * GetNextToken then moves Token on by one until it comes back empty. The scanner also reads one
 * token ahead, so several tests check NextToken beside Token. The table tests go through the
 * Tokens helper, the others drive a scanner step by step.
 */
#include "parsers/TDelphiScanner.h"
#include <gtest/gtest.h>

namespace {
QStringList Tokens(const QString &text, TDelphiScanner *scanner = nullptr) {
  TDelphiScanner own;
  TDelphiScanner &s = scanner ? *scanner : own;
  s.Init(text);
  QStringList r;
  while (!s.GetNextToken().isEmpty())
    r << s.Token;
  return r;
}
} // namespace

// A sign right before a digit joins the number even after an operand: y+1 gives y and +1, while a
// - 1 with spaces stays three tokens. An index joins its name only when no space parts them, so
// a[i] is one token and b [c] is four.
TEST(DelphiScanner, TokenTable) {
  struct Row {
    QString text;
    QStringList tokens;
  } rows[] = {
      {"x:=y+1;", {"x", ":=", "y", "+1", ";"}},
      {"'it''s' \"q\"", {"'it''s'", "\"q\""}},
      {"a-1 a - 1 +=", {"a", "-1", "a", "-", "1", "+", "="}},
      {"1..9", {"1.", ".", "9"}},
      {"1e5 1.5E-3 $FF #13", {"1e5", "1.5E-3", "$FF", "#13"}},
      {"%0101 &17 &Type %eax", {"%0101", "&17", "&Type", "%eax"}}, // binary, octal, a word as a name, a register
      {"Ärger @p _x", {"Ärger", "@p", "_x"}},
      {"a[i] array[1..10] b [c]", {"a[i]", "array[1..10]", "b", "[", "c", "]"}},
      {"m[a[1]]:=0", {"m[a[1]]", ":=", "0"}},
      {"p[1;", {"p[1", ";"}},
      {"<= <> < >= > .. . ^ ( ) * , / = [ ]",
       {"<=", "<>", "<", ">=", ">", "..", ".", "^", "(", ")", "*", ",", "/", "=", "[", "]"}},
      {"a { c } (* d *) // e\r\nb", {"a", "b"}},
      {"a\u20ACb", {"a", "b"}}, // characters above 255 are white space
  };
  for (const Row &r : rows)
    EXPECT_EQ(Tokens(r.text), r.tokens) << qPrintable(r.text);
  // The length is passed because fromUtf16 without it would stop at the zero itself, and the
  // scanner would never meet one.
  EXPECT_EQ(Tokens(QString::fromUtf16(u"a\0b", 3)), QStringList({"a"})); // ends at the zero
}

TEST(DelphiScanner, UnknownCharacterRaises) {
  const std::pair<QString, QChar> rows[] = {{QStringLiteral("x \u00E9"), QChar(0xE9)},
                                            {QStringLiteral("a & b"), QLatin1Char('&')},
                                            {QStringLiteral("}"), QLatin1Char('}')}};
  for (const auto &[text, c] : rows) {
    try {
      Tokens(text);
      // Reached only when no exception came; without it a text that scans quietly would pass.
      ADD_FAILURE() << qPrintable(text);
    } catch (const EDelphiScannerError &e) {
      EXPECT_EQ(e.Message, QStringLiteral("Delphi-Scanner: Unhandled parser state character:") + c);
    }
  }
}

// The condition of an $IF or $ELSEIF is not evaluated: {$IF False} is taken, and so is {$ELSEIF Y}
// once the branch before it was not. Symbols match in either case. An $ENDIF within a literal or
// comment of a skipped branch does not close it.
TEST(DelphiScanner, Directives) {
  struct Row {
    const char *text;
    QStringList tokens;
  } rows[] = {
      {"{$DEFINE Foo}{$IFDEF FOO}a{$ELSE}b{$ENDIF}", {"a"}},
      {"{$IF False}a{$ELSE}b{$ENDIF}", {"a"}},
      {"{$IFDEF X}{$IFDEF Y}a{$ENDIF}b{$ELSE}c{$ENDIF}", {"c"}},
      {"{$IFNDEF X}a{$ENDIF}b", {"a", "b"}},
      {"{$DEFINE X}{$UNDEF x}{$IFDEF X}a{$ENDIF}b", {"b"}},
      {"{$IFDEF X}a{$ELSEIF Y}b{$ELSE}c{$ENDIF}", {"b"}},
      {"{$IFDEF X}'{$ENDIF}' { {$ENDIF} } a{$ENDIF}b", {"b"}},
      {"{$IFOPT R+}a{$ENDIF}{$mode objfpc}{$H+}{$I inc.inc}b", {"a", "b"}},
      {"{$IFDEF X}a", {}}, // no end: skipped to the end of the text
  };
  for (const Row &r : rows)
    EXPECT_EQ(Tokens(QString::fromUtf8(r.text)), r.tokens) << r.text;
  TDelphiScanner s;
  StringList defines{QStringLiteral("Linux")};
  const QString text = QStringLiteral("{$IFDEF linux}a{$ENDIF}");
  // Two bytes for each UTF-16 unit, and two more to take in the terminating zero.
  QByteArray bytes(reinterpret_cast<const char *>(text.utf16()), text.size() * 2 + 2);
  s.Init(&bytes, &defines);
  EXPECT_EQ(s.GetNextToken(), QStringLiteral("a"));
}

TEST(DelphiScanner, LinesColumnsAndComments) {
  TDelphiScanner s;
  s.Init(QStringLiteral("ab  cd\r\n{$IFDEF X}\r\n\r\n\r\n\r\n\r\n{$ENDIF}y\r\n'abc\r\nz // note\r\nw"));
  s.GetNextToken();
  EXPECT_EQ(s.TokenLine, 1);
  s.GetNextToken();
  EXPECT_EQ(s.Token, QStringLiteral("cd"));
  EXPECT_EQ(s.TokenColumn, 5);
  s.GetNextToken();
  EXPECT_EQ(s.Token, QStringLiteral("y"));
  EXPECT_EQ(s.TokenLine, 7);
  s.GetNextToken(); // a literal cut off by the line end keeps its carriage return
  EXPECT_EQ(s.Token, QStringLiteral("'abc\r"));
  s.GetNextToken();
  EXPECT_EQ(s.Token, QStringLiteral("z"));
  EXPECT_EQ(s.TokenLine, 9);
  // The note stands after z, yet is known while z is current, since the look-ahead has already
  // passed it.
  EXPECT_EQ(s.Comment, QStringLiteral(" note"));
  EXPECT_EQ(s.LastToken, QStringLiteral("'abc\r"));

  // Line comments separated by a lone line feed are joined; with CR LF each replaces the last.
  s.Init(QStringLiteral("//a\n//b\nx"));
  s.GetNextToken();
  EXPECT_EQ(s.Comment, QStringLiteral("a\r\nb"));
  s.Init(QStringLiteral("//a\r\n//b\r\nx"));
  s.GetNextToken();
  EXPECT_EQ(s.Comment, QStringLiteral("b"));
}

TEST(DelphiScanner, SkipPairNestsBlocks) {
  TDelphiScanner s;
  s.Init(QStringLiteral("begin try x; finally y; end; case a of 1: ; end; asm mov end; end; z"));
  s.GetNextToken();
  EXPECT_TRUE(s.SkipPair(QStringLiteral("begin"), QStringLiteral("end")));
  EXPECT_EQ(s.Token, QStringLiteral(";"));
  // Tells the right end from an early one: try, case and asm each take an end of their own, and
  // stopping at the first would also leave a semicolon in Token, but with case next.
  EXPECT_EQ(s.NextToken, QStringLiteral("z"));
  s.Init(QStringLiteral("(a, (b), c) d"));
  s.GetNextToken();
  s.SkipPair(QStringLiteral("("), QStringLiteral(")"));
  EXPECT_EQ(s.Token, QStringLiteral("d"));
  s.Init(QStringLiteral("begin begin"));
  s.GetNextToken();
  EXPECT_FALSE(s.SkipPair(QStringLiteral("begin"), QStringLiteral("end")));
}

TEST(DelphiScanner, TokenOffsets) {
  TDelphiScanner s;
  const QString text = QStringLiteral("  ab := 'x' { c }\r\n  f(1)");
  s.Init(text);
  QStringList pieces;
  while (!s.GetNextToken().isEmpty()) {
    ASSERT_LE(s.TokenStart, s.TokenEnd);
    // TokenEnd lies one past the last character, so ab at 2 to 4 is cut out whole.
    pieces << text.mid(s.TokenStart, s.TokenEnd - s.TokenStart);
    // the look-ahead's offsets name the look-ahead
    EXPECT_EQ(text.mid(s.NextTokenStart, s.NextTokenEnd - s.NextTokenStart), s.NextToken);
  }
  EXPECT_EQ(pieces, QStringList({"ab", ":=", "'x'", "f", "(", "1", ")"}));
  // The empty token that ends the loop stands at the end of the text.
  EXPECT_EQ(s.TokenStart, text.size());
  EXPECT_EQ(s.TokenEnd, text.size());
}
