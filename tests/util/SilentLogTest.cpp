#include "util/SilentLog.h"

#include "platform/Exception.h"

#include "tests/util/Printing.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace {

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
  RecordingLog log;
  void SetUp() override { SetSilentLog(&log); }
  void TearDown() override { SetSilentLog(nullptr); }
};

} // namespace

TEST_F(SilentLog, CaughtFailuresReachTheInstalledLogWithTheirMessage) {
  const struct {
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
  SetSilentLog(&log);
  EXPECT_TRUE(log.records.isEmpty());
}
