// Parses every Pascal file of the Free Pascal sources in one process: no file may crash, hang or
// fail with anything but the parser's and scanner's own error texts, and every class recorded
// must be declared at its line.
#include "ParserTestSupport.h"
#include "parsers/TDelphiImporter.h"
#include "platform/ScriptedDialogs.h"
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace {
const QString kRoot = QStringLiteral("/usr/share/fpcsrc/3.2.2");
constexpr int kSecondsPerFile = 5;

QStringList CorpusFiles() {
  QStringList files;
  for (const char *sub : {"rtl", "packages"}) {
    QDirIterator it(kRoot + QLatin1Char('/') + QLatin1String(sub), {QStringLiteral("*.pas"), QStringLiteral("*.pp")},
                    QDir::Files, QDirIterator::Subdirectories); // directory links are not followed
    while (it.hasNext())
      files << it.next();
  }
  files.sort();
  return files;
}

// Ends the process when one file takes longer than the limit: a hang must fail the test, not
// stall the suite.
class Watchdog {
public:
  Watchdog() : thread_([this] { Run(); }) {}
  ~Watchdog() {
    {
      std::lock_guard<std::mutex> lock(m_);
      stop_ = true;
    }
    cv_.notify_all();
    thread_.join();
  }
  void Begin(const QString &file) {
    std::lock_guard<std::mutex> lock(m_);
    file_ = file;
    ++generation_;
    cv_.notify_all();
  }

private:
  void Run() {
    std::unique_lock<std::mutex> lock(m_);
    while (!stop_) {
      const auto seen = generation_;
      if (cv_.wait_for(lock, std::chrono::seconds(kSecondsPerFile), [&] { return stop_ || generation_ != seen; }))
        continue;
      std::fprintf(stderr, "HANG: %s took more than %d s\n", qPrintable(file_), kSecondsPerFile);
      std::fflush(stderr);
      std::_Exit(3);
    }
  }
  std::mutex m_;
  std::condition_variable cv_;
  QString file_;
  unsigned long generation_ = 0;
  bool stop_ = false;
  std::thread thread_;
};

bool IsOwnErrorText(const QString &message) {
  for (const char *text : {": Parse Interface Section: Token:", ": ParseImplementation: Token:",
                           ": Parseprogramblock: ", ": Bad attribute:", "Delphi-Scanner: Unhandled parser state character:",
                           "Invalid class typecast", ": used units nest too deep",
                           ": types nest too deep"})
    if (message.contains(QLatin1String(text)))
      return true;
  return false;
}
} // namespace

TEST(PascalCorpus, EveryFileParsesOrFailsWithTheParsersOwnText) {
  if (!QFileInfo(kRoot + QStringLiteral("/rtl")).isDir())
    GTEST_SKIP() << "the Free Pascal sources are not installed";
  const QStringList files = CorpusFiles();
  ASSERT_GT(files.size(), 1000);
  ScriptedDialogs dialogs; // messages of used units that fail are recorded, not shown
  Watchdog watchdog;
  int failed = 0, classes = 0, wrongLines = 0;
  QStringList foreign;
  for (const QString &file : files) {
    watchdog.Begin(file);
    TObjectModel model;
    TDelphiImporter importer(&model, new TFileProvider);
    TSourceStream stream = importer.CodeProvider()->LoadStream(file);
    ASSERT_TRUE(stream) << qPrintable(file);
    const QString text(reinterpret_cast<const QChar *>(stream->constData()), stream->size() / 2 - 1);
    TDelphiParser parser;
    parser.NeedPackage = [&](QString &n, const QString &p, TSourceStream &s, bool only) {
      importer.NeedPackageHandler(n, p, s, only);
    };
    try {
      parser.ParseStreamWithDefines(std::move(stream), model.ModelRoot(), &model, nullptr, file);
    } catch (const Exception &e) {
      ++failed;
      if (!IsOwnErrorText(e.Message))
        foreign << file + QStringLiteral(": ") + e.Message;
    } catch (const std::exception &e) {
      foreign << file + QStringLiteral(": ") + QString::fromUtf8(e.what());
    }
    // Every recorded class of this file is declared at its first line.
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    TUnitPackage *unit = DefaultUnit(model); // none when the very first token failed
    for (TModelEntity *e : unit ? unit->Classifiers() : QList<TModelEntity *>()) {
      auto *c = dynamic_cast<TClass *>(e);
      if (!c || c->Pathname != file)
        continue;
      ++classes;
      const int l = c->LineS();
      const QString line = l >= 1 && l <= lines.size() ? lines[l - 1] : QString();
      // The name as a whole word followed by the "=" of a type, its type parameters or a
      // directive (not a method's "." nor a field's ";").
      const QRegularExpression declares(QStringLiteral("(^|[^A-Za-z0-9_])") + QRegularExpression::escape(c->Name()) +
                                            QStringLiteral("\\s*[=<{]"),
                                        QRegularExpression::CaseInsensitiveOption);
      if (!line.contains(declares)) {
        ++wrongLines;
        ADD_FAILURE() << qPrintable(file) << ":" << l << " does not declare " << qPrintable(c->Name());
      }
    }
  }
  for (const ScriptedDialogs::Question &q : dialogs.questions)
    if (!IsOwnErrorText(q.text))
      foreign << QStringLiteral("message box: ") + q.text;
  std::printf("%lld files, %d failed with the parser's own errors, %d classes recorded\n",
              static_cast<long long>(files.size()), failed, classes);
  EXPECT_TRUE(foreign.isEmpty()) << qPrintable(foreign.mid(0, 20).join(QLatin1Char('\n')));
  EXPECT_EQ(wrongLines, 0);
}
