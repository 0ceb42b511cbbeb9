// Opens Pascal files of 1, 4 and 16 MB, made of real Free Pascal units that hold tabs, in a source
// editor window (offscreen, shown, until its first paint) and sets the same text into a bare
// editor control with one SetText; prints both times, the editor's ratio to SetText, how the
// time grows with the size, and for comparison the time of reading and decoding the file alone.
//   bench_open [fpc source folder]   (default /usr/share/fpcsrc/3.2.2)
#include "bench/Best.h"
#include "bench/Processes.h"
#include "bench/World.h"
#include "config/TFKonfiguration.h"
#include "editor/TFEditForm.h"
#include "editor/TSynEditEx.h"
#include "kivmodel/Model/TLogicPackage.h"
#include "kivmodel/Model/TObjectModel.h"
#include "parsers/TDelphiImporter.h"
#include "parsers/TDelphiParser.h"
#include "parsers/TFileProvider.h"
#include "platform/ScriptedDialogs.h"
#include "util/SourceFile.h"

#include <Qsci/qscilexerpascal.h>
#include <Qsci/qsciscintilla.h>
#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include <malloc.h>
#include <unistd.h>
#include <sys/resource.h>

namespace {
using bench::Best;

// Units that hold tabs, in a fixed order, joined until the text reaches the size.
QByteArray MakeText(const QStringList &units, qint64 size) {
  QByteArray out;
  out.reserve(size + (1 << 20));
  for (int i = 0; out.size() < size; i = (i + 1) % units.size()) {
    QFile f(units[i]);
    if (f.open(QIODevice::ReadOnly))
      out += f.readAll() + "\n";
  }
  out.truncate(size);
  return out;
}

void Settle() {
  for (int i = 0; i < 2; ++i)
    QApplication::processEvents();
}

// A source editor window that opens the file and is shown until its first paint.
void OpenShown(const QString &path) {
  auto form = std::make_unique<TFEditForm>();
  form->resize(900, 700);
  form->show();
  form->Open(path, QString());
  Settle();
}
} // namespace

// The resident memory now, in kB.
long ResidentKb() {
  QFile f(QStringLiteral("/proc/self/statm"));
  if (!f.open(QIODevice::ReadOnly))
    return 0;
  const QList<QByteArray> fields = f.readAll().split(' ');
  return fields.size() > 1 ? fields[1].toLong() * (::sysconf(_SC_PAGESIZE) / 1024) : 0;
}

// A child run: opens the file once, as ours (the source editor with its configuration and
// highlighter) or as a Scintilla editor does (one control, the Pascal lexer, the file's text),
// and prints its peak memory in kB. As "model" it parses the file into a model of its own, as
// the editor does, and prints what the model keeps (resident after the parse, its input gone)
// and the parse's peak above the start, both in kB.
int Peak(const QString &who, const QString &path) {
  long openPeak = 0;
  if (who == QLatin1String("model")) {
    const long before = ResidentKb();
    TObjectModel model;
    {
      TDelphiImporter importer(&model, new TFileProvider(nullptr));
      TSourceStream stream = importer.CodeProvider()->LoadStream(path, nullptr);
      TDelphiParser parser;
      parser.NeedPackage = [&importer](QString &name, const QString &package, TSourceStream &s, bool onlyLookUp) {
        importer.NeedPackageHandler(name, package, s, onlyLookUp);
      };
      parser.ParseStream(std::move(stream), model.ModelRoot(), &model, path, false, false);
    }
    ::malloc_trim(0);
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    std::printf("%ld %ld\n", ResidentKb() - before, usage.ru_maxrss - before);
    return 0;
  }
  if (who == QLatin1String("ours")) {
    QTemporaryDir world;
    const auto config = bench::OwnConfiguration(world);
    auto form = std::make_unique<TFEditForm>();
    form->resize(900, 700);
    form->show();
    form->Open(path, QString());
    // The peak of the opening alone: the window's parse of the file follows in the event loop.
    struct rusage opened {};
    ::getrusage(RUSAGE_SELF, &opened);
    openPeak = opened.ru_maxrss;
    Settle();
  } else {
    auto editor = std::make_unique<QsciScintilla>();
    editor->setLexer(new QsciLexerPascal(editor.get()));
    editor->resize(900, 700);
    editor->show();
    QFile f(path);
    if (f.open(QIODevice::ReadOnly)) {
      // The file's bytes as they are, as a Scintilla editor hands them to its control.
      const QByteArray bytes = f.readAll();
      editor->SendScintilla(QsciScintillaBase::SCI_SETTEXT, bytes.constData());
    }
    Settle();
  }
  struct rusage usage {};
  ::getrusage(RUSAGE_SELF, &usage);
  std::printf("%ld %ld\n", usage.ru_maxrss, openPeak);
  return 0;
}

// The child's peak in kB, and for ours the peak of the opening before the parse.
long PeakOf(const QString &who, const QString &path, long *beforeParse = nullptr) {
  // Started through the launcher: a child of this process would count its memory as its own.
  const QList<QByteArray> out =
      bench::OutputOf(QCoreApplication::applicationFilePath(), {QStringLiteral("--peak"), who, path})
          .trimmed()
          .split(' ');
  if (beforeParse)
    *beforeParse = out.value(1).toLong();
  return out.value(0).toLong();
}

int main(int argc, char **argv) {
  QApplication app(argc, argv);
  if (argc == 4 && QByteArray(argv[1]) == "--peak")
    return Peak(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
  const QString fpc = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/usr/share/fpcsrc/3.2.2");
  QStringList units;
  for (QDirIterator it(fpc, {QStringLiteral("*.pas"), QStringLiteral("*.pp")}, QDir::Files,
                       QDirIterator::Subdirectories);
       it.hasNext();) {
    const QString path = it.next();
    QFile f(path);
    if (f.size() < 200000 && f.open(QIODevice::ReadOnly) && f.readAll().contains('\t'))
      units << path;
  }
  std::sort(units.begin(), units.end());
  if (units.isEmpty()) {
    std::fprintf(stderr, "no Free Pascal units with tabs below %s\n", qPrintable(fpc));
    return 1;
  }
  QTemporaryDir dir;
  std::printf("source editor opening a Pascal file with tabs (%lld units of %s), against one SetText\n",
              static_cast<long long>(units.size()), qPrintable(fpc));
  std::printf("  %5s %8s %10s %10s %7s %12s %10s\n", "MB", "tabs", "Open s", "SetText s", "ratio", "Open s/MB",
              "read s");
  for (const int mb : {1, 4, 16}) {
    const QByteArray bytes = MakeText(units, qint64(mb) << 20);
    const QString path = dir.filePath(QStringLiteral("Big%1.pas").arg(mb));
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
      return 1;
    out.close();
    const double open = Best([&] { OpenShown(path); });
    // The control alone with the text as it ends up in the editor.
    const QString text = SourceFile::ExpandTextTabs(SourceFile::LoadFile(path).Text, TFEditForm::DefaultTabWidth);
    const double set = Best([&] {
      auto editor = std::make_unique<TSynEditEx>();
      editor->resize(900, 700);
      editor->show();
      editor->SetText(text);
      Settle();
    });
    const double read = Best([&] { (void)SourceFile::LoadFile(path); });
    std::printf("  %5d %8lld %10.3f %10.3f %6.2fx %12.3f %10.3f\n", mb, static_cast<long long>(bytes.count('\t')), open,
                set, open / set, open / mb, read);
    std::fflush(stdout);
  }
  // Peak memory of opening one 50 MB file, ours against a Scintilla editor.
  {
    const QByteArray bytes = MakeText(units, qint64(50) << 20);
    const QString path = dir.filePath(QStringLiteral("Big50.pas"));
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
      return 1;
    out.close();
    std::vector<double> ours, peer, opening;
    for (int i = 0; i < 3; ++i) {
      long beforeParse = 0;
      ours.push_back(double(PeakOf(QStringLiteral("ours"), path, &beforeParse)));
      opening.push_back(double(beforeParse));
      peer.push_back(double(PeakOf(QStringLiteral("peer"), path)));
    }
    bench::RatioLine("open one 50 MB file: peak memory", "Scintilla+lexer",
                     {bench::Median(ours) / 1024, bench::Median(peer) / 1024}, "MB");
    // The model's share: what the parsed model of the file keeps, and what the parse needs
    // at its peak; ours without the model against the peer.
    const QList<QByteArray> model = bench::OutputOf(QCoreApplication::applicationFilePath(),
                                                    {QStringLiteral("--peak"), QStringLiteral("model"), path})
                                        .trimmed()
                                        .split(' ');
    const double kept = model.value(0).toDouble() / 1024, parsePeak = model.value(1).toDouble() / 1024;
    std::printf("  the parsed model of the file keeps %.1f MB; its parse peaks %.1f MB above its start\n", kept,
                parsePeak);
    std::printf("  ours less the model %.1f MB against %.1f MB: ratio %.2f\n", bench::Median(ours) / 1024 - kept,
                bench::Median(peer) / 1024, (bench::Median(ours) / 1024 - kept) / (bench::Median(peer) / 1024));
    std::printf("  ours at the end of the opening, before the window's parse: %.1f MB (ratio %.2f)\n",
                bench::Median(opening) / 1024, bench::Median(opening) / bench::Median(peer));
  }
  // Files of one line (no line break): the time to open them, shown (plain text); the longest
  // is refused with a message, answered here.
  for (const qsizetype length : {qsizetype(400000), qsizetype(10) << 20}) {
    const QString path = dir.filePath(QStringLiteral("OneLine%1.pas").arg(length));
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly))
      return 1;
    out.write(QByteArray(length, 'a'));
    out.close();
    ScriptedDialogs dialogs;
    for (int i = 0; i < bench::kRounds; ++i)
      dialogs.AnswerMessage(mrOk);
    const double open = Best([&] { OpenShown(path); });
    std::printf("a file of one line of %lld characters: %s in %.3f s\n", static_cast<long long>(length),
                dialogs.questions.isEmpty() ? "opens" : "refused with a message", open);
  }
  return 0;
}
