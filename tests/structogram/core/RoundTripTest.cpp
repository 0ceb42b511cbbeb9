// Programs of the statements a structogram shows go through structograms and back into Pascal
// as a user takes them: the whole program (its main block becomes the diagram) as a program,
// each routine as a method put back in its place, and the main block alone, whose names the
// program made of it declares from their uses. Every program that Free Pascal compiles
// compiles again after the round trip and prints the same for the same input. The structograms
// pass through the text form of their file on the way, and the whole program goes through the
// command-line tool as well. Skipped when fpc is absent.
#include "platform/Win1252.h"
#include "structogram/core/StructogramTestSupport.h"
#include "structogram/core/TGeneratePascal.h"
#include "structogram/core/TStructogramDocument.h"
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include "common/TestDir.h"
#include <gtest/gtest.h>

namespace {
const QString kFolder = QStringLiteral(VEL_FIXTURES "/structogram/roundtrip");

std::vector<std::string> Programs() {
  std::vector<std::string> names;
  for (const QString &f : QDir(kFolder).entryList({QStringLiteral("*.pas")}, QDir::Files, QDir::Name))
    names.push_back(QFileInfo(f).completeBaseName().toStdString());
  return names;
}

QString ReadText(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

struct TRun {
  bool compiled = false;
  QString messages, output;
};

TRun CompileAndRun(const QString &fpc, const QString &folder, const QString &name, const QString &source,
                   const QByteArray &input) {
  TRun run;
  const QString file = folder + u'/' + name + QStringLiteral(".pas");
  QFile f(file);
  if (!f.open(QIODevice::WriteOnly))
    return run;
  f.write(source.toUtf8());
  f.close();
  QProcess c;
  c.setWorkingDirectory(folder);
  c.setProcessChannelMode(QProcess::MergedChannels);
  c.start(fpc, {QStringLiteral("-v0"), QStringLiteral("-FE") + folder, file});
  c.waitForFinished(120000);
  run.messages = QString::fromLocal8Bit(c.readAll());
  run.compiled = c.exitStatus() == QProcess::NormalExit && c.exitCode() == 0;
  if (!run.compiled)
    return run;
  QProcess r;
  r.start(folder + u'/' + name, {});
  r.write(input);
  r.closeWriteChannel();
  r.waitForFinished(20000);
  run.output = QString::fromUtf8(r.readAllStandardOutput());
  return run;
}

// The structogram of a text after its way through the file, and the Pascal made of it.
QString RoundTrip(const QString &text, bool asProgram, QString *structogram = nullptr) {
  TStructogramDocument made;
  made.Font = TestFont();
  EXPECT_TRUE(made.FromText(text)) << qPrintable(made.ErrorText);
  const QByteArray file = made.FileBytes();
  TStructogramDocument read;
  EXPECT_TRUE(read.LoadFromBytes(file)) << qPrintable(read.ErrorText);
  if (structogram)
    *structogram = QString::fromUtf8(file);
  const TStrAlgorithm *a = read.Algorithm();
  if (!a)
    return QString();
  EXPECT_EQ(a->asString(), made.Algorithm()->asString());
  StoredStructogramSettings().GeneratePascalAsProgram = asProgram ? 1 : 0;
  TGeneratePascal generator;
  return TGeneratePascal::FileText(generator.PascalProgram(*a, QStringLiteral("/x/Fallback.jsg")));
}

// The routines of a program's outer level, each from its heading to its "end;" at the start of a
// line, as the programs here are written. A method is left out: its structogram names it
// without its class; so is a heading declared ahead ("forward").
QStringList Routines(const QString &source) {
  static const QRegularExpression routine(
      QStringLiteral("^(?:procedure|function) (?!\\w+\\.)(?![^\\n]*\\bforward;).*?^end;[^\\n]*"),
      QRegularExpression::MultilineOption | QRegularExpression::DotMatchesEverythingOption);
  QStringList found;
  for (auto it = routine.globalMatch(source); it.hasNext();)
    found << it.next().captured(0);
  return found;
}

// The main block of a program, from the last "begin" that starts a line.
QString MainBlock(const QString &source) {
  static const QRegularExpression begin(QStringLiteral("^begin\\b"), QRegularExpression::MultilineOption |
                                                                         QRegularExpression::CaseInsensitiveOption);
  const qsizetype at = source.lastIndexOf(begin);
  return at < 0 ? QString() : source.mid(at);
}

// The programs whose main block a user may take alone, without its declarations: no routines,
// types, constants or units, and statements that tell the kind of every name they use. Left
// out: a range beyond integer (int64), reals read and compared with whole numbers, arrays of
// another element or index type, whole numbers read and only written out again.
std::vector<std::string> BlockPrograms() {
  static const QRegularExpression declared(QStringLiteral("^(?:procedure|function|type|const|uses|label)\\b"),
                                           QRegularExpression::MultilineOption |
                                               QRegularExpression::CaseInsensitiveOption);
  static const QSet<QString> untold = {QStringLiteral("07_readwords"), QStringLiteral("13_fib"),
                                       QStringLiteral("26_while_input"), QStringLiteral("28_matrix"),
                                       QStringLiteral("33_counter")};
  std::vector<std::string> names;
  for (const std::string &name : Programs()) {
    const QString n = QString::fromStdString(name);
    if (!untold.contains(n) && !ReadText(kFolder + u'/' + n + QStringLiteral(".pas")).contains(declared))
      names.push_back(name);
  }
  return names;
}

// A program's text and input, and its run as it stands.
struct TProgram {
  QString source;
  QByteArray input;
  TRun original;
};

TProgram Prepare(const QString &fpc, const QString &folder, const QString &name) {
  TProgram p;
  p.source = ReadText(kFolder + u'/' + name + QStringLiteral(".pas"));
  QFile in(kFolder + u'/' + name + QStringLiteral(".in"));
  p.input = in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
  p.original = CompileAndRun(fpc, folder, QStringLiteral("original"), p.source, p.input);
  return p;
}

class StructogramRoundTrip : public testing::TestWithParam<std::string> {};
class StructogramOfMainBlock : public testing::TestWithParam<std::string> {};
} // namespace

TEST_P(StructogramRoundTrip, CompilesAndPrintsTheSame) {
  const QString fpc = QStandardPaths::findExecutable(QStringLiteral("fpc"));
  if (fpc.isEmpty())
    GTEST_SKIP() << "fpc is not installed";
  TSettingsScope scope;
  EditorSettings().CommentClosingBrackets = false;
  TTestDir dir;
  ASSERT_TRUE(dir.isValid());
  const TProgram p = Prepare(fpc, dir.path(), QString::fromStdString(GetParam()));
  const QString &source = p.source;
  const QByteArray &input = p.input;
  const TRun &original = p.original;
  ASSERT_FALSE(source.isEmpty());
  ASSERT_TRUE(original.compiled) << qPrintable(original.messages);
  ASSERT_FALSE(original.output.isEmpty());

  // The whole program: its main block is the structogram, its declarations are kept.
  QString file;
  const QString program = RoundTrip(source, true, &file);
  const TRun whole = CompileAndRun(fpc, dir.path(), QStringLiteral("whole"), program, input);
  EXPECT_TRUE(whole.compiled) << qPrintable(whole.messages) << "\n" << qPrintable(program) << "\n" << qPrintable(file);
  EXPECT_EQ(whole.output.toStdString(), original.output.toStdString()) << qPrintable(program);

  // The same through the tools, from the file: nsddump -w takes a program whole, -p makes the
  // program of its structogram.
  {
    const QString tool = QStringLiteral(VEL_BINARY_DIR "/bin/nsddump");
    const QString pas = dir.filePath(QStringLiteral("source.pas")), jsg = dir.filePath(QStringLiteral("source.jsg"));
    QFile f(pas);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(source.toUtf8());
    f.close();
    QProcess w;
    w.start(tool, {QStringLiteral("-w"), pas, jsg});
    ASSERT_TRUE(w.waitForFinished(60000));
    ASSERT_EQ(w.exitCode(), 0) << w.readAllStandardError().constData();
    QProcess p;
    p.start(tool, {QStringLiteral("-p"), jsg});
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
    const QString made = QString::fromUtf8(p.readAllStandardOutput());
    const TRun tools = CompileAndRun(fpc, dir.path(), QStringLiteral("tools"), made, input);
    EXPECT_TRUE(tools.compiled) << qPrintable(tools.messages) << "\n" << qPrintable(made);
    EXPECT_EQ(tools.output.toStdString(), original.output.toStdString()) << qPrintable(made);
  }

  // Each routine as a method in its place.
  const QStringList routines = Routines(source);
  for (qsizetype i = 0; i < routines.size(); ++i) {
    const QString method = RoundTrip(routines[i], false, &file);
    QString spliced = source;
    spliced.replace(routines[i], method);
    const QString each = QStringLiteral("routine%1").arg(i);
    const TRun back = CompileAndRun(fpc, dir.path(), each, spliced, input);
    EXPECT_TRUE(back.compiled) << qPrintable(back.messages) << "\n" << qPrintable(method) << "\n" << qPrintable(file);
    EXPECT_EQ(back.output.toStdString(), original.output.toStdString()) << qPrintable(method);
  }
}

// The main block alone: the program made of its structogram declares every name it uses, of a
// kind that compiles and prints the same.
TEST_P(StructogramOfMainBlock, DeclaresWhatItUsesAndPrintsTheSame) {
  const QString fpc = QStandardPaths::findExecutable(QStringLiteral("fpc"));
  if (fpc.isEmpty())
    GTEST_SKIP() << "fpc is not installed";
  TSettingsScope scope;
  EditorSettings().CommentClosingBrackets = false;
  TTestDir dir;
  ASSERT_TRUE(dir.isValid());
  const TProgram p = Prepare(fpc, dir.path(), QString::fromStdString(GetParam()));
  ASSERT_TRUE(p.original.compiled) << qPrintable(p.original.messages);
  QString file;
  const QString program = RoundTrip(MainBlock(p.source), true, &file);
  const TRun alone = CompileAndRun(fpc, dir.path(), QStringLiteral("alone"), program, p.input);
  EXPECT_TRUE(alone.compiled) << qPrintable(alone.messages) << "\n" << qPrintable(program);
  EXPECT_EQ(alone.output.toStdString(), p.original.output.toStdString()) << qPrintable(program);
}

const auto kParamName = [](const testing::TestParamInfo<std::string> &info) { return info.param; };
INSTANTIATE_TEST_SUITE_P(Programs, StructogramRoundTrip, testing::ValuesIn(Programs()), kParamName);
INSTANTIATE_TEST_SUITE_P(Programs, StructogramOfMainBlock, testing::ValuesIn(BlockPrograms()), kParamName);
