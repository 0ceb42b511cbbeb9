/*
 * Tests the log for failures that are not shown to the user, and the assertion macro that writes
 * to it. A recording log is installed through the global setter before each test and removed after
 * it, so what the free functions and the macro report can be compared as strings.
 */
#include "util/SilentLog.h"
#include "util/Assert.h"

#include "platform/Exception.h"

#include "tests/util/Printing.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <vector>

namespace {

// Puts the place before the message in one string, so a single comparison covers both arguments
// and their order.
class RecordingLog : public ISilentLog {
public:
  QStringList records;
  void LogExceptionSilent(const QString &message, const QString &place) override {
    records << place + QStringLiteral(" | ") + message;
  }
  void LogSilent(const QString &text) override { records << text; }
};

// Installs the log for one test and takes it away again, also when the test fails.
class SilentLog : public ::testing::Test {
protected:
  // The global setter gets the address of this member, so TearDown must clear it before the
  // fixture is destroyed.
  RecordingLog log;
  void SetUp() override { SetSilentLog(&log); }
  void TearDown() override { SetSilentLog(nullptr); }
};

} // namespace

TEST_F(SilentLog, CaughtFailuresReachTheInstalledLogWithTheirMessage) {
  const struct {
    // Each row throws from a function, so the exception keeps its own type until the common
    // handler catches it as std::exception. The umlauts show that the message comes through what()
    // undamaged.
    std::function<void()> raise;
    QString expected;
  } cases[] = {
      {[] { throw EFileError(QStringLiteral("Datei \"Übung.pas\" fehlt")); },
       QStringLiteral("Laden | Datei \"Übung.pas\" fehlt")},
      {[] { throw std::runtime_error("Größe falsch"); }, QStringLiteral("Laden | Größe falsch")},
  };
  for (const auto &c : cases) {
    try {
      c.raise();
    } catch (const std::exception &e) {
      LogExceptionSilent(e, QStringLiteral("Laden"));
    }
  }
  LogExceptionSilent(QStringLiteral("Text"), QStringLiteral("Ort"));
  LogSilent(QStringLiteral("frei"));
  EXPECT_EQ(log.records,
            (QStringList{cases[0].expected, cases[1].expected, QStringLiteral("Ort | Text"), QStringLiteral("frei")}));
  EXPECT_EQ(GetSilentLog(), &log);
}

TEST_F(SilentLog, WithoutALogRecordsAreDropped) {
  SetSilentLog(nullptr);
  EXPECT_EQ(GetSilentLog(), nullptr);
  LogExceptionSilent(Exception(QStringLiteral("weg")), QStringLiteral("Ort"));
  LogSilent(QStringLiteral("weg"));
  // Installed again before the check, so records that had been held back instead of dropped could
  // still show up.
  SetSilentLog(&log);
  EXPECT_TRUE(log.records.isEmpty());
}

// A broken invariant is logged with its condition and place and the code takes the way out it was
// given (return, continue, a value); one that holds logs nothing and goes on.
TEST_F(SilentLog, ABrokenInvariantIsLoggedAndTheCodeTakesItsWayOut) {
  const auto firstOver = [](const std::vector<int> &values, int limit) {
    int found = -1;
    for (int v : values) {
      // The way out must act on this loop: for {-7, 1, 5} with limit 0, -7 is logged and skipped,
      // then 1 is found.
      VEL_ASSERT(v >= 0, continue);
      if (v > limit) {
        found = v;
        break;
      }
    }
    return found;
  };
  const auto at = [](const std::vector<int> &values, size_t i) {
    // With three values, index 3 returns -1 before the access below is reached.
    VEL_ASSERT(i < values.size(), return -1);
    return values[i];
  };
  EXPECT_EQ(firstOver({1, 5, 9}, 4), 5);
  EXPECT_EQ(at({1, 5, 9}, 2), 9);
  EXPECT_TRUE(log.records.isEmpty()) << log.records.join(u'\n').toStdString();

  EXPECT_EQ(firstOver({-7, 1, 5}, 0), 1);
  EXPECT_EQ(at({1, 5, 9}, 3), -1);
  ASSERT_EQ(log.records.size(), 2) << log.records.join(u'\n').toStdString();
  EXPECT_TRUE(log.records[0].contains(QLatin1String("v >= 0"))) << log.records[0].toStdString();
  EXPECT_TRUE(log.records[1].contains(QLatin1String("i < values.size()"))) << log.records[1].toStdString();
  EXPECT_TRUE(log.records[1].contains(QLatin1String("SilentLogTest.cpp:"))) << log.records[1].toStdString();

  // The condition is tested once.
  int tested = 0;
  // Always true, so the macro does not return and the count can be checked; pasting the condition
  // twice would make it 2.
  const auto once = [&] { return ++tested > 0; };
  VEL_ASSERT(once(), return );
  EXPECT_EQ(tested, 1);
}
