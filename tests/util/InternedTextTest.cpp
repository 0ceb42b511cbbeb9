#include "util/InternedText.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <thread>
#include <vector>

// Equal texts are one copy whatever they were made from (a literal, a piece of a longer text,
// another holder), and each holder reads its own text; the copy goes with its last holder.
TEST(InternedText, EqualTextsShareOneCopyThatGoesWithItsLastHolder) {
  const std::size_t before = TInternedText::Count();
  const QString line = QStringLiteral("int value = count;");
  const std::vector<QString> spellings = {QStringLiteral("value"), line.mid(4, 5), QString(line).sliced(4, 5),
                                          QStringView(line).mid(4, 5).toString()};
  std::vector<TInternedText> held;
  for (const QString &s : spellings)
    held.emplace_back(s);
  held.emplace_back(held.front());
  for (const TInternedText &t : held) {
    EXPECT_EQ(t.text(), QStringLiteral("value"));
    EXPECT_TRUE(t == held.front());
  }
  // A piece of a longer text is kept on its own, not with the text it was cut from.
  EXPECT_EQ(held.front().text().capacity(), 5);
  EXPECT_EQ(TInternedText::Count(), before + 1);
  TInternedText other(QStringLiteral("Value")); // another text: case counts
  EXPECT_FALSE(other == held.front());
  EXPECT_EQ(TInternedText::Count(), before + 2);
  held.clear();
  EXPECT_EQ(TInternedText::Count(), before + 1);
  EXPECT_EQ(other.text(), QStringLiteral("Value"));
  // The empty text is held by no copy.
  TInternedText empty(QString{}), none;
  EXPECT_TRUE(empty.text().isEmpty());
  EXPECT_TRUE(empty == none);
  EXPECT_EQ(TInternedText::Count(), before + 1);
  // Assigned a new text, a holder lets go of its old one.
  other = QStringLiteral("renamed");
  EXPECT_EQ(other.text(), QStringLiteral("renamed"));
  other = none;
  EXPECT_EQ(TInternedText::Count(), before);
}

// Many texts, made and let go in another order than made, keep their own texts throughout: the
// table grows and shrinks with them and finds each again after others left their places.
TEST(InternedText, ManyTextsComeAndGoInAnyOrder) {
  const std::size_t before = TInternedText::Count();
  std::vector<TInternedText> held;
  for (int i = 0; i < 50000; ++i)
    held.emplace_back(QStringLiteral("name%1").arg(i));
  EXPECT_EQ(TInternedText::Count(), before + 50000);
  // Let every third go, then look each remaining one up again by its text.
  for (std::size_t i = 0; i < held.size(); i += 3)
    held[i] = TInternedText();
  for (std::size_t i = 0; i < held.size(); ++i) {
    if (i % 3 == 0)
      continue;
    const QString text = QStringLiteral("name%1").arg(i);
    ASSERT_EQ(held[i].text(), text);
    EXPECT_TRUE(TInternedText(text) == held[i]) << i;
  }
  held.clear();
  EXPECT_EQ(TInternedText::Count(), before);
}

// Threads hold and let go of the same texts at once, as a parse on its own thread names entities
// while the window frees another model of the same names.
TEST(InternedText, ThreadsShareTheTexts) {
  const std::size_t before = TInternedText::Count();
  QStringList names;
  for (int i = 0; i < 200; ++i)
    names << QStringLiteral("n%1").arg(i);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&names, t] {
      for (int round = 0; round < 200; ++round) {
        std::vector<TInternedText> mine;
        for (int i = 0; i < names.size(); ++i)
          mine.emplace_back(names[(i + t * 7 + round) % names.size()]);
        for (int i = 0; i < names.size(); ++i)
          ASSERT_EQ(mine[std::size_t(i)].text(), names[(i + t * 7 + round) % names.size()]);
      }
    });
  for (auto &t : threads)
    t.join();
  EXPECT_EQ(TInternedText::Count(), before);
}
