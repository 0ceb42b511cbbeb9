/*
 * Runs the Java scanner over short texts and compares its tokens, positions, comments, type names
 * and skips with hand-written tables or with a plain count. A scanner gets its text through Init,
 * as a stream or as a string, and each GetNextToken call then moves it on and leaves the result in
 * public fields such as Token, TokenLine and TokenColumn. An empty token means the end of the
 * text, and the reading loops stop there. The two modes split dotted names differently, so a test
 * has to pick the mode its expected tokens were written for.
 */
#include "parsers/TFileProvider.h"
#include "parsers/TJavaParser.h"
#include "parsers/TJavaScanner.h"
#include <gtest/gtest.h>

namespace {
// Stream mode joins dotted names, as the parser reads files.
void InitStream(TJavaScanner &s, const QString &text) { s.Init(TFileProvider::TextStream(text)); }

// Collects tokens up to the first empty one, so whatever follows a zero character in the text
// never reaches the list.
QStringList Tokens(const QString &text, bool stream = true) {
  TJavaScanner s;
  if (stream)
    InitStream(s, text);
  else
    s.Init(text);
  QStringList r;
  while (!s.GetNextToken().isEmpty())
    r << s.Token;
  return r;
}
} // namespace

TEST(JavaScanner, TokenTable) {
  // Brackets right after a name belong to its token, inner spaces included: "int[ ] c" starts with
  // "int[ ]", while "int [] b" gives "int" and "[]" apart. The same holds for an index, nested
  // ones too, so "m[a[1]]" is one token. A string without its closing quote runs to the end of the
  // text.
  struct Row {
    QString text;
    QStringList tokens;
  } rows[] = {
      {"int[] a; int [] b; int[ ] c", {"int[]", "a", ";", "int", "[]", "b", ";", "int[ ]", "c"}},
      {"a[i+1] m[a[1]]=0", {"a[i+1]", "m[a[1]]", "=", "0"}},
      {"a >> b >>>= c << 2", {"a", ">>", "b", ">>>=", "c", "<<", "2"}},
      {"x->y a<=b c+=1 i++ j-- new HashMap<>()",
       {"x", "->", "y", "a", "<=", "b", "c", "+=", "1", "i", "++", "j", "--", "new", "HashMap", "<>", "(", ")"}},
      {"a == b = c", {"a", "==", "b", "=", "c"}},
      {"String::valueOf f(a, b)", {"String", "::", "valueOf", "f", "(", "a", ",", "b", ")"}},
      {"\"a\\\"b\" 'c' '\\'' \"\\\\\" x", {"\"a\\\"b\"", "'c'", "'\\''", "\"\\\\\"", "x"}},
      {"\"\"\"\n text \"quoted\" \n\"\"\" y", {"\"\"\"\n text \"quoted\" \n\"\"\"", "y"}},
      {"\"runs to the end", {"\"runs to the end"}},
      {"1.5 1e3 0x1F 2f", {"1.5", "1e3", "0", "x1F", "2", "f"}},
      {"caf\u00e9 \u00c4rger stra\u00dfe", {"caf\u00e9", "\u00c4rger", "stra\u00dfe"}},
      {"a\u2212b\u3000c", {"a", "b", "c"}}, // beyond Latin-1 what stands in no name is white space
      {"!flag != x", {"!flag", "!", "=", "x"}},
      {"java.util.List x; String... args", {"java.util.List", "x", ";", "String", "...", "args"}},
      {"@Override ? :", {"@", "Override", "?", ":"}},
  };
  for (const Row &r : rows)
    EXPECT_EQ(Tokens(r.text), r.tokens) << qPrintable(r.text);
  // In string mode a dot ends a name.
  EXPECT_EQ(Tokens("java.util.List", false), QStringList({"java", ".", "util", ".", "List"}));
}

TEST(JavaScanner, LinesAndColumns) {
  TJavaScanner s;
  InitStream(s, "a\r\nbb\rc\n  d");
  const int expected[][2] = {{1, 1}, {2, 1}, {3, 1}, {4, 3}};
  for (const auto &e : expected) {
    s.GetNextToken();
    EXPECT_EQ(s.TokenLine, e[0]) << qPrintable(s.Token);
    EXPECT_EQ(s.TokenColumn, e[1]) << qPrintable(s.Token);
  }
  EXPECT_EQ(s.LastTokenLine, 3);
  EXPECT_TRUE(s.GetNextToken().isEmpty());
  EXPECT_TRUE(s.empty());
}

// Line breaks of every kind at every place of the eight-character blocks the scanner reads long
// runs in: the line and column of each token are those a plain count of the text gives.
TEST(JavaScanner, LinesAndColumnsAcrossLongRuns) {
  // The reference count the scanner is measured against. A "\r" with "\n" after it only adds a
  // column, and the "\n" then starts the line, so "\r\n" counts as one break.
  const auto position = [](const QString &t, qsizetype at) {
    int line = 1, column = 1;
    for (qsizetype i = 0; i < at; ++i) {
      if (t[i] == u'\n' || (t[i] == u'\r' && !(i + 1 < t.size() && t[i + 1] == u'\n')))
        ++line, column = 1;
      else
        ++column;
    }
    return std::pair(line, column);
  };
  for (const QString &br : {QStringLiteral("\n"), QStringLiteral("\r"), QStringLiteral("\r\n")}) {
    // Run lengths from 0 to 19 move the break over every position of an eight-character block, and
    // on into the third block.
    for (int at = 0; at < 20; ++at) {
      const QString run(at, QLatin1Char('x'));
      // Each text holds exactly three tokens, whatever the run length and the kind of break; the
      // count after the loop relies on this.
      const QString texts[] = {
          "a /*" + run + br + QString(17, QLatin1Char('y')) + br + br + "*/ b /*" + run + "**/ c",
          "a //" + run + br + "// " + run + br + br + "  b" + br + "c",
          "a" + QString(at, QLatin1Char(' ')) + br + QString(9, QLatin1Char(' ')) + br + "\tb" + br + "c",
          "name" + run + br + "n" + QString(at, QLatin1Char('1')) + " /*" + QString(at, QLatin1Char('*')) + "*/ x",
      };
      for (const QString &text : texts) {
        for (bool stream : {true, false}) {
          TJavaScanner s;
          if (stream)
            InitStream(s, text);
          else
            s.Init(text);
          int tokens = 0;
          while (!s.GetNextToken().isEmpty()) {
            ++tokens;
            // TokenOffset is taken as an index into the whole text, so the reference count covers
            // exactly the characters before the token.
            const auto [line, column] = position(text, s.TokenOffset());
            EXPECT_EQ(s.TokenLine, line) << qPrintable(s.Token) << " in " << qPrintable(text);
            EXPECT_EQ(s.TokenColumn, column) << qPrintable(s.Token) << " in " << qPrintable(text);
          }
          // Without this count a scanner that stopped too early would pass, as the loop checks
          // only the tokens it gets.
          EXPECT_EQ(tokens, 3) << qPrintable(text);
        }
      }
    }
  }
  // A zero character ends the text, also inside a comment.
  EXPECT_EQ(Tokens(QStringLiteral("a /* x") + QChar(0) + QStringLiteral(" */ b")), QStringList({"a"}));
}

TEST(JavaScanner, Comments) {
  // Of two block comments the later one is kept, with its own start line, 3. Three line comments
  // leave just the two line breaks that join them, and -1 as the start. A line comment after a
  // block comment empties the text, yet the start line stays that of the block, 2.
  struct Row {
    QString text;
    QString comment;
    int lineS;
  } rows[] = {
      {"/** doc\n */ class", "/** doc\n */", 1}, {"// a\n// b\n// c\nclass", "\r\n\r\n", -1},
      {"\n/* b */ // l\n class", "", 2},         {"/* b */\n\n/* c */ class", "/* c */", 3},
      {"/* unterminated", "/* unterminated", 1},
  };
  for (const Row &r : rows) {
    TJavaScanner s;
    InitStream(s, r.text);
    // Reading one token also takes in the comments before it. For the unterminated comment there
    // is no token to return, but its text is still there afterwards.
    s.GetNextToken();
    EXPECT_EQ(s.Comment(), r.comment) << qPrintable(r.text);
    EXPECT_EQ(s.CommentLineS, r.lineS) << qPrintable(r.text);
  }
}

TEST(JavaScanner, TypeNamesAndGenerics) {
  struct Row {
    QString text;
    QString type;
    QString next;
  } rows[] = {
      {"Map<K, List<V>> x", "Map<K, List<V>>", "x"},
      {"List<? extends Number> n", "List<? extends Number>", "n"},
      {"Map<?, ? super T>[] m", "Map<?, ? super T>[]", "m"},
      {"Map.Entry<K, V> e", "Map.Entry<K, V>", "e"},
      {"String... args", "String...", "args"},
      {"int [] [] a", "int[][]", "a"},
      {"Outer<A>.Inner<B> i", "Outer<A>.Inner<B>", "i"},
  };
  for (const Row &r : rows) {
    TJavaScanner s;
    InitStream(s, r.text);
    // GetTypeName begins with the current token, so one must be read first. It leaves Token on the
    // first token after the type, and spaces before brackets are dropped: "int [] [] a" gives
    // "int[][]" and then a.
    s.GetNextToken();
    EXPECT_EQ(s.GetTypeName(), r.type) << qPrintable(r.text);
    EXPECT_EQ(s.Token, r.next) << qPrintable(r.text);
    // GenericToken has to be back at 0 even where one ">>" closes two levels, as in "Map<K,
    // List<V>> x".
    EXPECT_EQ(s.GenericToken, 0);
  }
  TJavaScanner s;
  InitStream(s, "<String, Map<K, V>> x");
  s.GetNextToken();
  // Starting on "<", GetGeneric returns what stands between the outer brackets without the
  // brackets themselves, and goes on to the token after them.
  EXPECT_EQ(s.GetGeneric(), QStringLiteral("String, Map<K, V>"));
  EXPECT_EQ(s.Token, QStringLiteral("x"));
}

TEST(JavaScanner, SkipsAndLookAhead) {
  TJavaScanner s;
  InitStream(s, "( a ( b ) c ) d\n e");
  s.GetNextToken();
  // The pair is counted by depth: the ")" after b closes only the inner one, and Token ends up
  // behind the outer one, on d.
  s.SkipPair("(", ")");
  EXPECT_EQ(s.Token, QStringLiteral("d"));
  const int line = s.Line;
  EXPECT_EQ(s.LookAheadToken(), QStringLiteral("e"));
  EXPECT_EQ(s.Token, QStringLiteral("d"));
  EXPECT_EQ(s.Line, line);
  EXPECT_EQ(s.GetNextToken(), QStringLiteral("e"));
  EXPECT_EQ(s.TokenLine, 2);

  TJavaScanner t;
  InitStream(t, "a { ; } ( ; ) ; b");
  t.GetNextToken();
  t.SkipTo(QLatin1Char(';'));
  EXPECT_EQ(t.LookAheadToken(), QStringLiteral("b")); // the ";" inside the pairs did not stop it

  TJavaScanner c;
  InitStream(c, "if (a(b) && (c)) { x");
  // Two reads, "if" and "(", since SkipCondition is called with the opening bracket as the current
  // token.
  c.GetNextToken();
  c.GetNextToken();
  c.SkipCondition();
  EXPECT_EQ(c.Token, QStringLiteral("{"));
}

TEST(JavaScanner, QuickScans) {
  const QString iface = "package p;\nimport java.util.*;\n@Deprecated public interface I {}";
  const QString cls = "package a.b;\nimport x.Y;\npublic abstract class C<T extends Y> extends Base<T> {}";
  TJavaScanner s;
  EXPECT_TRUE(s.IsInterface(iface));
  EXPECT_FALSE(TJavaScanner().IsInterface(cls));
  TJavaScanner e;
  // getExtends takes no text and works on what Init was given. It must pass over the "extends Y"
  // inside the type parameters and drop the "<T>" of the base class.
  e.Init(cls);
  EXPECT_EQ(e.getExtends(), QStringLiteral("Base"));
  EXPECT_EQ(TJavaScanner().getPackage(cls), QStringLiteral("a.b"));
  EXPECT_EQ(TJavaScanner().getPackage("class X {}"), QString());
  EXPECT_TRUE(TJavaScanner::IsIdentifier("_a1"));
  EXPECT_FALSE(TJavaScanner::IsIdentifier("1a"));
}

// A name is what Java takes for one: letters of every script, currency signs, connectors, digits
// and combining marks after the first character, a surrogate pair as one character.
TEST(JavaScanner, NamesAsJavaReadsThem) {
  const char16_t *const names[] = {
      u"a\u00f1o",   u"calcular\u00c1rea",  u"caf\u00e9",    u"na\u00efve",   u"\u00d8re",
      u"\u0394x",    u"\u0438\u043c\u044f", u"\u5909\u6570", u"\ud55c\uae00", u"a$b",
      u"$x",         u"reflected$lookup",   u"x\u0301",      u"a\u0663",      u"_\u203f",
      u"\U0001D465", u"\u20acuro",          u"\u02b0a",      u"\u216b",       u"\u00aa\u00b5\u00ba",
  };
  for (const char16_t *n : names) {
    const QString name = QString::fromUtf16(n);
    for (const QString &text :
         {QStringLiteral("int %1 = 1;"), QStringLiteral("void %1() {}"), QStringLiteral("x.%1.y(%1)")}) {
      const QString t = text.arg(name);
      // String mode is needed here: in a stream "x.%1.y" would be joined to one token and the name
      // would not appear by itself.
      const QStringList tokens = Tokens(t, false);
      // The expected number comes from the text itself: one for the first two patterns, two for
      // the third, where arg fills both places.
      EXPECT_EQ(tokens.count(name), t.count(name)) << qPrintable(t) << ": " << qPrintable(tokens.join(" | "));
    }
    EXPECT_TRUE(TJavaScanner::IsIdentifier(name)) << qPrintable(name);
    EXPECT_TRUE(TJavaParser::IsNameToken(name)) << qPrintable(name);
    EXPECT_TRUE(TJavaParser::IsNameToken("java.util." + name + "<" + name + ">")) << qPrintable(name);
  }
  // The combining mark and the Arabic digit, accepted above after a first character, fail as the
  // first one. An empty text is no name either.
  for (const char16_t *n : {u"1a", u"\u0301a", u"a-b", u"\u0663a", u"a\u00d7b", u""})
    EXPECT_FALSE(TJavaScanner::IsIdentifier(QString::fromUtf16(n))) << qPrintable(QString::fromUtf16(n));
}

// Only ":" after ":" joins; after any other delimiter it is a token of its own, so that a case
// label or a condition's part that ends in ")" is read as written.
TEST(JavaScanner, OnlyColonsJoin) {
  for (const char *d : {"(", ")", ",", ".", ";", "?", "@", "{", "}"})
    EXPECT_EQ(Tokens(QStringLiteral("x %1: y").arg(QLatin1String(d)), false), QStringList({"x", d, ":", "y"})) << d;
  struct Row {
    QString text;
    QStringList tokens;
  } rows[] = {
      {"case (A):", {"case", "(", "A", ")", ":"}},
      {"case C|(8<<3):", {"case", "C", "|", "(", "8", "<<", "3", ")", ":"}},
      {"c ? (a):b", {"c", "?", "(", "a", ")", ":", "b"}},
      {"String::valueOf", {"String", "::", "valueOf"}},
      {"f()::g", {"f", "(", ")", "::", "g"}},
  };
  for (const Row &r : rows)
    EXPECT_EQ(Tokens(r.text), r.tokens) << qPrintable(r.text);
}

// A literal inside the brackets after a name is passed whole: the brackets and braces in it end
// nothing.
TEST(JavaScanner, LiteralsInBracketsArePassedWhole) {
  // A quote inside the brackets has to be read as a literal, escapes included: in "a['\\'']" the
  // escaped quote does not end the literal, and the "]" after it does end the token.
  struct Row {
    QString text;
    QStringList tokens;
  } rows[] = {
      {"table['}'] = true;", {"table['}']", "=", "true", ";"}},
      {"a[s.indexOf(']')] x", {"a[s.indexOf(']')]", "x"}},
      {"a[';'] b", {"a[';']", "b"}},
      {"a['\\''] c", {"a['\\'']", "c"}},
      {"m[\"]}\".length()] d", {"m[\"]}\".length()]", "d"}},
      {"m[\"\"\"\n ] }\"\"\".length()] e", {"m[\"\"\"\n ] }\"\"\".length()]", "e"}},
  };
  for (const Row &r : rows)
    EXPECT_EQ(Tokens(r.text), r.tokens) << qPrintable(r.text);
  // The line count goes on through a text block in the brackets.
  TJavaScanner s;
  InitStream(s, "m[\"\"\"\n\n\"\"\".length()]\nx");
  s.GetNextToken();
  EXPECT_EQ(s.GetNextToken(), QStringLiteral("x"));
  EXPECT_EQ(s.TokenLine, 4);
}
