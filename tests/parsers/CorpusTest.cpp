// Parses every Pascal file of the Free Pascal sources in one process: no file may crash, hang or
// fail with anything but the parser's and scanner's own error texts, and every class recorded
// must be declared at its line. The same for the Java sources of java.util, taken out of the
// JDK's source archive: no exception, no message, no hang.
#include "JavaCorpus.h"
#include "ParserTestSupport.h"
#include "PascalTypeCount.h"
#include "kivmodel/Model/TInterface.h"
#include "kivmodel/Model/TOperation.h"
#include "parsers/TDelphiImporter.h"
#include "parsers/TJavaImporter.h"
#include "parsers/TJavaParser.h"
#include "zip/TArZip.h"
#include "common/JdkSources.h"
#include "platform/ScriptedDialogs.h"
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include "common/TestDir.h"
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace {
const QString kRoot = QStringLiteral("/usr/share/fpcsrc/3.2.2");
constexpr int kSecondsPerFile = 60;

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
// stall the suite. The limit is far above any file's time, so a loaded machine does not trip it.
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
  for (const char *text :
       {": Unerwartetes Symbol im ", ": Programmblöcke zu tief verschachtelt",
        ": Ungültiges Attribut:", "Delphi-Scanner: Unhandled parser state character:", "Ungültige Typumwandlung",
        ": benutzte Units zu tief verschachtelt", ": Typen zu tief verschachtelt",
        ": Das Lesen endete vor dem Ende der Unit bei: ", " ist bis zum Ende des Textes nicht abgeschlossen",
        ": Die Parameterliste ist nicht geschlossen vor: "})
    if (message.contains(QString::fromUtf8(text)))
      return true;
  return false;
}
} // namespace

namespace {
// The LCL of the Lazarus sources, as Debian's package installs them.
QStringList LclFiles() {
  QStringList files;
  QDirIterator versions(QStringLiteral("/usr/lib/lazarus"), QDir::Dirs | QDir::NoDotAndDotDot);
  while (versions.hasNext()) {
    QDirIterator it(versions.next() + QStringLiteral("/lcl"), {QStringLiteral("*.pas"), QStringLiteral("*.pp")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
      files << it.next();
  }
  files.sort();
  return files;
}

// Every file under a sanitizer's cost would take long: there a fixed sample of them is read.
QStringList Sample(const QStringList &files) {
#ifdef VEL_SANITIZE
  QStringList sample;
  for (qsizetype i = 0; i < files.size(); i += 20)
    sample << files[i];
  return sample;
#else
  return files;
#endif
}

// A name of the model as the text declares it: without its type parameters and without the
// unit in front that a name beside another file's class gets.
QString DeclaredName(const QString &name) {
  QString bare = name.left(name.indexOf(QLatin1Char('<')));
  return bare.mid(bare.lastIndexOf(QLatin1Char('.')) + 1).toLower();
}

// The name of a declaration the count found (tlist/1), without its count of type parameters.
QString CountedName(const QString &counted) { return counted.left(counted.lastIndexOf(QLatin1Char('/'))); }
} // namespace

// Whatever a unit declares is in its model, or its parse says where it stopped: every class,
// interface and object that a count apart from the parser finds in the text is a classifier of
// the file's model unless the parse stopped with a message that names the file, a line and the
// token there.
TEST(PascalCorpus, EveryDeclaredTypeIsReadOrTheStopSaysWhere) {
  QStringList files = CorpusFiles();
  const QStringList lcl = LclFiles();
  if (files.isEmpty() && lcl.isEmpty())
    GTEST_SKIP() << "neither the Free Pascal nor the Lazarus sources are installed";
  files = Sample(files + lcl);
  ScriptedDialogs dialogs;
  Watchdog watchdog;
  int stopped = 0, declaredInStopped = 0, declared = 0, found = 0;
  QStringList lost, unnamed;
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
    const QStringList names = PascalTypeCount::Declared(text);
    try {
      parser.ParseStreamWithDefines(std::move(stream), model.ModelRoot(), &model, nullptr, file);
    } catch (const std::exception &e) {
      ++stopped;
      declaredInStopped += int(names.size());
      static const QRegularExpression where(QStringLiteral("\\nDatei (.+), Zeile ([0-9]+), bei: (.+)$"));
      const QRegularExpressionMatch m = where.match(QString::fromUtf8(e.what()));
      if (!m.hasMatch() || m.captured(1) != file || m.captured(2).toInt() < 1)
        unnamed << file + QStringLiteral(": ") + QString::fromUtf8(e.what());
      continue;
    }
    // Types of one name with different counts of type parameters are classifiers of their own.
    QHash<QString, int> read;
    if (TUnitPackage *unit = DefaultUnit(model))
      for (TModelEntity *e : unit->Classifiers())
        if (static_cast<TClassifier *>(e)->Pathname == file)
          ++read[DeclaredName(e->Name())];
    declared += int(names.size());
    for (const QString &name : names) {
      if (read.value(CountedName(name)) > 0) {
        --read[CountedName(name)];
        ++found;
      } else {
        lost << file + QStringLiteral(": ") + name;
      }
    }
  }
  std::printf("%lld files, %d of them stopped with a message (declaring %d classes, interfaces and objects); "
              "the others declare %d, of which %d are read\n",
              static_cast<long long>(files.size()), stopped, declaredInStopped, declared, found);
  EXPECT_TRUE(lost.isEmpty()) << lost.size() << " lost without a message:\n"
                              << qPrintable(lost.mid(0, 30).join(QLatin1Char('\n')));
  EXPECT_TRUE(unnamed.isEmpty()) << qPrintable(unnamed.mid(0, 20).join(QLatin1Char('\n')));
}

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
      // directive (not a method's "." nor a field's ";"). A generic class beside another of its
      // name has its parameters in its name.
      const QString name = c->Name().left(c->Name().indexOf(QLatin1Char('<')));
      const QRegularExpression declares(QStringLiteral("(^|[^A-Za-z0-9_])") + QRegularExpression::escape(name) +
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

TEST(JavaCorpus, EveryFileOfJavaUtilParses) {
  const QString archive = JdkSourceArchive();
  if (archive.isEmpty())
    GTEST_SKIP() << "the JDK sources are not installed";
  TTestDir dir;
  const QString folder = QStringLiteral("java.base/java/util/");
  ASSERT_TRUE(UnpackJdkFolder(archive, folder, dir.path()));
  QStringList files;
  QDirIterator it(dir.filePath(folder), {QStringLiteral("*.java")}, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext())
    files << it.next();
  files.sort();
  ASSERT_GT(files.size(), 300);
  ScriptedDialogs dialogs;
  Watchdog watchdog;
  QStringList problems;
  int types = 0;
  for (const QString &file : files) {
    watchdog.Begin(file);
    TObjectModel model;
    TJavaImporter importer(&model, new TFileProvider);
    try {
      importer.BuildModelFrom(file);
    } catch (const std::exception &e) {
      problems << file + QStringLiteral(": ") + QString::fromUtf8(e.what());
    }
    // Every type read from this file is declared within its heading's lines.
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
      continue;
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    for (TModelEntity *e : DefaultUnit(model)->Classifiers()) {
      auto *c = static_cast<TClassifier *>(e);
      if (c->Pathname != file || (!c->SourceRead && !dynamic_cast<TInterface *>(c)))
        continue;
      ++types;
      QString simple = c->Name();
      static const QRegularExpression generic(QStringLiteral("<[^<>]*>"));
      while (simple.contains(generic))
        simple.remove(generic);
      simple = simple.mid(std::max(simple.lastIndexOf(QLatin1Char('.')), simple.lastIndexOf(QLatin1Char('$'))) + 1);
      QString heading;
      for (int l = c->LineS(); l >= 1 && l <= std::max(c->LineS(), c->LineSE()) && l <= lines.size(); ++l)
        heading += lines[l - 1] + QLatin1Char(' ');
      const QRegularExpression declares(QStringLiteral("\\b(class|interface)\\s+") + simple + QStringLiteral("\\b"));
      if (!heading.contains(declares))
        problems << file + QStringLiteral(":") + QString::number(c->LineS()) + QStringLiteral(" does not declare ") +
                        c->Name();
    }
  }
  for (const ScriptedDialogs::Question &q : dialogs.questions)
    problems << QStringLiteral("message box: ") + q.text;
  EXPECT_GT(types, files.size());
  EXPECT_TRUE(problems.isEmpty()) << qPrintable(problems.mid(0, 20).join(QLatin1Char('\n')));

  // All of them into one model, as a diagram of the folder is made: sources needed by a file are
  // read through the importer once.
  watchdog.Begin(QStringLiteral("all files into one model"));
  TObjectModel model;
  TJavaImporter importer(&model, new TFileProvider);
  importer.BuildModelFrom(files);
  EXPECT_EQ(model.ModelRoot()->Files.Count(), files.size());
  EXPECT_TRUE(dialogs.questions.isEmpty());
  ASSERT_TRUE(Find(model, QStringLiteral("java.util.Vector<E>")));
  ASSERT_TRUE(Find(model, QStringLiteral("java.util.Vector<E>"))->Ancestor());
  EXPECT_EQ(Find(model, QStringLiteral("java.util.Vector<E>"))->Ancestor()->Pathname,
            dir.filePath(folder + "AbstractList.java"));
}

namespace {
// The Java files of the whole source archive, taken out below target; under the sanitizers a fixed
// sample of them (every 25th in name order), which the slower build reads in its time.
QStringList UnpackJdk(const QString &archive, const QString &target) {
  TArZip zip;
  zip.Open(archive, true);
  zip.Select(QStringLiteral("*.java"));
  zip.ExtractSelected(target);
  QStringList files;
  QDirIterator it(target, {QStringLiteral("*.java")}, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext())
    files << it.next();
  files.sort();
#ifdef VEL_SANITIZE
  QStringList sample;
  for (qsizetype i = 0; i < files.size(); i += 25)
    sample << files[i];
  files = sample;
#endif
  return files;
}

// The file's text as the code provider delivers it (UTF-16, a terminating zero).
QString StreamText(const QByteArray &stream) {
  return QString(reinterpret_cast<const QChar *>(stream.constData()), std::max<qsizetype>(0, stream.size() / 2 - 1));
}
} // namespace

// Every file of the JDK's sources, each into a model of its own: a parse that stops says where,
// every class and interface a counter of its own finds in the text is in the model of its file,
// and every class keeps at least 90 % of the methods universal-ctags names in it, unless the
// file's parse stopped with a message.
TEST(JavaCorpus, EveryClassAndNearlyEveryMethodOfTheJdkIsRead) {
  const QString archive = JdkSourceArchive();
  if (archive.isEmpty())
    GTEST_SKIP() << "the JDK sources are not installed";
  QElapsedTimer clock;
  clock.start();
  TTestDir dir;
  const QStringList files = UnpackJdk(archive, dir.path());
  ASSERT_GT(files.size(), 500);
  const double unpacked = clock.nsecsElapsed() / 1e9;
  // ctags runs beside the parses, into a file of its own.
  const QString list = dir.filePath(QStringLiteral("files.txt"));
  const QString tags = dir.filePath(QStringLiteral("tags.txt"));
  {
    QFile f(list);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write((files.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
  }
  QProcess ctags;
  ctags.setStandardOutputFile(tags);
  ctags.start(QStringLiteral("ctags"),
              {QStringLiteral("-x"), QStringLiteral("--_xformat=%N|%K|%s|%F"), QStringLiteral("--languages=Java"),
               QStringLiteral("--kinds-Java=cigam"), QStringLiteral("-L"), list});
  const bool withCtags = ctags.waitForStarted();

  ScriptedDialogs dialogs;
  Watchdog watchdog;
  QStringList problems, stops;
  QHash<QString, QHash<QString, QHash<QString, int>>> ours; // file -> class path -> method -> count
  QHash<QString, QSet<QString>> records;                    // file -> records, whose headings ctags takes for methods
  QHash<QString, QSet<QString>> declaredIn;                 // file -> the classes the counter finds
  QHash<QString, bool> stopped;                             // file -> its parse stopped with a message
  long counted = 0, found = 0;
  for (const QString &file : files) {
    watchdog.Begin(file);
    TSourceStream stream = TFileProvider().LoadStream(file);
    ASSERT_TRUE(stream) << qPrintable(file);
    const JavaCorpus::TDeclarations declared =
        JavaCorpus::Declarations(JavaCorpus::StripCommentsAndLiterals(StreamText(*stream)));
    records[file] = declared.Records;
    declaredIn[file] = declared.Classes;
    TObjectModel model;
    TJavaParser parser(true);
    parser.Settings = TJavaSettings();
    try {
      parser.ParseStream(std::move(stream), model.ModelRoot(), &model, file, false, true);
    } catch (const EJavaParserError &e) {
      stopped[file] = true;
      stops << e.Message.simplified();
      if (!e.Message.contains(file) || e.Line <= 0)
        problems << file + QStringLiteral(": a stop that does not say where: ") + e.Message;
    } catch (const std::exception &e) {
      problems << file + QStringLiteral(": ") + QString::fromUtf8(e.what());
    }
    QSet<QString> inModel;
    for (TModelEntity *e : DefaultUnit(model) ? DefaultUnit(model)->Classifiers() : QList<TModelEntity *>()) {
      auto *c = static_cast<TClassifier *>(e);
      if (c->Pathname != file || (!c->SourceRead && !dynamic_cast<TInterface *>(c)))
        continue;
      const QString path = JavaCorpus::ModelPath(c->Name(), parser.Packagename);
      inModel.insert(path.mid(path.lastIndexOf(QLatin1Char('.')) + 1));
      QHash<QString, int> &methods = ours[file][path];
      for (TModelEntity *f : c->Features())
        if (dynamic_cast<TOperation *>(f))
          ++methods[f->Name()];
    }
    for (const QString &name : declared.Classes) {
      ++counted;
      if (inModel.contains(name))
        ++found;
      else if (!stopped.value(file))
        problems << file + QStringLiteral(": the class ") + name + QStringLiteral(" is missing without a message");
    }
  }
  for (const ScriptedDialogs::Question &q : dialogs.questions)
    problems << QStringLiteral("message box: ") + q.text;
  std::printf("%lld Java files, %ld of %ld classes and interfaces the counter finds are in the models, %lld "
              "parses stopped with a message (%.1f s, %.1f s of them unpacking)\n",
              static_cast<long long>(files.size()), found, counted, static_cast<long long>(stops.size()),
              clock.nsecsElapsed() / 1e9, unpacked);
  for (const QString &s : std::as_const(stops))
    std::printf("  %s\n", qPrintable(s.left(200)));

  ASSERT_TRUE(withCtags) << "universal-ctags is not installed";
  watchdog.Begin(QStringLiteral("ctags"));
  ASSERT_TRUE(ctags.waitForFinished(-1));
  ASSERT_EQ(ctags.exitCode(), 0);
  const JavaCorpus::TMethods theirs = JavaCorpus::ReadCtagsMethods(tags);
  long named = 0, kept = 0, classes = 0;
  for (auto f = theirs.cbegin(); f != theirs.cend(); ++f) {
    for (auto c = f->cbegin(); c != f->cend(); ++c) {
      // A type ctags names that the text declares under no such name is one of its misreadings
      // (it takes the last name of a permits clause for the type's).
      bool declared = true;
      for (const QString &part : c.key().split(QLatin1Char('.')))
        declared = declared && declaredIn.value(f.key()).contains(part);
      if (!declared)
        continue;
      const QHash<QString, int> mine = ours.value(f.key()).value(c.key());
      int n = 0, k = 0;
      for (auto m = c->cbegin(); m != c->cend(); ++m)
        if (!records.value(f.key()).contains(m.key())) { // a record's heading is no method
          n += m.value();
          k += std::min(m.value(), mine.value(m.key()));
        }
      ++classes;
      named += n;
      kept += k;
      if (k * 10 < n * 9 && !stopped.value(f.key()))
        problems << f.key() + QStringLiteral(": ") + c.key() + QStringLiteral(" keeps ") + QString::number(k) +
                        QStringLiteral(" of the ") + QString::number(n) + QStringLiteral(" methods ctags names");
    }
  }
  std::printf("%ld classes: %ld of the %ld methods ctags names are in the models (%.2f %%); %.1f s in all\n", classes,
              kept, named, named ? 100.0 * kept / named : 0.0, clock.nsecsElapsed() / 1e9);
  EXPECT_GT(named, 1000);
  EXPECT_TRUE(problems.isEmpty()) << problems.size() << " problems:\n"
                                  << qPrintable(problems.mid(0, 40).join(QLatin1Char('\n')));
}
