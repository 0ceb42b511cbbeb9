#include "util/Paths.h"

#include <QFont>
#include <QFontMetrics>
#include <QStringList>

#include "tests/util/Printing.h"

#include <gtest/gtest.h>

namespace {

// Each width lets exactly one step through: the step's own width, or one pixel less (which
// demands the next step).
class FitToWidth : public ::testing::Test {
protected:
  QFontMetrics metrics{QFont()};
  int W(const QString &s) const { return metrics.horizontalAdvance(s); }
};

} // namespace

TEST_F(FitToWidth, PathsGiveUpFoldersFromTheLeftButNeverTheFileName) {
  const QStringList steps{"/home/user/projects/demo/Unit1.pas",
                          "/.../user/projects/demo/Unit1.pas",
                          "/.../projects/demo/Unit1.pas",
                          "/.../demo/Unit1.pas",
                          "/.../Unit1.pas",
                          ".../Unit1.pas",
                          "Unit1.pas"};
  ASSERT_GT(W(steps[0]), W(steps[1])); // the font measures something
  for (int i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(steps[i].toStdString());
    EXPECT_EQ(FitPathToWidth(steps[0], metrics, W(steps[i])), steps[i]);
    if (i + 1 < steps.size()) {
      EXPECT_EQ(FitPathToWidth(steps[0], metrics, W(steps[i]) - 1), steps[i + 1]);
    }
  }
  EXPECT_EQ(FitPathToWidth(steps[0], metrics, 1), "Unit1.pas");
  EXPECT_EQ(FitPathToWidth("Unit1.pas", metrics, 1), "Unit1.pas");
}

TEST_F(FitToWidth, URLsGiveUpHostLabelsThenPathParts) {
  const QString url = "http://www.example.org/fach/informatik/velmd.html";
  EXPECT_EQ(FitURLToWidth(url, metrics, W(url)), url);
  // Shortened forms must be strictly narrower than the width.
  const QStringList steps{"http://...example.org/fach/informatik/velmd.html",
                          "http://...org/fach/informatik/velmd.html",
                          "http://.../fach/informatik/velmd.html",
                          "http://...fach/informatik/velmd.html",
                          "http://...informatik/velmd.html",
                          "http://...velmd.html"};
  for (const QString &step : steps) {
    SCOPED_TRACE(step.toStdString());
    EXPECT_EQ(FitURLToWidth(url, metrics, W(step) + 1), step);
  }
  EXPECT_EQ(FitURLToWidth(url, metrics, 1), "http://.../velmd.html");
}

TEST_F(FitToWidth, HttpsLeavesNoHostSoThePathShortensAtOnce) {
  const QString url = "https://example.org/a/b.html";
  // Seven characters off leave "/example.org/a/b.html": the host before the first "/" is empty,
  // so no label of it is dropped ("http://...org/a/b.html" would fit as well).
  EXPECT_EQ(FitURLToWidth(url, metrics, W(url) - 1), "http://...a/b.html");
}

TEST_F(FitToWidth, OtherTextIsTreatedAsAPath) {
  EXPECT_EQ(FitURLToWidth("/a/b/c.txt", metrics, W("/.../c.txt")), "/.../c.txt");
}
