/*
 * Runs DownloadURLToFile against a local HTTP server with prepared answers and checks the returned
 * value, the files left in the folder and the messages shown. Each test stores a response head and
 * body under a path in server.answers before starting the download. The scripted dialogs collect
 * messages in questions, so a test can tell a silent failure from a reported one.
 */
#include "util/Paths.h"

#include "platform/ScriptedDialogs.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include "common/TestDir.h"
#include <QTimer>

#include "tests/common/TestHttpServer.h"
#include "tests/util/Printing.h"

#include <gtest/gtest.h>

namespace {

// The length is passed separately from the body, so a test can announce more bytes than it
// supplies.
QByteArray Ok(qsizetype length) { return "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(length); }

class Download : public ::testing::Test {
protected:
  TTestDir tmp;
  TestServer server;
  ScriptedDialogs dialogs;
  QString target;
  QByteArray oldNoProxy;

  void SetUp() override {
    ASSERT_TRUE(tmp.isValid());
    target = tmp.path() + "/Version.txt";
    oldNoProxy = qgetenv("no_proxy");
    // Keeps requests to the local server from going through a proxy configured in the environment.
    qputenv("no_proxy", "127.0.0.1,localhost");
  }
  void TearDown() override { qputenv("no_proxy", oldNoProxy); }

  // Hidden files are listed too, so a leftover partial download cannot go unnoticed.
  QStringList FilesInFolder() const {
    return QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
  }
  // A missing file and an empty one both read as empty here; FilesInFolder tells them apart.
  QByteArray Content() const {
    QFile f(target);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
};

} // namespace

TEST_F(Download, SuccessWritesTheWholeBodyFreshFromTheServer) {
  QByteArray body;
  // The numbers 0 to 39999 take 188890 digits, and with their line breaks the body has 228890
  // bytes.
  for (int i = 0; i < 40000; ++i)
    body += QByteArray::number(i) + '\n'; // many blocks
  server.answers["/version.txt"] = {Ok(body.size()), body};
  EXPECT_TRUE(DownloadURLToFile(server.Url("/version.txt"), target));
  EXPECT_EQ(Content(), body);
  EXPECT_EQ(FilesInFolder(), QStringList{"Version.txt"});
  ASSERT_EQ(server.requests.size(), 1);
  // Header names may come in any case, so the request is compared in lower case.
  const QByteArray request = server.requests[0].toLower();
  EXPECT_TRUE(request.contains("user-agent: velmora\r\n"));
  EXPECT_TRUE(request.contains("cache-control: no-cache"));
  EXPECT_TRUE(dialogs.questions.isEmpty());
}

TEST_F(Download, RedirectionIsFollowed) {
  // The redirect carries a body of its own, which must not end up in the file.
  server.answers["/old"] = {"HTTP/1.1 302 Found\r\nLocation: /new\r\nContent-Length: 5", "moved"};
  server.answers["/new"] = {Ok(3), "new"};
  EXPECT_TRUE(DownloadURLToFile(server.Url("/old"), target));
  EXPECT_EQ(Content(), "new");
}

TEST_F(Download, FailuresLeaveTheOldFileAndNoPartialOne) {
  server.answers["/missing"] = {"HTTP/1.1 404 Not Found\r\nContent-Length: 9", "not found"};
  server.answers["/empty"] = {Ok(0), {}};
  // Announces 100000 bytes but supplies 1000, so the transfer ends short.
  server.answers["/broken"] = {Ok(100000), QByteArray(1000, 'x'), true};
  server.answers["/error"] = {"HTTP/1.1 500 Internal Server Error\r\nContent-Length: 4", "oops"};
  // The announced 629145600 bytes exceed the 512 MB named in the message, although the body holds
  // one byte.
  server.answers["/huge"] = {Ok(600LL * 1024 * 1024), "x", true}; // beyond any sensible size
  const struct {
    const char *path;
    const char *reported; // a transfer that broke off after a good start is reported
  } cases[] = {
      {"/missing", nullptr}, {"/empty", nullptr}, {"/broken", "brach ab"}, {"/error", nullptr}, {"/huge", "512 MB"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.path);
    // Each failure runs without and with an earlier file: the first must leave the folder empty,
    // the second must keep "old".
    for (bool existing : {false, true}) {
      QFile::remove(target);
      if (existing) {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
      }
      dialogs.questions.clear();
      EXPECT_FALSE(DownloadURLToFile(server.Url(c.path), target));
      EXPECT_EQ(FilesInFolder(), existing ? QStringList{"Version.txt"} : QStringList{});
      if (existing) {
        EXPECT_EQ(Content(), "old");
      }
      // Stops the test on a wrong count, so that questions[0] below exists.
      ASSERT_EQ(dialogs.questions.size(), c.reported ? 1 : 0);
      if (c.reported) {
        EXPECT_TRUE(dialogs.questions[0].text.contains(c.reported)) << dialogs.questions[0].text.toStdString();
      }
    }
  }
}

TEST_F(Download, NoServerGivesFalseSilently) {
  quint16 port;
  {
    // Listening briefly yields a free port number; once the probe is destroyed, nothing of this
    // test listens there.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    port = probe.serverPort();
  }
  EXPECT_FALSE(DownloadURLToFile(QStringLiteral("http://127.0.0.1:%1/x").arg(port), target));
  EXPECT_TRUE(FilesInFolder().isEmpty());
  EXPECT_TRUE(dialogs.questions.isEmpty());
  EXPECT_FALSE(DownloadURLToFile("ftp://127.0.0.1/x", target));
  EXPECT_FALSE(DownloadURLToFile("not a url", target));
  EXPECT_TRUE(FilesInFolder().isEmpty());
}

TEST_F(Download, AFileThatCannotBeCreatedIsReported) {
  server.answers["/v"] = {Ok(1), "1"};
  EXPECT_FALSE(DownloadURLToFile(server.Url("/v"), tmp.path() + "/no/such/folder/v.txt"));
  ASSERT_EQ(dialogs.questions.size(), 1);
  EXPECT_EQ(dialogs.questions[0].type, TMsgDlgType::mtError);
  // No request arrived, so the target file is opened before the server is contacted.
  EXPECT_TRUE(server.requests.isEmpty());
}
