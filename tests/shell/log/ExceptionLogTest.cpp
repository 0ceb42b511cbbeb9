// The exception log's records to the byte, and the about box's date.
#include "config/TFKonfiguration.h"
#include "platform/DateTime.h"
#include "platform/Launcher.h"
#include "platform/ScriptedDialogs.h"
#include "shell/log/TFAbout.h"
#include "shell/log/TFExceptionStack.h"
#include "util/Paths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include "common/TestDir.h"

namespace {

// Checks what the exception log writes to disk, who may read it, how it reports a file it cannot
// write, the mail it opens, and the about box's version text. Each test gets a fresh temporary
// directory, configuration and log. The tests then steer logging through the configuration's file
// name and its OK flag, and read the result back as raw bytes. The environment variables and the
// date format are process-wide, so they are set before the objects that may use them and reset
// after each test.
struct ExceptionLog : ::testing::Test {
  TTestDir tmp;
  std::unique_ptr<TFKonfiguration> config;
  std::unique_ptr<TFExceptionStack> log;
  QString file;
  void SetUp() override {
    qputenv("VELMORA_REGISTRY_DIR", (tmp.path() + "/reg").toUtf8());
    qputenv("XDG_CONFIG_HOME", (tmp.path() + "/cfg").toUtf8());
    config = std::make_unique<TFKonfiguration>(nullptr, QStringList(), tmp.path() + "/prog/");
    file = tmp.path() + "/Log/VelLogfileExceptions.txt";
    CreateEmptyFile(file);
    config->LogfileExceptions = file;
    config->LogfileExceptionsOK = true;
    SetShortDateFormat("dd.mm.yyyy");
    log = std::make_unique<TFExceptionStack>();
  }
  void TearDown() override {
    // The log goes first, while the configuration and its directory still exist; those are
    // destroyed with the fixture afterwards.
    log.reset();
    SetShortDateFormat(QString());
    qunsetenv("VELMORA_REGISTRY_DIR");
    qunsetenv("XDG_CONFIG_HOME");
  }
  QByteArray contents() const {
    QFile f(file);
    // Opened without text mode, so the CR LF pairs reach the comparisons unchanged.
    f.open(QIODevice::ReadOnly);
    return f.readAll();
  }
};

const QString kHeader =
    QStringLiteral("\\d{2}\\.\\d{2}\\.\\d{4} \\d{1,2}:\\d{1,2}:\\d{1,2}\\.\\d{3} %1 Version: 1\\.02\r\n");

} // namespace

TEST_F(ExceptionLog, RecordsAppendInCallOrder) {
  LogExceptionSilent(QStringLiteral("Zugriff verweigert"), QStringLiteral("TFEditForm.Save /a.pas"));
  LogExceptionSilent(QStringLiteral("zwei"), QStringLiteral("Ort\nzweite Zeile"));
  // The computer name fills the header's %1 before the body is appended, so the body's own %1 and
  // %2 stay free for the place and the message.
  const QString record = kHeader.arg(QRegularExpression::escape(GetComputerName())) +
                         QStringLiteral(">>> Log silent Exception: %1\r\nE\\.Message: %2\r\nMemo: \r\n\r\n");
  // Anchored at both ends: the file must hold exactly these two records, in this order, with
  // nothing around them.
  const QRegularExpression re(
      QStringLiteral("\\A") +
      record.arg(QStringLiteral("TFEditForm\\.Save /a\\.pas"), QStringLiteral("Zugriff verweigert")) +
      record.arg(QStringLiteral("Ort\nzweite Zeile"), QStringLiteral("zwei")) + QStringLiteral("\\z"));
  const QString text = QString::fromLatin1(contents());
  EXPECT_TRUE(re.match(text).hasMatch()) << text.toStdString();
}

// The log holds paths of the user's files: made for the user alone, as the user's hive is.
TEST_F(ExceptionLog, TheLogIsTheUsersAlone) {
  const QString made = tmp.path() + "/Log/made.txt";
  CreateEmptyFile(made);
  // Masking out the owner's bits leaves those of group and others: mode 0600 leaves none and
  // passes, 0644 leaves two read bits and fails.
  EXPECT_EQ(QFile::permissions(made) &
                ~(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser),
            QFileDevice::Permissions());
  // With the file gone, the logging call itself has to create it, and with the same narrow
  // permissions.
  QFile::remove(file);
  LogExceptionSilent(QStringLiteral("x"), QStringLiteral("/home/anna/geheim.pas"));
  ASSERT_TRUE(QFile::exists(file));
  EXPECT_EQ(QFile::permissions(file) &
                ~(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser),
            QFileDevice::Permissions());
}

TEST_F(ExceptionLog, TextIsWrittenInTheAnsiCodePage) {
  log->LogSilent(QStringLiteral("Größe"));
  const QByteArray bytes = contents();
  // One byte each for ö (F6) and ß (DF), where UTF-8 would take two. The literal is split because
  // the e would otherwise be read as another hex digit of the escape.
  EXPECT_TRUE(bytes.endsWith(QByteArray(">>> LogSilent: Gr\xF6\xDF"
                                        "e\r\n")));
}

TEST_F(ExceptionLog, UnusableFileLogsNothingOrReportsTheFailure) {
  config->LogfileExceptionsOK = false;
  log->LogExceptionSilent("m", "p");
  EXPECT_TRUE(contents().isEmpty());
  config->LogfileExceptionsOK = true;
  QDir(tmp.path() + "/Log").removeRecursively();
  ScriptedDialogs dialogs;
  dialogs.AnswerMessage(mrOk);
  log->LogExceptionSilent("m", "p");
  EXPECT_EQ(dialogs.questions.size(), 1);
  // made read-only after start: every record reports once and the file stays as it was
  CreateEmptyFile(file);
  QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
  dialogs.AnswerMessage(mrOk);
  dialogs.AnswerMessage(mrOk);
  log->LogExceptionSilent("m", "p");
  log->LogSilent("t");
  // The count runs on from the earlier failure: one question before, two more here.
  EXPECT_EQ(dialogs.questions.size(), 3);
  EXPECT_TRUE(contents().isEmpty());
}

TEST_F(ExceptionLog, SendCopiesTheLogAndOpensAMail) {
  RecordingLauncher launcher;
  SetLauncher(&launcher);
  log->SettingsDump = [] { return QStringLiteral("[Options]"); };
  log->LogExceptionSilent("m", "p");
  log->BSendClick();
  // Reset before the assertion, which may leave the test early, so that no pointer to the local
  // launcher remains.
  SetLauncher(nullptr);
  ASSERT_EQ(launcher.calls.size(), 1);
  EXPECT_EQ(launcher.calls.at(0).program, QStringLiteral("mailto:") + ExceptionReportAddress +
                                              "?subject=Velmora Exception&body=%0D%0AInsert Message with Ctrl-V");
}

TEST_F(ExceptionLog, AboutBoxShowsVersionAndBuildDate) {
  EXPECT_EQ(TFAbout::GetDate(), "20.12.2020");
  TFAbout about;
  // The version also stands in kHeader, so a new version number changes both expectations.
  EXPECT_EQ(about.LProductName->text(), "Velmora 1.02, 20.12.2020");
}
