#include "util/CompactText.h"

#include "tests/util/Printing.h"

#include <gtest/gtest.h>

#include <memory>

namespace {
QString Q(const char16_t *s) { return QString::fromUtf16(s); }
} // namespace

// Every text comes back as it went in, held narrow exactly while each character fits in Latin-1,
// and compares equal to itself only.
TEST(CompactText, KeepsEveryTextAndTheNarrowFormOnlyWhereItFits) {
  struct Case {
    QString text;
    bool wide;
  };
  const Case cases[] = {
      {QString(), false},
      {QStringLiteral("/** A box */"), false},
      {Q(u"caf\u00e9 \u00ff\u0080\u0001"), false},      // the top of Latin-1, a C1 control, a low one
      {Q(u"\u0100"), true},                             // the first character beyond Latin-1
      {Q(u"plain text, then \u20ac"), true},            // wide only at the end
      {Q(u"\u4e2d\u6587 and ascii"), true},             // wide at the start
      {Q(u"a \U0001F600 b"), true},                     // a surrogate pair
      {QString(QChar(0)) + QStringLiteral("x"), false}, // a NUL character is a character
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    const TCompactText t(c.text);
    EXPECT_EQ(t.toString(), c.text);
    EXPECT_EQ(QString(t), c.text);
    EXPECT_EQ(t.size(), c.text.size());
    EXPECT_EQ(t.isEmpty(), c.text.isEmpty());
    EXPECT_EQ(t.isWide(), c.wide);
    EXPECT_TRUE(t == c.text);
    for (const Case &other : cases) {
      if (other.text != c.text) {
        EXPECT_FALSE(t == other.text) << other.text.toStdString();
      }
    }
    // Same length, one character apart, at the last place and beyond Latin-1.
    if (!c.text.isEmpty()) {
      QString changed = c.text;
      changed[changed.size() - 1] = QChar(changed.back().unicode() ^ 0x0101);
      EXPECT_TRUE(t != changed);
    }
  }
}

// Copies share the characters; each holder lets go of them on its own, and a new text given to
// one holder leaves the others as they were.
TEST(CompactText, CopiesLiveOnAfterTheOriginalChangesOrGoes) {
  const QString wide = Q(u"\u0394 delta");
  auto first = std::make_unique<TCompactText>(wide);
  TCompactText copy = *first;
  TCompactText assigned;
  assigned = *first;
  *first = QStringLiteral("other");
  EXPECT_EQ(first->toString(), QStringLiteral("other"));
  EXPECT_EQ(copy.toString(), wide);
  first.reset();
  EXPECT_EQ(assigned.toString(), wide);
  TCompactText moved = std::move(copy);
  EXPECT_TRUE(copy.isEmpty());
  EXPECT_EQ(moved.toString(), wide);
  moved = moved; // a self-assignment keeps the text
  EXPECT_EQ(moved.toString(), wide);
  assigned.clear();
  EXPECT_TRUE(assigned.isEmpty());
  EXPECT_EQ(moved.toString(), wide);
}

// Long texts are kept packed where that makes them smaller and still read, compare and copy as
// any other; a text below the packing length, or one without repeats, stays as it is.
TEST(CompactText, LongTextsReadAsTheyWentIn) {
  QString table;
  for (int i = 0; i < 4000; ++i)
    table += QStringLiteral("\"\\u%1\", null, ").arg(i % 16, 4, 16, QLatin1Char('0'));
  QString wideTable;
  for (int i = 0; i < 3000; ++i)
    wideTable += QString::fromUtf16(u"\u4e2d\u6587, ") + QString::number(i % 7);
  QString noise;
  unsigned seed = 1;
  for (int i = 0; i < 3000; ++i) {
    seed = seed * 1103515245u + 12345u;
    noise += QChar(char16_t(0x21 + (seed >> 16) % 0x5e));
  }
  const QString shortRepeat = QString(TCompactText::PackedFrom - 1, QLatin1Char('a'));
  struct Case {
    const char *what;
    QString text;
    bool packed;
  };
  const Case cases[] = {
      {"a table of escapes", table, true},
      {"a wide table", wideTable, true},
      {"one below the packing length", shortRepeat, false},
      {"at the packing length", shortRepeat + QLatin1Char('a'), true},
      {"no repeats", noise, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const TCompactText t(c.text);
    EXPECT_EQ(t.isPacked(), c.packed);
    EXPECT_EQ(t.size(), c.text.size());
    EXPECT_EQ(t.isWide(), c.text != QString::fromLatin1(c.text.toLatin1()));
    EXPECT_EQ(t.toString(), c.text);
    EXPECT_TRUE(t == c.text);
    for (qsizetype at : {qsizetype(0), c.text.size() / 2, c.text.size() - 1}) {
      QString changed = c.text;
      changed[at] = QChar(changed[at].unicode() ^ 1);
      EXPECT_TRUE(t != changed) << at;
    }
    EXPECT_TRUE(t != c.text.left(c.text.size() - 1));
    TCompactText copy = t;
    const TCompactText other(QStringLiteral("other"));
    copy = other;
    EXPECT_EQ(t.toString(), c.text);
    copy = t;
    EXPECT_EQ(copy.toString(), c.text);
  }
}
