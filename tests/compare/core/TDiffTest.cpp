#include "compare/core/TDiff.h"
#include "compare/core/TLineFlags.h"
#include "compare/core/TLineTable.h"
#include "compare/core/TLinesCopy.h"
#include "util/SourceFile.h"

#include <QElapsedTimer>
#include <QFile>
#include "common/TestDir.h"
#include <QString>
#include <algorithm>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace {

// One line a character: "abc" stands for the three lines a, b and c.
std::vector<qint32> Seq(const char *lines) {
  std::vector<qint32> result;
  for (const char *p = lines; *p; ++p)
    result.push_back(qint32(*p));
  return result;
}

// An empty vector may have no data at all, which the engine takes for a missing array.
PIntArray Data(const std::vector<qint32> &v) {
  static const qint32 none = 0;
  return v.empty() ? &none : v.data();
}

std::vector<TChangeRec> Changes(const TDiff &diff) {
  std::vector<TChangeRec> records;
  for (int i = 0; i < diff.ChangeCount(); ++i)
    records.push_back(diff.GetChanges(i));
  return records;
}

// The records of a and b; an engine that takes the sequences over finds the same ones.
std::vector<TChangeRec> Records(TDiff &diff, const std::vector<qint32> &a, const std::vector<qint32> &b) {
  EXPECT_TRUE(diff.Execute(Data(a), Data(b), int(a.size()), int(b.size())));
  const std::vector<TChangeRec> records = Changes(diff);
  TDiff owning;
  EXPECT_TRUE(owning.Execute(std::vector<qint32>(a), std::vector<qint32>(b)));
  EXPECT_EQ(Changes(owning), records);
  return records;
}

std::string Describe(const std::vector<TChangeRec> &records) {
  static const char *kinds[] = {"ckAdd", "ckDelete", "ckModify"};
  std::string s;
  for (const TChangeRec &r : records)
    s += std::string(kinds[r.Kind]) + "(" + std::to_string(r.x) + "," + std::to_string(r.y) + "," +
         std::to_string(r.Range) + ") ";
  return s;
}

// Length of the longest common subsequence, by the full table.
int LcsLength(const std::vector<qint32> &a, const std::vector<qint32> &b) {
  std::vector<std::vector<int>> t(a.size() + 1, std::vector<int>(b.size() + 1, 0));
  for (size_t i = 1; i <= a.size(); ++i)
    for (size_t j = 1; j <= b.size(); ++j)
      t[i][j] = a[i - 1] == b[j - 1] ? t[i - 1][j - 1] + 1 : std::max(t[i - 1][j], t[i][j - 1]);
  return t[a.size()][b.size()];
}

// Applies the records to a; fails the test when they are out of order, out of bounds, or leave
// a line of a paired with an unequal line of b.
std::vector<qint32> Apply(const std::vector<qint32> &a, const std::vector<qint32> &b,
                          const std::vector<TChangeRec> &records, const std::string &context) {
  std::vector<qint32> out;
  int i = 0, j = 0;
  for (const TChangeRec &r : records) {
    EXPECT_GE(r.Range, 1) << context;
    EXPECT_GE(r.x, i) << context; // ascending, no overlap
    if (r.Range < 1 || r.x < i)
      return {};
    while (i < r.x && i < int(a.size())) {
      out.push_back(a[size_t(i++)]);
      ++j;
    }
    switch (r.Kind) {
    case ckAdd:
      EXPECT_EQ(r.y, j) << context;
      for (int k = 0; k < r.Range && r.y + k < int(b.size()); ++k)
        out.push_back(b[size_t(r.y + k)]);
      j = r.y + r.Range;
      break;
    case ckModify:
      EXPECT_EQ(r.y, j) << context;
      for (int k = 0; k < r.Range && r.y + k < int(b.size()); ++k)
        out.push_back(b[size_t(r.y + k)]);
      i = r.x + r.Range;
      j = r.y + r.Range;
      break;
    case ckDelete:
      EXPECT_EQ(r.y, 0) << context;
      i = r.x + r.Range;
      break;
    }
    EXPECT_LE(i, int(a.size())) << context;
    EXPECT_LE(j, int(b.size())) << context;
  }
  while (i < int(a.size()))
    out.push_back(a[size_t(i++)]);
  return out;
}

int EditCount(const std::vector<TChangeRec> &records) {
  int n = 0;
  for (const TChangeRec &r : records)
    n += r.Kind == ckModify ? 2 * r.Range : r.Range;
  return n;
}

} // namespace

TEST(TDiffExecute, GivesTheChangeRecordsOfSmallCases) {
  struct Case {
    const char *a, *b;
    std::vector<TChangeRec> expected;
  };
  const Case cases[] = {
      {"", "", {}},
      {"abc", "abc", {}},
      {"abc", "axc", {{ckModify, 1, 1, 1}}},
      {"a", "ab", {{ckAdd, 1, 1, 1}}},
      {"ab", "a", {{ckDelete, 1, 0, 1}}},
      {"pq", "rs", {{ckModify, 0, 0, 2}}},
      {"", "ab", {{ckAdd, 0, 0, 2}}},
      {"ab", "", {{ckDelete, 0, 0, 2}}},
      {"abc", "xabc", {{ckAdd, 0, 0, 1}}},
      {"xabc", "abc", {{ckDelete, 0, 0, 1}}},
      // More lines replaced on one side: the rest of the gap is added or deleted after them.
      {"apqb", "axyzb", {{ckModify, 1, 1, 2}, {ckAdd, 3, 3, 1}}},
      {"apqrb", "axb", {{ckModify, 1, 1, 1}, {ckDelete, 2, 0, 2}}},
      {"abcdef", "abXdeYf", {{ckModify, 2, 2, 1}, {ckAdd, 5, 5, 1}}},
      {"aXbYc", "abc", {{ckDelete, 1, 0, 1}, {ckDelete, 3, 0, 1}}},
  };
  for (const Case &c : cases) {
    TDiff diff;
    const auto records = Records(diff, Seq(c.a), Seq(c.b));
    EXPECT_EQ(records, c.expected) << c.a << " / " << c.b << ": " << Describe(records);
  }
}

TEST(TDiffExecute, RefusesAMissingArrayAndDropsEarlierRecords) {
  TDiff diff;
  const auto a = Seq("abc"), b = Seq("axc");
  ASSERT_EQ(Records(diff, a, b).size(), 1u);
  EXPECT_FALSE(diff.Execute(nullptr, b.data(), 0, int(b.size())));
  EXPECT_EQ(diff.ChangeCount(), 0);
  EXPECT_FALSE(diff.Execute(a.data(), nullptr, int(a.size()), 0));
  EXPECT_EQ(diff.ChangeCount(), 0);
  EXPECT_EQ(diff.GetChanges(0), TChangeRec{});
  // The same engine compares again afterwards.
  EXPECT_EQ(Records(diff, a, b), (std::vector<TChangeRec>{{ckModify, 1, 1, 1}}));
}

// A line edited inside a run of equal lines stays one replaced line: the shortest script whose
// deleted line lies elsewhere in the run has as many edits, but two hunks far apart, and the
// window would show an added and a deleted line instead of a changed one.
TEST(TDiffExecute, KeepsAnEditInARunOfEqualLinesInOneHunk) {
  struct Case {
    const char *a, *b;
    std::vector<TChangeRec> expected;
  };
  const Case cases[] = {
      {"aaaaaaaa", "aaaxaaaa", {{ckModify, 3, 3, 1}}},
      {"aaaaaaaa", "xaaaaaaa", {{ckModify, 0, 0, 1}}},
      {"paaaaaaq", "paaxaaaq", {{ckModify, 3, 3, 1}}},
      {"aaaaaaaab", "aaxaaaaab", {{ckModify, 2, 2, 1}}},
      {"baaaaaaaa", "baaaaaaxa", {{ckModify, 7, 7, 1}}},
      {"aaaaaaaa", "aaxyaaaa", {{ckModify, 2, 2, 2}}},
      {"aaaaaaaa", "axaaaaya", {{ckModify, 1, 1, 1}, {ckModify, 6, 6, 1}}},
      {"xaaaaaay", "aaaaaaaa", {{ckModify, 0, 0, 1}, {ckModify, 7, 7, 1}}},
      // A line added or deleted in a run, with nothing opposite, stays at the run's end.
      {"aaaab", "aaab", {{ckDelete, 3, 0, 1}}},
      {"aaab", "aaaab", {{ckAdd, 3, 3, 1}}},
  };
  for (const Case &c : cases) {
    TDiff diff;
    const auto records = Records(diff, Seq(c.a), Seq(c.b));
    EXPECT_EQ(records, c.expected) << c.a << " / " << c.b << ": " << Describe(records);
  }
}

// The same as runs grow past the flags' words of 64 lines, with the edits on either side of a
// word's edge: each edited line stays one replaced line where it stands, and a line added or
// deleted with nothing opposite stays at the run's end.
TEST(TDiffExecute, KeepsEditsInLongRunsWhereTheyStand) {
  for (const int run : {63, 64, 65, 127, 128, 129, 200}) {
    const std::string a = std::string(size_t(run), 'a') + "b";
    std::vector<int> places{2, 62, 63, 64, 65, 126, 127, 128, run - 2, run - 1};
    places.erase(std::remove_if(places.begin(), places.end(), [&](int p) { return p >= run; }), places.end());
    struct Case {
      std::string b;
      std::vector<TChangeRec> expected;
    };
    std::vector<Case> cases{{std::string(size_t(run - 1), 'a') + "b", {{ckDelete, run - 1, 0, 1}}},
                            {std::string(size_t(run + 1), 'a') + "b", {{ckAdd, run, run, 1}}}};
    for (const int p : places) {
      std::string b = a;
      b[size_t(p)] = 'x';
      cases.push_back({b, {{ckModify, p, p, 1}}});
      for (const int q : places)
        if (q > p + 1) {
          std::string c = b;
          c[size_t(q)] = 'x';
          cases.push_back({c, {{ckModify, p, p, 1}, {ckModify, q, q, 1}}});
        }
    }
    for (const Case &c : cases) {
      TDiff diff;
      const auto records = Records(diff, Seq(a.c_str()), Seq(c.b.c_str()));
      EXPECT_EQ(records, c.expected) << a << " / " << c.b << ": " << Describe(records);
    }
  }
}

// The word-at-a-time walks give what walking the flags one at a time gives, for ranges that
// end anywhere in a word, flags sparse and dense, from every place and past the end.
TEST(TLineFlags, WalksAsOneFlagAtATime) {
  std::mt19937 random(64);
  for (int round = 0; round < 400; ++round) {
    const size_t n = random() % 300;
    const unsigned density = 1 + random() % 60;
    std::vector<bool> plain(n);
    TLineFlags flags(n);
    for (size_t i = 0; i < n; ++i)
      if (random() % 64 < density) {
        plain[i] = true;
        flags.Set(i);
      }
    const std::string context = "n " + std::to_string(n) + ", round " + std::to_string(round);
    for (size_t i = 0; i <= n + 2; ++i) {
      size_t next = std::min(i, n);
      while (next < n && !plain[next])
        ++next;
      ASSERT_EQ(flags.NextSet(i, n), next) << context << ", from " << i;
      for (size_t k = 0; k <= 5; ++k) {
        // k unchanged lines passed: the changed ones before each, then the line itself
        size_t j = i;
        for (size_t t = 0; t < k; ++t) {
          while (j < n && plain[j])
            ++j;
          ++j;
        }
        ASSERT_EQ(flags.AfterClear(i, k, n), j) << context << ", from " << i << ", k " << k;
      }
      const size_t far = random() % 130;
      ASSERT_EQ(flags.AfterClear(i, far, n), [&] {
        size_t j = i;
        for (size_t t = 0; t < far; ++t) {
          while (j < n && plain[j])
            ++j;
          ++j;
        }
        return j;
      }()) << context;
      if (i <= n)
        for (size_t to = i; to <= n; to += 1 + random() % 40) {
          size_t clear = 0;
          for (size_t t = i; t < to; ++t)
            clear += !plain[t];
          ASSERT_EQ(flags.ClearIn(i, to), clear) << context << ", [" << i << ", " << to << ")";
        }
    }
    for (size_t i = 0; i < n; ++i) {
      ASSERT_EQ(flags[i], bool(plain[i])) << context;
      flags.Reset(i);
      ASSERT_FALSE(flags[i]) << context;
    }
  }
}

// Every result is a valid script from a to b of the shortest length: checked against the full
// LCS table on random pairs; few distinct lines make many ties and long diagonals.
TEST(TDiffExecute, FindsAShortestScriptOnRandomPairs) {
  std::mt19937 random(20261215);
  TDiff diff;
  for (int round = 0; round < 30000; ++round) {
    const int alphabet = 1 + int(random() % (round % 3 == 0 ? 2 : 6));
    const int n = int(random() % 16), m = int(random() % 16);
    std::vector<qint32> a(static_cast<size_t>(n)), b(static_cast<size_t>(m));
    for (auto &v : a)
      v = qint32(random() % alphabet);
    for (auto &v : b)
      v = qint32(random() % alphabet);
    // Half of the pairs are edits of one another, as files are.
    if (round % 2 && n > 0) {
      b = a;
      for (int e = int(random() % 4); e >= 0; --e) {
        const size_t at = random() % (b.size() + 1);
        if (random() % 2 && at < b.size())
          b.erase(b.begin() + long(at));
        else
          b.insert(b.begin() + long(at), qint32(random() % (alphabet + 2)));
      }
    }
    std::string context;
    for (auto v : a)
      context += char('a' + v);
    context += " / ";
    for (auto v : b)
      context += char('a' + v);
    // Far-apart values, as raw hashes are, take the engine's other way of finding common lines.
    if (round % 5 == 4) {
      for (auto *seq : {&a, &b})
        for (auto &v : *seq)
          v = qint32(quint32(v) * 2654435761u);
    }
    const auto records = Records(diff, a, b);
    context += ": " + Describe(records);
    ASSERT_EQ(Apply(a, b, records, context), b) << context;
    ASSERT_EQ(EditCount(records), int(a.size() + b.size()) - 2 * LcsLength(a, b)) << context;
  }
}

TEST(TDiffExecute, FindsAShortestScriptOnLargerPairs) {
  std::mt19937 random(7);
  TDiff diff;
  for (int round = 0; round < 40; ++round) {
    const int n = 100 + int(random() % 400);
    std::vector<qint32> a(static_cast<size_t>(n));
    for (auto &v : a)
      v = qint32(random() % 8);
    std::vector<qint32> b = a;
    for (int e = int(random() % 60); e >= 0; --e) {
      const size_t at = random() % (b.size() + 1);
      if (random() % 2 && at < b.size())
        b[at] = qint32(random() % 12);
      else
        b.insert(b.begin() + long(at), qint32(random() % 12));
    }
    const auto records = Records(diff, a, b);
    ASSERT_EQ(Apply(a, b, records, "round " + std::to_string(round)), b);
    ASSERT_EQ(EditCount(records), int(a.size() + b.size()) - 2 * LcsLength(a, b)) << round;
  }
}

// The search processes events: progress comes while it runs, and a comparison asked for from
// there is refused without disturbing the running one.
TEST(TDiffExecute, ReportsProgressAndRefusesToStartAgainWhileRunning) {
  std::mt19937 random(3);
  std::vector<qint32> a(8000), b(8000);
  for (auto &v : a)
    v = qint32(random() % 4);
  for (auto &v : b)
    v = qint32(random() % 4);
  TDiff diff;
  diff.SetProgressInterval(1);
  std::vector<int> reports;
  bool nestedResult = true;
  diff.SetOnProgress([&](QObject *sender, int percent) {
    EXPECT_EQ(sender, &diff);
    reports.push_back(percent);
    if (reports.size() == 1)
      nestedResult = diff.Execute(a.data(), a.data(), 2, 2);
  });
  ASSERT_TRUE(diff.Execute(a.data(), b.data(), int(a.size()), int(b.size())));
  ASSERT_FALSE(reports.empty());
  EXPECT_FALSE(nestedResult);
  EXPECT_GE(reports.front(), 0);
  EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end()));
  std::vector<TChangeRec> records;
  for (int i = 0; i < diff.ChangeCount(); ++i)
    records.push_back(diff.GetChanges(i));
  EXPECT_EQ(Apply(a, b, records, "large"), b);
}

TEST(HashLine, HashesTheLowBytesWithTheOptions) {
  struct Case {
    QString s;
    bool ignoreCase, ignoreBlanks;
    quint32 expected;
  };
  const Case cases[] = {
      {QString(), false, false, 0},
      {QStringLiteral("123456789"), false, false, 0xCBF43926u}, // the CRC-32 check value
      {QStringLiteral(" \t "), false, true, 0},
      {QStringLiteral("1 2\t3456789"), false, true, 0xCBF43926u},
      {QStringLiteral("ABC"), true, false, quint32(HashLine(QStringLiteral("abc"), false, false))},
  };
  for (const Case &c : cases)
    EXPECT_EQ(quint32(HashLine(c.s, c.ignoreCase, c.ignoreBlanks)), c.expected) << c.s.toStdString();

  const QString spaced = QStringLiteral("Begin  x"), plain = QStringLiteral("beginx");
  EXPECT_EQ(HashLine(spaced, true, true), HashLine(plain, true, true));
  EXPECT_NE(HashLine(spaced, false, false), HashLine(plain, false, false));
  EXPECT_NE(HashLine(spaced, true, false), HashLine(plain, true, false));
  EXPECT_NE(HashLine(spaced, false, true), HashLine(plain, false, true));
  // Only the low byte counts: the euro sign hashes like the not sign.
  EXPECT_EQ(HashLine(QStringLiteral("\u20AC"), false, false), HashLine(QStringLiteral("\u00AC"), false, false));
}

TEST(LineIds, GivesEqualIdsExactlyToEqualNormalisedLines) {
  const QStringList left = {QStringLiteral("\u20AC 1"), QStringLiteral("Begin  x"), QStringLiteral("a"),
                            QStringLiteral("a")};
  const QStringList right = {QStringLiteral("\u00AC 1"), QStringLiteral("beginx"), QStringLiteral("\tA"), QString()};
  struct Case {
    bool ignoreCase, ignoreBlanks;
    bool same[4]; // left[i] against right[i]
  };
  const Case cases[] = {
      {false, false, {false, false, false, false}},
      {true, false, {false, false, false, false}},
      {false, true, {false, false, false, false}},
      {true, true, {false, true, true, false}},
  };
  for (const Case &c : cases) {
    const TLineIds ids = LineIds(left, right, c.ignoreCase, c.ignoreBlanks);
    ASSERT_EQ(ids.Ids1.size(), 4u);
    ASSERT_EQ(ids.Ids2.size(), 4u);
    EXPECT_EQ(ids.Ids1[2], ids.Ids1[3]);
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(ids.Ids1[size_t(i)] == ids.Ids2[size_t(i)], c.same[i])
          << i << " case " << c.ignoreCase << " blanks " << c.ignoreBlanks;
  }
}

// Lines that differ only in their characters' high bytes still differ as lines.
TEST(LineIds, KeepsFilesThatDifferOnlyInHighBytesApart) {
  const QStringList left = {QStringLiteral("x := '\u20AC';"), QStringLiteral("end.")};
  const QStringList right = {QStringLiteral("x := '\u00AC';"), QStringLiteral("end.")};
  const TLineIds ids = LineIds(left, right, false, false);
  TDiff diff;
  ASSERT_TRUE(diff.Execute(ids.Ids1.data(), ids.Ids2.data(), 2, 2));
  ASSERT_EQ(diff.ChangeCount(), 1);
  EXPECT_EQ(diff.GetChanges(0), (TChangeRec{ckModify, 0, 0, 1}));
}

// diffdump splits the decoded text itself; its lines must be the compare copies' lines.
TEST(LineViews, SplitsLikeTheCompareCopies) {
  const QString texts[] = {
      QString(),
      QStringLiteral("a"),
      QStringLiteral("a\n"),
      QStringLiteral("a\r\nb"),
      QStringLiteral("a\rb\r"),
      QStringLiteral("\n\n"),
      QStringLiteral("\r\n\r\n\r"),
      QStringLiteral("1234567\n12345678\r\n123456789\r"),
      QStringLiteral("abcdefghijklmnop\rqrstuvwxyz0123456789\n\nlast line without a break"),
      QStringLiteral("\u20AC\u00E4\u00DF ok\r\n\r\n"),
  };
  for (const QString &text : texts) {
    const std::vector<QStringView> views = LineViews(text);
    const QStringList lines = SourceFile::SplitLines(text);
    ASSERT_EQ(views.size(), size_t(lines.size())) << text.toStdString();
    for (size_t i = 0; i < views.size(); ++i)
      EXPECT_EQ(views[i].toString(), lines[qsizetype(i)]) << text.toStdString() << " line " << i;
  }
}

namespace {

std::vector<TChangeRec> Shifted(TDiff &diff, const TTrimmedLineIds &ids) {
  std::vector<TChangeRec> records = Records(diff, ids.Ids1, ids.Ids2);
  for (TChangeRec &r : records) {
    r.x += ids.Head;
    if (r.Kind != ckDelete)
      r.y += ids.Head;
  }
  return records;
}

// A text of lines from a few words, with every kind of line break, ending in one or not.
QString RandomText(std::mt19937 &random, int lines) {
  static const char *words[] = {"", "a", "b", "ab", "begin", "end;"};
  static const char *breaks[] = {"\n", "\r\n", "\r"};
  QString text;
  for (int i = 0; i < lines; ++i) {
    text += QLatin1String(words[random() % 6]);
    if (i + 1 < lines || random() % 2)
      text += QLatin1String(breaks[random() % 3]);
  }
  return text;
}

} // namespace

// Cutting the equal head and tail before the ids are made changes no record: the same records
// as the ids of all lines give, from the text and from its bytes alike.
TEST(TrimmedLineIds, GiveTheRecordsOfTheWholeLines) {
  std::mt19937 random(38);
  TDiff diff;
  for (int round = 0; round < 3000; ++round) {
    const QString a = RandomText(random, int(random() % 12));
    QString b = a;
    if (round % 3) {
      b = RandomText(random, int(random() % 4)); // an edit somewhere in a
      const qsizetype at = a.isEmpty() ? 0 : qsizetype(random() % quint32(a.size() + 1));
      b = a.left(at) + b + a.mid(at + qsizetype(random() % 3));
    }
    const std::string context = (a + QStringLiteral(" / ") + b).toStdString();
    const TLineIds all = LineIds(LineViews(a), LineViews(b), false, false);
    const std::vector<TChangeRec> expected = Records(diff, all.Ids1, all.Ids2);
    const TTrimmedLineIds text = TrimmedLineIds(QStringView(a), QStringView(b));
    EXPECT_EQ(text.Lines1, int(all.Ids1.size())) << context;
    EXPECT_EQ(text.Lines2, int(all.Ids2.size())) << context;
    ASSERT_EQ(Describe(Shifted(diff, text)), Describe(expected)) << context;
    const QByteArray a8 = a.toLatin1(), b8 = b.toLatin1();
    const TTrimmedLineIds bytes = TrimmedLineIds(QByteArrayView(a8), QByteArrayView(b8));
    EXPECT_EQ(bytes.Head, text.Head) << context;
    EXPECT_EQ(bytes.Tail, text.Tail) << context;
    ASSERT_EQ(Describe(Shifted(diff, bytes)), Describe(expected)) << context;
  }
}

// Files are compared as the editor reads them: a UTF-8 and an ANSI file of one text are equal,
// a byte-order mark is no part of the first line, and UTF-16 is decoded.
TEST(TrimmedLineIds, ReadFilesOfEveryEncodingAsTheirText) {
  TTestDir dir;
  const QString text = QStringLiteral("unit \u00C4;\r\nbegin\r\n  x := '\u00DF';\r\nend.\r\n");
  const auto file = [&](const char *name, const QByteArray &bytes) {
    QFile f(dir.filePath(QLatin1String(name)));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return f.fileName();
  };
  const QString utf8 = file("utf8.pas", text.toUtf8());
  const QString bom = file("bom.pas", "\xEF\xBB\xBF" + text.toUtf8());
  const QString ansi = file("ansi.pas", text.toLatin1());
  QByteArray utf16("\xFF\xFE", 2);
  utf16.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
  const QString wide = file("utf16.pas", utf16);
  const QString changed =
      file("changed.pas", QString(text).replace(QStringLiteral("begin"), QStringLiteral("BEGIN")).toUtf8());
  for (const QString &other : {bom, ansi, wide}) {
    const TTrimmedLineIds ids = FileLineIds(utf8, other);
    EXPECT_EQ(ids.Head, 4) << other.toStdString();
    EXPECT_TRUE(ids.Ids1.empty() && ids.Ids2.empty()) << other.toStdString();
  }
  const TTrimmedLineIds ids = FileLineIds(ansi, changed);
  EXPECT_EQ(ids.Head, 1);
  EXPECT_EQ(ids.Tail, 2);
  EXPECT_EQ(ids.Ids1.size(), 1u);
  EXPECT_NE(ids.Ids1, ids.Ids2);
}

// A compare side's copy: one LF after each line, whatever breaks the text had, and a cursor
// that walks the lines in order.
TEST(TLinesCopy, SplitsAtEveryLineBreakAndWalksTheLines) {
  struct Case {
    const char *text;
    QStringList lines;
  };
  const Case cases[] = {
      {"", {}},
      {"\n", {""}},
      {"a", {"a"}},
      {"a\r\nb\rc\nd", {"a", "b", "c", "d"}},
      {"a\r\n\r\n", {"a", ""}},
      {"\r\r\n\n", {"", "", ""}},
      {"\xC3\xA4x\n\xE2\x82\xAC", {QString::fromUtf8("\xC3\xA4x"), QString::fromUtf8("\xE2\x82\xAC")}},
  };
  for (const Case &c : cases) {
    const QString text = QString::fromUtf8(c.text);
    const TLinesCopy copy = TLinesCopy::FromText(text);
    EXPECT_EQ(copy.Lines(), c.lines) << c.text;
    EXPECT_EQ(copy.Count(), int(c.lines.size())) << c.text;
    EXPECT_EQ(copy.Bytes(), c.lines.isEmpty() ? QByteArray() : (c.lines.join('\n') + '\n').toUtf8()) << c.text;
    EXPECT_EQ(TLinesCopy::FromUtf8(QByteArrayView(text.toUtf8())).Lines(), c.lines) << c.text;
    const TLinesCopy taken = TLinesCopy::Take(text.toUtf8());
    EXPECT_EQ(taken.Bytes(), copy.Bytes()) << c.text;
    EXPECT_EQ(taken.Count(), copy.Count()) << c.text;
  }
  TLinesCopy::TBreaks breaks;
  TLinesCopy::Take(QByteArray("a\r\nb\rc\nd\r\n\r"), &breaks);
  EXPECT_EQ(breaks.crlf, 2);
  EXPECT_EQ(breaks.lf, 1);
  EXPECT_EQ(breaks.cr, 2);
  // An editor's rows: the part after the last break is a row too; some rows can be left out.
  EXPECT_EQ(TLinesCopy::FromUtf8("a\nb\n", true).Lines(), (QStringList{"a", "b", ""}));
  EXPECT_EQ(TLinesCopy::FromUtf8("", true).Lines(), QStringList{""});
  EXPECT_EQ(TLinesCopy::FromUtf8("a\n\nb\n\nc", true, [](int row) { return row % 2 == 0; }).Lines(),
            (QStringList{"a", "b", "c"}));

  const TLinesCopy copy = TLinesCopy::FromText(u"zero\none\ntwo\nthree");
  TLineCursor cursor(copy);
  EXPECT_EQ(cursor.Next(), "zero");
  cursor.SkipTo(2);
  EXPECT_EQ(cursor.Index(), 2);
  EXPECT_EQ(cursor.Next(), "two");
  cursor.SkipTo(1); // never back
  EXPECT_EQ(cursor.Next(), "three");
  EXPECT_TRUE(cursor.AtEnd());
  EXPECT_EQ(cursor.Next(), QByteArrayView());
}

// The option-normalised lines compare like HashLine's normalisation.
TEST(TLinesCopy, NormalizesEachLineForTheOptions) {
  const QByteArray lines = QStringLiteral("Begin  x\n\tEnd;\n\n").toUtf8();
  EXPECT_EQ(NormalizedLines(lines, true, true), QByteArray("beginx\nend;\n\n"));
  EXPECT_EQ(NormalizedLines(lines, false, true), QByteArray("Beginx\nEnd;\n\n"));
  EXPECT_EQ(NormalizedLines(lines, true, false), QByteArray("begin  x\n\tend;\n\n"));
}
