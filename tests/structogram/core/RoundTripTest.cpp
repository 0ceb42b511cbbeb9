// Programs of the statements a structogram shows go through structograms and back into Pascal
// as a user takes them: the whole program (its main block becomes the diagram) as a program,
// and each routine as a method put back in its place. Every program that Free Pascal compiles
// compiles again after the round trip and prints the same for the same input. The structograms
// pass through the text form of their file on the way. Skipped when fpc is absent.
#include "platform/Win1252.h"
#include "structogram/core/StructogramTestSupport.h"
#include "structogram/core/TGeneratePascal.h"
#include "structogram/core/TStructogramDocument.h"
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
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
// line, as the programs here are written.
QStringList Routines(const QString &source) {
  static const QRegularExpression routine(QStringLiteral("^(?:procedure|function) .*?^end;[^\\n]*"),
                                          QRegularExpression::MultilineOption |
                                              QRegularExpression::DotMatchesEverythingOption);
  QStringList found;
  for (auto it = routine.globalMatch(source); it.hasNext();)
    found << it.next().captured(0);
  return found;
}

class StructogramRoundTrip : public testing::TestWithParam<std::string> {};
} // namespace

TEST_P(StructogramRoundTrip, CompilesAndPrintsTheSame) {
  const QString fpc = QStandardPaths::findExecutable(QStringLiteral("fpc"));
  if (fpc.isEmpty())
    GTEST_SKIP() << "fpc is not installed";
  TSettingsScope scope;
  EditorSettings().CommentClosingBrackets = false;
  const QString name = QString::fromStdString(GetParam());
  const QString source = ReadText(kFolder + u'/' + name + QStringLiteral(".pas"));
  ASSERT_FALSE(source.isEmpty());
  QFile in(kFolder + u'/' + name + QStringLiteral(".in"));
  const QByteArray input = in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());

  const TRun original = CompileAndRun(fpc, dir.path(), QStringLiteral("original"), source, input);
  ASSERT_TRUE(original.compiled) << qPrintable(original.messages);
  ASSERT_FALSE(original.output.isEmpty());

  // The whole program: its main block is the structogram, its declarations are kept.
  QString file;
  const QString program = RoundTrip(source, true, &file);
  const TRun whole = CompileAndRun(fpc, dir.path(), QStringLiteral("whole"), program, input);
  EXPECT_TRUE(whole.compiled) << qPrintable(whole.messages) << "\n" << qPrintable(program) << "\n" << qPrintable(file);
  EXPECT_EQ(whole.output.toStdString(), original.output.toStdString()) << qPrintable(program);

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

INSTANTIATE_TEST_SUITE_P(Programs, StructogramRoundTrip, testing::ValuesIn(Programs()),
                         [](const testing::TestParamInfo<std::string> &info) { return info.param; });
