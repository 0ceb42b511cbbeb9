// The search engine without widgets: patterns with Unicode properties, substitution, the search
// of one text for search in files, and the step-wise search and replace in an editor.
#include "MemorySearchEditor.h"
#include "editor/core/TSearchOptions.h"
#include "editor/core/TTextSearch.h"

#include <gtest/gtest.h>

namespace {

// One row of the substitution table: pattern is matched against subject, and templ is then filled
// in from that match. All four strings go through fromUtf8, so umlauts can be added to a row as
// they are.
struct SubstCase {
  const char *pattern, *subject, *templ, *expected;
};

// The rows fix how far a group reference reaches. Braces take all their digits while a bare $
// takes one, so "${11}$10" gives group 11 ("k"), then group 1 ("a") and a literal 0: "ka0". A
// group that took no part or does not exist gives nothing, and a $ that starts no reference stays
// as written, hence "$9$" becomes "$". A backslash takes the meaning from the sign after it, so
// "\$0" is the text "$0".
TEST(Substitute, GroupsEscapesAndLiterals) {
  const SubstCase cases[] = {
      {"(\\w+)=(\\w+)", "ab=cd", "$2=$1", "cd=ab"},
      {"(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)(k)", "abcdefghijk", "${11}$10", "ka0"},
      {"b", "abc", "[$0]", "[b]"},
      {"b", "abc", "\\$0\\\\", "$0\\"},
      {"b", "abc", "x\\ny\\tz\\r", "x\ny\tz\r"},
      {"(x)?b", "b", "<$1>", "<>"},
      {"b", "b", "$9$", "$"},
      {"b", "b", "${x}a$", "${x}a$"},
      {"b", "b", "cost $ 5", "cost $ 5"},
  };
  for (const SubstCase &c : cases) {
    const QRegularExpression re(QString::fromUtf8(c.pattern));
    const QRegularExpressionMatch m = re.match(QString::fromUtf8(c.subject));
    // Without a match there are no groups to fill in and the comparison below would say nothing
    // about Substitute. The assertion ends the whole test, so the rows after a bad one do not run.
    ASSERT_TRUE(m.hasMatch()) << c.pattern;
    EXPECT_EQ(Substitute(QString::fromUtf8(c.templ), m), QString::fromUtf8(c.expected)) << c.templ;
  }
}

// Positions count from 0 in the characters of the QString, not in UTF-8 bytes: in "grüne Äpfel"
// the word starts at 6, although "ü" takes two bytes. "\bpfel" must miss in "Äpfel", which holds
// only if "Ä" counts as a word character and so leaves no boundary before the "p".
TEST(SearchPattern, ExpressionsKnowUmlautsAndCaseFoldingKeepsPositions) {
  struct Case {
    const char *pattern, *subject;
    bool regEx, caseSensitive;
    int pos, len; // -1: no match
  } cases[] = {
      {"\\w+", "Größe", true, true, 0, 5},
      {"\\bÄpfel\\b", "grüne Äpfel", true, true, 6, 5},
      {"\\bpfel", "Äpfel", true, true, -1, 0},
      {"ärger", "viel ÄRGER", true, false, 5, 5},
      {"ärger", "viel ÄRGER", false, false, 5, 5},
      {"ärger", "viel ÄRGER", false, true, -1, 0},
      // upper-casing "ß" would give "SS" and move every later column
      {"x", "Straße x", false, false, 7, 1},
      {"STRASSE", "straße", false, false, -1, 0},
  };
  for (const Case &c : cases) {
    const TSearchPattern p(QString::fromUtf8(c.pattern), c.regEx, c.caseSensitive);
    TTextMatch m;
    const bool found = p.Find(QString::fromUtf8(c.subject), 0, m);
    // Whether there is a hit is compared before its place, so a wrong hit in a row with -1 gives
    // one clear failure and the check of Pos and Len is passed over.
    EXPECT_EQ(found, c.pos >= 0) << c.pattern << " in " << c.subject;
    if (found && c.pos >= 0) {
      EXPECT_EQ(m.Pos, c.pos) << c.pattern;
      EXPECT_EQ(m.Len, c.len) << c.pattern;
    }
  }
}

// The open bracket is an error only as an expression, and it is raised by the constructor, before
// any search. As plain text the same "a(" has to be accepted.
TEST(SearchPattern, InvalidExpressionRaises) {
  EXPECT_THROW(TSearchPattern(QStringLiteral("a("), true, true), ERegExError);
  EXPECT_NO_THROW(TSearchPattern(QStringLiteral("a("), false, true));
}

// Writes a list of hits as one string, each hit as line:start-end and the text of its line, joined
// by "|". Columns count from 1 and the end is the column after the hit: "Über" at a line's start
// is 1-5, and an empty match has equal ends, as in 4-4.
QString hitsText(const TSearchHits &hits) {
  QStringList out;
  // The line's text is the last argument filled in, so a "%1" inside it could not be taken for a
  // place of a later one.
  for (const TSearchHit &h : hits)
    out << QStringLiteral("%1:%2-%3 %4").arg(h.Line).arg(h.SPos).arg(h.EPos).arg(hits.Text(h));
  return out.join(u'|');
}

TEST(SearchText, HitsAndReplacementsOfOneText) {
  struct Case {
    const char *name, *text, *search;
    bool regEx, caseSensitive, whole, replace;
    // When replacing, the columns in hits span the replacement, not the text found: "x" at column
    // 3 turned into "yy" is 3-5. The line shown is the one after replacing, except in the plain
    // whole-word row, which shows it as it was.
    const char *replaceText, *hits, *replaced; // replaced: nullptr when nothing changes
  } cases[] = {
      {"plain: one hit per line", "ab ab ab", "ab", false, true, false, false, "", "1:1-3 ab ab ab", nullptr},
      {"expression: every match", "ab ab ab", "ab", true, true, false, false, "",
       "1:1-3 ab ab ab|1:4-6 ab ab ab|1:7-9 ab ab ab", nullptr},
      {"whole word inside words", "abx abc", "ab", false, true, true, false, "", "", nullptr},
      {"whole word after a non-word", "abx ab", "ab", false, true, true, false, "", "1:5-7 abx ab", nullptr},
      {"umlaut without case", "x\nÜber\nüber", "ÜBER", false, false, false, false, "", "2:1-5 Über|3:1-5 über",
       nullptr},
      {"empty matches end", "baa", "a*", true, true, false, false, "", "1:1-1 baa|1:2-4 baa|1:4-4 baa", nullptr},
      {"line starts", "a\nb\n", "^", true, true, false, false, "", "1:1-1 a|2:1-1 b", nullptr},
      {"word boundaries", "ab", "\\b", true, true, false, false, "", "1:1-1 ab|1:3-3 ab", nullptr},
      {"plain replace keeps each line break", "a x\r\nb x x\nc\rx", "x", false, true, false, true, "yy",
       "1:3-5 a yy|2:3-5 b yy yy|4:1-3 yy", "a yy\r\nb yy yy\nc\ryy"},
      {"plain replace ignoring case", "X x", "x", false, false, false, true, "-", "1:1-2 - -", "- -"},
      {"whole-word replace shows the line before", "ab abc ab", "ab", false, true, true, true, "X", "1:1-2 ab abc ab",
       "X abc X"},
      {"expression replace with groups and shift", "k=v; key=value", "(\\w+)=(\\w+)", true, true, false, true, "$2:$1",
       "1:1-4 v:k; value:key|1:6-15 v:k; value:key", "v:k; value:key"},
      {"whole-word expression", "ab abc", "ab\\w*", true, true, true, false, "", "1:1-3 ab abc|1:4-7 ab abc", nullptr},
      {"expression prepends on every line", "a\r\nb", "^", true, true, false, true, "// ", "1:1-4 // a|2:1-4 // b",
       "// a\r\n// b"},
      {"replacement equal to the match leaves the text", "aa", "a", false, true, false, true, "a", "1:1-2 aa", nullptr},
      {"tabs stay", "\tx\ty", "y", false, true, false, true, "z", "1:4-5 \tx\tz", "\tx\tz"},
      {"line end anchor before CR LF", "ab\r\ncd\rab", "b$", true, true, false, false, "", "1:2-3 ab|3:2-3 ab",
       nullptr},
      {"look-behind at a line start", "x\nab", "(?<!x)a", true, true, false, false, "", "2:1-2 ab", nullptr},
  };
  for (const Case &c : cases) {
    const TSearchPattern p(QString::fromUtf8(c.search), c.regEx, c.caseSensitive);
    // A row's flags go two ways: regEx and caseSensitive are fixed in the pattern when it is
    // built, while replacing and whole words are passed along with each search.
    TGrepParams g;
    g.Replace = c.replace;
    g.WholeWords = c.whole;
    g.ReplaceText = QString::fromUtf8(c.replaceText);
    TSearchHits hits;
    QString replaced;
    const bool changed = SearchText(QString::fromUtf8(c.text), p, g, hits, &replaced);
    EXPECT_EQ(hitsText(hits), QString::fromUtf8(c.hits)) << c.name;
    // The return value speaks of the text, not of the hits: replacing "a" by "a" reports a hit and
    // still returns false, so a caller can tell that there is nothing to write back.
    EXPECT_EQ(changed, c.replaced != nullptr) << c.name;
    // The text handed back is compared only after a change. For the other rows the test leaves
    // open what the string holds.
    if (c.replaced) {
      EXPECT_EQ(replaced, QString::fromUtf8(c.replaced)) << c.name;
    }
  }
}

// A list of hits keeps each text in the form it was given (ASCII, UTF-8, ANSI or UTF-16) while
// it can; lists that meet in a merge or a copy, texts of other forms and many hits that fill
// several blocks must all show the texts they were given.
TEST(SearchHits, TextsSurviveMixedFormsMergesCopiesAndManyHits) {
  using E = TSearchHits::TEncoding;
  // Add takes only the line and the columns; the text follows in a second call that names the hit
  // by its index, here the one just added. The columns 1 and 2 are fillers that no check reads.
  const auto add = [](TSearchHits &hits, int line, const QByteArray &bytes, E encoding) {
    hits.Add(line, 1, 2);
    hits.SetText(hits.size() - 1, bytes, encoding);
  };
  // Lists the hits as "line text". On the way it reads each text both as a QString and as UTF-8
  // and compares the two, so each use of this helper also checks that both readings agree,
  // whatever form the list keeps.
  const auto texts = [](const TSearchHits &hits) {
    QStringList out;
    for (const TSearchHit &h : hits) {
      out << QStringLiteral("%1 %2").arg(h.Line).arg(hits.Text(h));
      EXPECT_EQ(hits.TextUtf8(h), hits.Text(h).toUtf8()) << h.Line;
    }
    return out.join(u'|');
  };
  TSearchHits utf8, ansi;
  add(utf8, 1, "x TList", E::Ascii);
  add(utf8, 3, "\xC3\x84 TList", E::Utf8);
  // The literal is split in two because a hex escape takes as many hex digits as follow: "\xBFa"
  // in one piece would be read as a single escape, not as the byte BF and the letter "a".
  add(utf8, 5,
      "\xEF\xBB\xBF"
      "a",
      E::Utf8); // a mark at a line's start is a character
  // The single byte C4 is "Ä" in ANSI but no valid UTF-8 before a space, so this list cannot keep
  // its texts in the same form as the other one.
  add(ansi, 2, "\xC4 b", E::Ansi);
  add(ansi, 4, "plain", E::Ascii);
  EXPECT_EQ(utf8.Encoding(), E::Utf8);
  // The ASCII text added last does not change the form: the list stays ANSI, since ASCII bytes
  // read the same there.
  EXPECT_EQ(ansi.Encoding(), E::Ansi);
  EXPECT_EQ(texts(utf8), QString::fromUtf8("1 x TList|3 \u00C4 TList|5 \uFEFFa"));
  // The merge orders hits by line number, 1 to 5 taken in turn from both lists, and has to bring a
  // UTF-8 and an ANSI list to one form without changing what either shows.
  EXPECT_EQ(texts(TSearchHits::Merged(utf8, ansi)),
            QString::fromUtf8("1 x TList|2 \u00C4 b|3 \u00C4 TList|4 plain|5 \uFEFFa"));

  // A copy stays as it was while the original goes on, and a UTF-16 text turns the original's
  // texts to UTF-16.
  const TSearchHits copy = utf8;
  utf8.Add(6, 1, 2);
  utf8.Add(6, 3, 4);
  utf8.SetText(utf8.size() - 2, QStringView(u"\u20AC y"));
  EXPECT_EQ(utf8.Encoding(), E::Utf16);
  EXPECT_EQ(texts(copy), QString::fromUtf8("1 x TList|3 \u00C4 TList|5 \uFEFFa"));
  EXPECT_EQ(texts(utf8), QString::fromUtf8("1 x TList|3 \u00C4 TList|5 \uFEFFa|6 \u20AC y|6 \u20AC y"));
  // The list now holds UTF-16, so an ANSI text that arrives later has to be converted: the byte E4
  // must come back as "ä".
  add(utf8, 7, "\xE4", E::Ansi);
  EXPECT_EQ(utf8.Text(utf8[utf8.size() - 1]), QStringLiteral("\u00E4"));

  TSearchHits many;
  for (int i = 0; i < 100000; ++i)
    add(many, i + 1, QByteArray::number(i), E::Ascii);
  ASSERT_EQ(many.size(), 100000);
  // Mismatches are counted and compared once at the end, so a broken list gives one failure
  // instead of up to 100000.
  qsizetype wrong = 0;
  int line = 0;
  for (const TSearchHit &h : many)
    wrong += h.Line != ++line || many.Text(h) != QString::number(line - 1);
  EXPECT_EQ(wrong, 0);
  // The loop above walks the list from the front; this reaches a hit far inside it directly by its
  // index.
  EXPECT_EQ(many.Text(many[77777]), QStringLiteral("77777"));
}

// ---------------------------------------------------------------- step-wise, expressions

TSearchOptions regex(const char *search, const char *replace = "") {
  // Whatever is not set here keeps the default of TSearchOptions. Tests that need a direction, a
  // scope or whole words change the returned copy before they hand it on.
  TSearchOptions o;
  o.RegEx = true;
  // Set here but not in plain(), whose default ignores case: there a search for "a" also finds
  // "A".
  o.CaseSensitive = true;
  o.SearchText = QString::fromUtf8(search);
  o.ReplaceText = QString::fromUtf8(replace);
  return o;
}

TEST(RegExSearch, BackwardsFromTheCaretTakesTheLeftmostMatchOfTheLine) {
  MemorySearchEditor e(QStringLiteral("x\nab ab\ny"));
  e.caretLine = 2;
  // The line has five characters, so column 7 lies beyond its end and neither match is cut off by
  // the caret.
  e.caretCol = 7;
  TSearchOptions o = regex("ab");
  o.Backwards = true;
  o.fFromCursor = true;
  TRegExSearch s;
  // Preparing hands over the editor and the options once; each call of DoRegSearchReplace then
  // makes a step from there. Its argument chooses between searching (false) and replacing (true).
  s.PrepareRegSearch(&e, o);
  s.DoRegSearchReplace(false);
  EXPECT_EQ(e.selLine, 2);
  EXPECT_EQ(e.selCol, 1);
}

TEST(RegExSearch, RepeatingAfterTheLastMatchReportsNotFound) {
  MemorySearchEditor e(QStringLiteral("ab\nx ab"));
  TRegExSearch s;
  s.PrepareRegSearch(&e, regex("ab"));
  const int expected[][2] = {{1, 1}, {2, 3}};
  for (const auto &at : expected) {
    s.DoRegSearchReplace(false);
    EXPECT_EQ(e.selLine, at[0]);
    EXPECT_EQ(e.selCol, at[1]);
  }
  s.DoRegSearchReplace(false);
  EXPECT_EQ(e.notFound, 1);
  // A failed step also leaves nothing selected, so the last match does not look like a new one.
  EXPECT_EQ(e.selLen, 0);
  // A further step after the end reports again and does not start over at the top of the text.
  s.DoRegSearchReplace(false);
  EXPECT_EQ(e.notFound, 2);
}

TEST(RegExSearch, ReplaceAsksForEveryMatchAndKeepsPositions) {
  struct Case {
    const char *name, *text, *search, *replace;
    std::vector<TReplaceAnswer> answers;
    const char *result;
    // The end is reported as not found when single answers ran through to it, but not after
    // ReplaceAll or Cancel.
    int questions, notFound;
  } cases[] = {
      {"yes to both", "a a", "a", "bb", {TReplaceAnswer::Replace, TReplaceAnswer::Replace}, "bb bb", 2, 1},
      {"no, then yes", "a a", "a", "bb", {TReplaceAnswer::Skip, TReplaceAnswer::Replace}, "a bb", 2, 1},
      {"replace all asks once", "a a\na", "a", "b", {TReplaceAnswer::ReplaceAll}, "b b\nb", 1, 0},
      {"cancel stops", "a a", "a", "b", {TReplaceAnswer::Replace, TReplaceAnswer::Cancel}, "b a", 2, 0},
      {"equal replacement is skipped unasked", "a b", "\\w", "a", {TReplaceAnswer::ReplaceAll}, "a a", 1, 0},
      {"groups", "x=1", "(\\w)=(\\w)", "$2=$1", {TReplaceAnswer::Replace}, "1=x", 1, 1},
      {"line breaks in the replacement",
       "a a\nc a",
       "a",
       "x\\ny",
       {TReplaceAnswer::ReplaceAll},
       "x\ny x\ny\nc x\ny",
       1,
       0},
      {"empty matches", "ab\ncd", "^", "> ", {TReplaceAnswer::ReplaceAll}, "> ab\n> cd", 1, 0},
  };
  for (const Case &c : cases) {
    MemorySearchEditor e(QString::fromUtf8(c.text));
    e.answers.assign(c.answers.begin(), c.answers.end());
    TRegExSearch s;
    s.PrepareRegSearch(&e, regex(c.search, c.replace));
    s.DoRegSearchReplace(true);
    EXPECT_EQ(e.Text(), QString::fromUtf8(c.result)) << c.name;
    EXPECT_EQ(e.questions.size(), c.questions) << c.name;
    EXPECT_EQ(e.notFound, c.notFound) << c.name;
  }
}

// Each block has its own editor and its own search, because both carry state from one step to the
// next.
TEST(RegExSearch, ScopeAndWholeWords) {
  {
    MemorySearchEditor e(QStringLiteral("ab"));
    TSearchOptions o = regex("ab");
    // The text does hold "ab", but with no selection the scope is empty: the search must not fall
    // back to the whole text.
    o.SelectionOnly = true;
    TRegExSearch s;
    s.PrepareRegSearch(&e, o);
    s.DoRegSearchReplace(false);
    EXPECT_EQ(e.notFound, 1) << "selection only without a selection";
  }
  {
    MemorySearchEditor e(QStringLiteral("abc ab"));
    TSearchOptions o = regex("ab");
    o.WholeWords = true;
    TRegExSearch s;
    s.PrepareRegSearch(&e, o);
    s.DoRegSearchReplace(false);
    EXPECT_EQ(e.selCol, 5) << "whole words pass over abc";
  }
  {
    MemorySearchEditor e(QStringLiteral("ab\nab\nab\nab"));
    e.selLine = 2, e.selCol = 2, e.selEndLine = 3, e.selEndCol = 1;
    TSearchOptions o = regex("ab", "X");
    o.SelectionOnly = true;
    e.answers = {TReplaceAnswer::ReplaceAll};
    TRegExSearch s;
    s.PrepareRegSearch(&e, o);
    s.DoRegSearchReplace(true);
    EXPECT_EQ(e.Text(), QStringLiteral("ab\nab\nX\nab")) << "from the selection's start to its last line";
  }
}

// ---------------------------------------------------------------- step-wise, plain

TSearchOptions plain(const char *search, const char *replace = "") {
  // The counterpart of regex() with nothing but the two texts set. The plain search needs no
  // preparing: the options go along with each call.
  TSearchOptions o;
  o.SearchText = QString::fromUtf8(search);
  o.ReplaceText = QString::fromUtf8(replace);
  return o;
}

// Without fromCursor the caret does not matter: forwards starts at the top, backwards at the end
// of the text. From the caret, an occurrence has to lie wholly on the searched side: with the
// caret at column 5 of "ab ab" the second one, columns 4 to 5, reaches across it, so going
// backwards gives column 1. Nothing wraps round: "ab x" from column 2 finds nothing.
TEST(PlainSearch, DirectionScopeAndWords) {
  struct Case {
    const char *name, *text, *search;
    bool fromCursor, backwards, whole, caseSensitive;
    int caretLine, caretCol, line, col; // line 0: not found
  } cases[] = {
      {"whole text from the start", "xab\nab", "ab", false, false, false, false, 2, 1, 1, 2},
      {"from the caret", "ab\nab ab", "ab", true, false, false, false, 2, 2, 2, 4},
      {"backwards from the caret", "ab ab\nab", "ab", true, true, false, false, 1, 5, 1, 1},
      {"backwards over the whole text", "ab\nab ab", "ab", false, true, false, false, 1, 1, 2, 4},
      {"whole words", "abc ab", "ab", false, false, true, false, 1, 1, 1, 5},
      {"case", "AB ab", "ab", false, false, false, true, 1, 1, 1, 4},
      {"without case, umlauts", "x ÄB", "äb", false, false, false, false, 1, 1, 1, 3},
      {"nothing after the caret", "ab x", "ab", true, false, false, false, 1, 2, 0, 0},
  };
  for (const Case &c : cases) {
    MemorySearchEditor e(QString::fromUtf8(c.text));
    e.caretLine = c.caretLine;
    e.caretCol = c.caretCol;
    TSearchOptions o = plain(c.search);
    o.fFromCursor = c.fromCursor;
    o.Backwards = c.backwards;
    o.WholeWords = c.whole;
    o.CaseSensitive = c.caseSensitive;
    // The result counts occurrences. A plain search stops at the first one, so it is 1 or 0, and
    // the editor's notFound must say the opposite.
    const int n = PlainSearchReplace(e, o, false);
    EXPECT_EQ(n, c.line ? 1 : 0) << c.name;
    EXPECT_EQ(e.notFound, c.line ? 0 : 1) << c.name;
    if (c.line) {
      EXPECT_EQ(e.selLine, c.line) << c.name;
      EXPECT_EQ(e.selCol, c.col) << c.name;
    }
  }
}

TEST(PlainSearch, RepeatingContinuesAfterTheSelectedOccurrence) {
  MemorySearchEditor e(QStringLiteral("ab ab"));
  TSearchOptions o = plain("ab");
  PlainSearchReplace(e, o, false);
  // There is no search object to remember the place, so going on depends on this option: without
  // it the second call would start at the top and select column 1 again.
  o.fFromCursor = true;
  PlainSearchReplace(e, o, false);
  EXPECT_EQ(e.selCol, 4);
  PlainSearchReplace(e, o, false);
  EXPECT_EQ(e.notFound, 1);
}

// The search goes on behind the inserted text, not inside it: with "a" to "aa" it would otherwise
// find its own replacement over and over. Case is ignored here, so in "A a" the "A" is asked about
// and replaced by "a", while the second, already equal, is passed over unasked: one question.
TEST(PlainSearch, ReplaceAsksAndSkipsEqualText) {
  struct Case {
    const char *name, *text, *search, *replace;
    std::vector<TReplaceAnswer> answers;
    bool backwards;
    const char *result;
    int questions;
  } cases[] = {
      {"yes, no, yes",
       "a a a",
       "a",
       "bb",
       {TReplaceAnswer::Replace, TReplaceAnswer::Skip, TReplaceAnswer::Replace},
       false,
       "bb a bb",
       3},
      {"all", "a a\na", "a", "aa", {TReplaceAnswer::ReplaceAll}, false, "aa aa\naa", 1},
      {"backwards all", "a a\na", "a", "b", {TReplaceAnswer::ReplaceAll}, true, "b b\nb", 1},
      {"equal text unasked", "A a", "a", "a", {TReplaceAnswer::ReplaceAll}, false, "a a", 1},
      {"cancel", "a a", "a", "b", {TReplaceAnswer::Cancel}, false, "a a", 1},
  };
  for (const Case &c : cases) {
    MemorySearchEditor e(QString::fromUtf8(c.text));
    e.answers.assign(c.answers.begin(), c.answers.end());
    TSearchOptions o = plain(c.search, c.replace);
    o.Backwards = c.backwards;
    PlainSearchReplace(e, o, true);
    EXPECT_EQ(e.Text(), QString::fromUtf8(c.result)) << c.name;
    EXPECT_EQ(e.questions.size(), c.questions) << c.name;
  }
}

// The selection covers columns 3 to 5, the two middle letters. Replacing the first by "xx" moves
// the second from column 5 to 6, so the end of the scope has to move along, or the second would be
// missed. The last "a" must stay out of it.
TEST(PlainSearch, SelectionOnlyStaysInsideTheSelection) {
  MemorySearchEditor e(QStringLiteral("a a a a"));
  e.selLine = 1, e.selCol = 3, e.selLen = 3; // "a a"
  e.answers = {TReplaceAnswer::ReplaceAll};
  TSearchOptions o = plain("a", "xx");
  o.SelectionOnly = true;
  PlainSearchReplace(e, o, true);
  EXPECT_EQ(e.Text(), QStringLiteral("a xx xx a"));
}

} // namespace

namespace {

// The text returned is one that a matching line must contain. Optional parts drop out ("TLists?"
// gives "TList"), and among pieces of equal length the first is taken ("ab*c" gives "a"). Ignoring
// case, it comes back in lower case. In "[^]q]" the first "]" belongs to the class, so "xyz"
// before it and "w" after it are separate pieces and the longer one wins.
TEST(SearchPattern, RequiredAsciiTextIsInEveryMatch) {
  struct Case {
    const char *pattern;
    bool regEx, caseSensitive;
    // An empty string means that no text can be demanded, so nothing may be ruled out by it.
    const char *required;
  } cases[] = {
      {"TList", false, true, "TList"},
      {"Begin", false, false, "begin"},
      {"TList", false, false, "tlist"},
      {"Task", false, false, "task"},
      {"Größe", false, true, ""},
      {"\\bTList\\b", true, true, "TList"},
      {"TLists?", true, true, "TList"},
      {"ab*c", true, true, "a"},
      {"(abc)?de", true, true, "de"},
      {"a|bcd", true, true, ""},
      {"(?i)abc", true, true, ""},
      {"[abc]+xyz[^]q]w", true, true, "xyz"},
      {"\\w+ Result\\b", true, true, " Result"},
      {"x{0}yz", true, true, "yz"},
      {"raise E\\w+", true, false, "raise e"},
      {"Raise\\s+Error", true, true, "Raise"},
      // escapes that take more than their letter, and classes with brackets inside
      {"\\x41", true, true, ""},
      {"a\\x{263A}bc", true, true, ""},
      {"\\p{Lu}", true, true, ""},
      {"(a)\\g{1}bc", true, true, ""},
      {"\\Qa.b\\E", true, true, ""},
      {"(x)\\1yz", true, true, ""},
      {"\\d+ Result\\b", true, true, " Result"},
      {"[[:alpha:]xyz]+", true, true, ""},
      {"[[:digit:]]ab", true, true, "ab"},
      // escaped signs stand for themselves, and a quantifier after one makes it optional
      {"\\d+\\.\\d+", true, true, "."},
      {"a\\.b\\?", true, true, "a.b?"},
      {"x\\.?y", true, true, "x"},
      {"\\(\\w+\\)", true, true, "("},
  };
  for (const Case &c : cases)
    EXPECT_EQ(TSearchPattern(QString::fromUtf8(c.pattern), c.regEx, c.caseSensitive).RequiredAscii(),
              QByteArray(c.required))
        << c.pattern;
}

// Without one text in every match, an expression's alternatives each give one: every match
// holds one of the set, so lines without any can be passed over. Whatever could let a match
// hold none (an empty or optional alternative, options inside the expression, verbs, quoting)
// gives no set.
TEST(SearchPattern, RequiredAsciiSetHoldsATextOfEveryMatch) {
  // A text that contains another of the set adds nothing: "begin|end|endif" gives "begin" and
  // "end", as each "endif" holds "end". What a look-behind sees lies outside the match and is left
  // out, so "(?<=:=)\s*nil" gives "nil". One alternative without a usable text empties the whole
  // set: "a|bcd" gives none, the single letter not being enough. Nine alternatives, as in the last
  // row, give none either.
  struct Case {
    const char *pattern;
    bool caseSensitive;
    // Compared as a list, so the texts must also come in the order of the alternatives.
    QList<QByteArray> set;
  } cases[] = {
      {"(begin|end)\\b", true, {"begin", "end"}},
      {"\\b(?:Begin|END);", false, {"begin", "end"}},
      {"(?<name>Begin|End)", true, {"Begin", "End"}},
      {"begin|end|endif", true, {"begin", "end"}},
      {"(beg[iI]n|end)", true, {"beg", "end"}},
      {"(foo|bar)+baz|qux{2}", true, {"baz", "qux"}},
      {"((be|en)gin|end(if)?)", true, {"gin", "end"}},
      {"(?<=:=)\\s*nil|end\\b", true, {"nil", "end"}},
      {"(x)\\1yz|abc", true, {"yz", "abc"}},
      {"a{0}bc|de", true, {"bc", "de"}},
      {"[|(]ab|cd", true, {"ab", "cd"}},
      {"\\|ab|c\\)d", true, {"|ab", "c)d"}},
      {"\\x41bc|\\p{Lu}de|(?<n>x)\\k<n>fg", true, {"bc", "de", "fg"}},
      {"(?|ab|cd)", true, {"ab", "cd"}},
      {"Gr\u00F6\u00DFe|end", false, {"gr", "end"}},
      {"TList", true, {"TList"}},
      {"Begin", false, {"begin"}},
      // nothing every match holds
      {"(begin|end)?;", true, {}},
      {"(begin|)x", true, {}},
      {"begin|", true, {}},
      {"a|bcd", true, {}},
      {"(?=begin)\\w+|end", true, {}},
      {"(?i)begin|end", true, {}},
      {"(?i:begin)|end", true, {}},
      {"(*ACCEPT)begin|end", true, {}},
      {"x\\Qa|b\\E|cd", true, {}},
      {"(?#c|d)ab|cd", true, {}},
      {"(a)?(?(1)bc|cd)", true, {}},
      {"(ab)|(?1)cd", true, {}},
      {"ab|cd|ef|gh|ij|kl|mn|op|qr", true, {}},
  };
  // The table has no column for regEx because each pattern here is built as an expression.
  for (const Case &c : cases)
    EXPECT_EQ(TSearchPattern(QString::fromUtf8(c.pattern), true, c.caseSensitive).RequiredAsciiSet(), c.set)
        << c.pattern;
}

} // namespace
