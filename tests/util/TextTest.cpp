/*
 * Checks the small text helpers: replacing and splitting strings, comparing them, taking type
 * names apart, and a few questions to the system. Most tests are tables of input and expected
 * result walked by one loop, with SCOPED_TRACE or a streamed value naming the case that failed.
 * The expected values also fix the odd results at the edges, such as empty texts, unbalanced
 * brackets and positions out of range, which callers may depend on. The tests share no changing
 * state except the static members of Probe.
 */
#include "util/Text.h"

#include "platform/StringList.h"
#include "platform/ScriptedDialogs.h"

#include "tests/util/Printing.h"

#include <QSysInfo>
#include <gtest/gtest.h>

#include <memory>

#include <unistd.h>

namespace {

// The members a and b are the second and third argument of the function under test, and Q turns
// them from UTF-8 into QString.
struct Case3 {
  const char *text, *a, *b, *expected;
};

QString Q(const char *s) { return QString::fromUtf8(s); }

} // namespace

TEST(TextStrings, ReplaceAllScansOnceLeftToRight) {
  // In "aaa" the first two letters become "b" and the search goes on behind them, where a single
  // "a" is left, so the result is "ba". Searching the inserted text again would never end for "ab"
  // to "abab".
  const Case3 cases[] = {
      {"aaa", "aa", "b", "ba"},           // no overlap, no rescan
      {"abab", "ab", "abab", "abababab"}, // inserted text is not searched again
      {"Abc", "a", "x", "Abc"},           // case counts
      {"abc", "", "x", "abc"},            // an empty old changes nothing
      {"a;b;", ";", "", "ab"},            // an empty new deletes
      {"", "a", "b", ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ReplaceAll(Q(c.text), Q(c.a), Q(c.b)), Q(c.expected));
  }
}

TEST(TextStrings, SplitToListKeepsEveryPiece) {
  // A text with n separators gives n + 1 pieces, empty ones included: "a;b;" has two and gives
  // three. The empty text gives one empty piece, not an empty list.
  struct {
    const char *text;
    QStringList expected;
  } cases[] = {
      {"", {""}}, {";", {"", ""}}, {"a;b;", {"a", "b", ""}}, {"a;;b", {"a", "", "b"}}, {"abc", {"abc"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    // The list comes back as a pointer the caller has to free, hence the unique_ptr.
    std::unique_ptr<StringList> list(SplitToList(QLatin1Char(';'), Q(c.text)));
    EXPECT_EQ(list->toQStringList(), c.expected);
  }
}

// For LeftPart a negative number drops that many from the end, so -2 leaves four of six letters.
// For RightFrom it is the length to keep from the end. Positive positions in RightFrom count from
// one, so 3 starts at "c", and 0 gives the whole text. Numbers beyond the text are clipped and do
// not fail.
TEST(TextStrings, LeftPartAndRightFromCountNegativesFromTheEnd) {
  EXPECT_EQ(LeftPart("abcdef", -2), "abcd");
  EXPECT_EQ(LeftPart("abcdef", 2), "ab");
  EXPECT_EQ(LeftPart("abcdef", -9), "");
  EXPECT_EQ(LeftPart("abc", 9), "abc");
  EXPECT_EQ(RightFrom("abcdef", -2), "ef");
  EXPECT_EQ(RightFrom("abcdef", -1), "f");
  EXPECT_EQ(RightFrom("abcdef", 3), "cdef");
  EXPECT_EQ(RightFrom("abcdef", 0), "abcdef");
  EXPECT_EQ(RightFrom("abcdef", -9), "abcdef");
  EXPECT_EQ(RightFrom("abcdef", 7), "");
}

TEST(TextStrings, ComparisonsAndTests) {
  // The empty text is a special case: it does not even end with the empty string, although "a"
  // does.
  EXPECT_FALSE(EndsWith("", ""));
  EXPECT_TRUE(EndsWith("a", ""));
  EXPECT_TRUE(EndsWith("file.pas", ".pas"));
  EXPECT_FALSE(EndsWith("file.PAS", ".pas"));
  EXPECT_FALSE(EndsWith("as", "pas"));

  EXPECT_TRUE(SameTextEx("Hello World", "hELLO wORLD"));
  EXPECT_FALSE(SameTextEx(Q("Ärger"), Q("ärger"))); // only the basic Latin letters fold
  EXPECT_FALSE(SameTextEx("ab", "abc"));
  EXPECT_FALSE(SameTextEx("[", "{")); // 0x5B and 0x7B differ by 32 but are no letters

  EXPECT_EQ(WithTrailingChar("a", QLatin1Char(';')), "a;");
  EXPECT_EQ(WithTrailingChar("a;", QLatin1Char(';')), "a;");
  EXPECT_EQ(WithTrailingChar("", QLatin1Char(';')), ";");
  EXPECT_EQ(CountChar(QLatin1Char('a'), "banana"), 3);
  EXPECT_TRUE(IsDigit(QLatin1Char('7')));
  EXPECT_FALSE(IsDigit(QChar(0x0663))); // an Arabic-Indic digit is no digit here
}

// Only the full CR LF pair is replaced or escaped; a lone CR or LF passes through. UnescapeCRLF
// likewise leaves a single escaped LF alone, so it undoes what EscapeCRLF wrote. RemoveBlanks
// takes out spaces but no tabs, while Trim removes both, at the ends only.
TEST(TextStrings, LineBreaksAndQuotes) {
  EXPECT_EQ(CRLFToSemicolon("a\r\nb\rc\nd"), "a;b\rc\nd");
  EXPECT_EQ(SemicolonToCRLF("a;b;"), "a\r\nb\r\n");
  EXPECT_EQ(EscapeCRLF("one\r\ntwo\nthree"), "one\\r\\ntwo\nthree");
  EXPECT_EQ(UnescapeCRLF("one\\r\\ntwo\\n"), "one\r\ntwo\\n");
  EXPECT_EQ(UnescapeCRLF(EscapeCRLF("x\r\n\r\ny")), "x\r\n\r\ny");
  EXPECT_EQ(QuoteHTML("say \"hi\""), "say &quot;hi&quot;");
  EXPECT_EQ(RemoveBlanks(" a b  c "), "abc");
  EXPECT_EQ(RemoveBlanks("a\tb"), "a\tb");
  EXPECT_EQ(Trim(QStringLiteral("\t a b \r\n")), "a b");
}

TEST(TextStrings, NumbersAndWindowStates) {
  // Only the low eight bits count: 300 - 256 = 44, and -1 becomes 255.
  EXPECT_EQ(ByteToStr(300), "44");
  EXPECT_EQ(ByteToStr(-1), "255");
  EXPECT_EQ(StrToWindowState("0"), TWindowState::wsNormal);
  EXPECT_EQ(StrToWindowState("1"), TWindowState::wsMinimized);
  EXPECT_EQ(StrToWindowState("2"), TWindowState::wsMaximized);
  // The empty string gives the same state as "2", not the normal one.
  EXPECT_EQ(StrToWindowState(""), TWindowState::wsMaximized);
  EXPECT_EQ(Max3(1, 7, 3), 7);
  EXPECT_EQ(Min3(4, -2, 3), -2);
}

TEST(TextStrings, WordBreakCharactersAndFirstWord) {
  // The values sit at the borders of the ranges: 47 and 58 lie just outside the digits, 64 and 91
  // outside the capitals, 96 and 123 outside the small letters. The second table holds the
  // neighbours on the inner side, and the underscore belongs to the word.
  const char16_t breaks[] = {0, 32, 47, 58, 64, 91, 94, 96, 123, 126, 167, 176, 180};
  for (char16_t c : breaks)
    EXPECT_TRUE(IsWordBreakChar(QChar(c))) << int(c);
  const char16_t word[] = {'0', '9', 'A', 'Z', '_', 'a', 'z', 127, 166, 177, 228, 0x4E2D};
  for (char16_t c : word)
    EXPECT_FALSE(IsWordBreakChar(QChar(c))) << int(c);

  EXPECT_EQ(FirstWord("  Zähler := 0"), Q("Zähler"));
  EXPECT_EQ(FirstWord("abc.def"), "abc");
  // Leading spaces are skipped, but not other breaks: the bracket ends the word before it has
  // begun.
  EXPECT_EQ(FirstWord(" (x)"), "");
}

TEST(TextStrings, AddStringsUniqueUsesTheListsOwnSearch) {
  StringList list{"Alpha", "beta"};
  // "ALPHA" is left out because the list's own search finds "Alpha" without regard to case. The
  // second "gamma" finds the first one just added.
  const StringList other{"ALPHA", "gamma", "beta", "gamma"};
  AddStringsUnique(&list, &other);
  EXPECT_EQ(list.toQStringList(), (QStringList{"Alpha", "beta", "gamma"}));
  // Adding a list to itself finds each entry already there, and a null on either side leaves the
  // list as it is.
  AddStringsUnique(&list, &list);
  EXPECT_EQ(list.Count(), 3);
  AddStringsUnique(nullptr, &other);
  AddStringsUnique(&list, nullptr);
  EXPECT_EQ(list.Count(), 3);
}

TEST(TextNames, ClassAndTypeNames) {
  struct {
    const char *in, *simpleClass, *withoutPackage;
  } cases[] = {
      {"a.b.Outer$Inner", "Inner", "Inner"},
      {"a.b.List<T>", "List", "List<T>"},
      {"java.util.Map<java.lang.String,X>", "String,X>", "String,X>"},
      {"<T>", "<T>", "<T>"}, // "<" in the first place is kept
      {"Outer$Mid$Inner", "Mid$Inner", "Mid$Inner"},
      {"Plain", "Plain", "Plain"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(ExtractSimpleClassName(Q(c.in)), Q(c.simpleClass));
    EXPECT_EQ(WithoutPackage(Q(c.in)), Q(c.withoutPackage));
  }
}

TEST(TextNames, GenericsEllipsesAndBrackets) {
  // The generic part runs from behind the first "<" up to, but without, the last character,
  // whatever that is. For List<String> this drops the ">", for the text with an ellipsis only its
  // last dot. In "a>b<c" no ">" follows the "<", so it has no generic part, yet GenericToT still
  // replaces from the "<" on.
  const struct {
    const char *in, *noGeneric, *genericPart, *cut, *toT;
  } cases[] = {
      {"Map<K,List<V>>...", "Map", "K,List<V>>..", "Map<K,List<V>>", "Map<T>"},
      {"List<String>", "List", "String", "List<String>", "List<T>"},
      {"int[]", "int[]", "", "int", "int[]"},
      {"String...", "String", "", "String", "String..."},
      {"int[]...", "int[]", "", "int", "int[]..."},
      {"a>b<c", "a>b<c", "", "a>b<c", "a>b<T>"},
      {"Plain", "Plain", "", "Plain", "Plain"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(WithoutGenericAndEllipsis(Q(c.in)), Q(c.noGeneric));
    EXPECT_EQ(GetGenericPart(Q(c.in)), Q(c.genericPart));
    EXPECT_EQ(CutAtBracketOrEllipsis(Q(c.in)), Q(c.cut));
    EXPECT_EQ(GenericToT(Q(c.in)), Q(c.toT));
  }
}

TEST(TextNames, PackagesAndSimpleNames) {
  EXPECT_EQ(ExtractPackage("java.lang.String"), "java.lang");
  EXPECT_EQ(ExtractPackage("String"), "");
  EXPECT_EQ(ExtractSimpleName("java.lang.String"), "String");
  EXPECT_EQ(ExtractSimpleName("String"), "String");
  const QString longPart(300, QLatin1Char('x'));
  // The simple name is limited to 255 characters, so 300 are cut and not refused.
  EXPECT_EQ(ExtractSimpleName("pkg." + longPart), QString(255, QLatin1Char('x')));
}

TEST(TextNames, SimpleTypes) {
  for (const char *t :
       {"integer", "double", "boolean", "char", "real", "word", "byte", "shortint", "int", "float", "long", "short"})
    EXPECT_TRUE(IsSimpleType(t)) << t;
  // Case counts for the simple types, so "Integer" is none. The word string is accepted by the
  // second function only, and there in different spellings.
  for (const char *t : {"Integer", "string", "String", "longint", ""})
    EXPECT_FALSE(IsSimpleType(t)) << t;
  for (const char *t : {"STRING", "String", "string", "java.lang.String", "char"})
    EXPECT_TRUE(IsSimpleTypeOrString(t)) << t;
  EXPECT_FALSE(IsSimpleTypeOrString("java.lang.Object"));
}

TEST(TextNames, VisibilityTexts) {
  EXPECT_EQ(VisibilityToStr(viPrivate), "private");
  EXPECT_EQ(VisibilityToStr(viProtected), "protected");
  EXPECT_EQ(VisibilityToStr(viPublic), "public");
  EXPECT_EQ(VisibilityToStr(viPublished), "");
}

namespace {
// Looks from its destructor at the variable that pointed to it. The members are static because the
// result has to be read after the object is gone.
struct Probe {
  static Probe **variable;
  static bool clearedBeforeFree;
  ~Probe() { clearedBeforeFree = *variable == nullptr; }
};
Probe **Probe::variable = nullptr;
bool Probe::clearedBeforeFree = false;
} // namespace

TEST(TextSystem, FreeAndNilObjClearsTheVariableBeforeFreeing) {
  Probe *p = new Probe;
  // Must be set before the object is freed, since the destructor reads through it. It points to p
  // itself and not to the object, so it sees p change.
  Probe::variable = &p;
  FreeAndNilObj(p);
  EXPECT_EQ(p, nullptr);
  EXPECT_TRUE(Probe::clearedBeforeFree);
  FreeAndNilObj(p); // nothing to free
  EXPECT_EQ(p, nullptr);
}

TEST(TextSystem, VersionsAndRights) {
  EXPECT_TRUE(IsVistaOrLater());
  EXPECT_TRUE(IsNT6OrLater());
  EXPECT_TRUE(IsWindows10());
  EXPECT_TRUE(GetWindowsVersionName().contains(QSysInfo::kernelVersion())) << GetWindowsVersionName().toStdString();
  EXPECT_EQ(IsAdmin(), geteuid() == 0);
  EXPECT_FALSE(IsInBuiltinGroup(546));
  EXPECT_FALSE(IsCtrlPressed()); // headless: no keyboard
}

TEST(TextSystem, ErrorMsgShowsAnErrorBoxWithOk) {
  // Must exist before ErrorMsg is called, as it records the dialog and the test reads the entry
  // from it.
  ScriptedDialogs dialogs;
  ErrorMsg("Kaputt");
  // ASSERT ends the test if no question was recorded, so the lines below do not index an empty
  // list.
  ASSERT_EQ(dialogs.questions.size(), 1);
  EXPECT_EQ(dialogs.questions[0].text, "Kaputt");
  EXPECT_EQ(dialogs.questions[0].type, TMsgDlgType::mtError);
  EXPECT_EQ(dialogs.questions[0].buttons, TMsgDlgButtons(mbOK));
}
