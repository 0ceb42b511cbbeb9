// Typing at the end of a very long line. For each length and kind of line, a file of a few short
// lines and one line of that length opens in a source editor window (the configuration, the
// window shown at 1000 x 800), styled or plain as the editor opens it. Twenty characters are
// typed at the end of the long line, each timed from its key to the end of the paint that shows
// it. Two peers in the same round, the runs alternating: the same twenty keys at the end of a
// short line of the same window, and in the bare editor control (QScintilla as it comes, no
// highlighter) holding the same text, at the end of the same long line: what the control itself
// costs there. The result is checked: the typed characters stand at the end of the line they
// were typed at. The kinds of line:
//   code    Pascal statements with blanks between them, as a generated unit has
//   string  one string literal of words (one token of one style)
//   cjk     Chinese text with ASCII punctuation (three bytes a character)
// Then opening: a file of 10 MB in lines of 200,000 bytes (code), from Open until the window has
// painted the whole text's first page, against the bare control's setText and first paint of the
// same text.
// Each case runs in a process of its own and ends within 120 s; one that does not prints
// "timeout" as its result. Each case also prints the time from Open to the first paint, and
// each side's keys as they end, so that a case cut off still says which side took the time; a
// side whose keys take more than its share of the limit types fewer of them.
//   bench_longline [--rounds N (5)] [--lengths 30000,200000,...] [--kinds code,string,cjk,open]
#include "bench/Best.h"
#include "bench/World.h"
#include "config/TFKonfiguration.h"
#include "editor/TFEditForm.h"
#include "editor/TSynEditEx.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <Qsci/qsciscintilla.h>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

namespace {

double Now() {
  static QElapsedTimer t;
  if (!t.isValid())
    t.start();
  return double(t.nsecsElapsed()) / 1e9;
}

double ThreadSeconds();

// Counts the paints of a viewport and notes when the last one ended.
class TPaintCounter : public QObject {
public:
  int Paints = 0;
  double LastEnd = 0, LastCpu = 0;
  bool eventFilter(QObject *o, QEvent *e) override {
    if (e->type() == QEvent::Paint && !inPaint_) {
      inPaint_ = true;
      QApplication::sendEvent(o, e);
      inPaint_ = false;
      ++Paints;
      LastEnd = Now();
      LastCpu = ThreadSeconds();
      return true;
    }
    return QObject::eventFilter(o, e);
  }

private:
  bool inPaint_ = false;
};

// Until nothing is painted for a while (the editor styles what was typed when the user pauses;
// a blinking caret paints twice a second).
void Settle(TPaintCounter &counter) {
  QElapsedTimer pause;
  pause.start();
  while (pause.elapsed() < 2 * TSynEditEx::RestyleDelayMs)
    QApplication::processEvents(QEventLoop::AllEvents, 10);
  for (int quiet = 0; quiet < 3;) {
    const int before = counter.Paints;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 100)
      QApplication::processEvents(QEventLoop::AllEvents, 10);
    quiet = counter.Paints == before ? quiet + 1 : 0;
  }
}

// Processor seconds of this thread, the one of every widget.
double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Seconds from a key to the end of the paint that shows it; cpu: the processor seconds of it.
double TypeOne(QWidget *to, TPaintCounter &counter, char c, double &cpu) {
  const int before = counter.Paints;
  const double start = Now(), startCpu = ThreadSeconds();
  const int key = Qt::Key_A + (c - 'a');
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(QChar(c)));
  QApplication::sendEvent(to, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(QChar(c)));
  QApplication::sendEvent(to, &release);
  QElapsedTimer t;
  t.start();
  while (counter.Paints == before && t.elapsed() < 30000)
    QApplication::processEvents(QEventLoop::AllEvents, 5);
  cpu = counter.LastCpu - startCpu;
  return counter.LastEnd - start;
}

// The medians of twenty keys typed at the end of 0-based line `line`, in seconds and in
// processor seconds; negative when the line did not come out as typed. Keys stop coming once
// they have taken `budget` seconds (after the first), so that one slow side leaves the others
// their time within the case's limit; Keys says how many came.
struct TKeys {
  double Wall = 0, Cpu = 0;
  int Keys = 0;
};
TKeys TypeAtEnd(QsciScintilla *editor, TPaintCounter &counter, int line, double budget) {
  const QString before = editor->text(line);
  int eol = 0;
  while (eol < before.size() &&
         (before.at(before.size() - 1 - eol) == u'\n' || before.at(before.size() - 1 - eol) == u'\r'))
    ++eol;
  editor->setCursorPosition(line, int(before.size() - eol));
  editor->ensureCursorVisible();
  editor->setFocus();
  Settle(counter);
  std::vector<double> keys, cpu;
  QByteArray typed;
  const double start = Now();
  for (int i = 0; i < 20 && (i == 0 || Now() - start < budget); ++i) {
    const char c = char('a' + i % 26);
    typed += c;
    double used = 0;
    keys.push_back(TypeOne(editor, counter, c, used));
    cpu.push_back(used);
  }
  const QString after = editor->text(line);
  if (after != before.left(before.size() - eol) + QString::fromLatin1(typed) + before.right(eol))
    return {-1, -1};
  return {bench::Median(keys), bench::Median(cpu), int(keys.size())};
}

QByteArray LongLine(const QString &kind, int length) {
  QByteArray line;
  line.reserve(length + 32);
  if (kind == QLatin1String("string")) {
    line = "  s := '";
    for (int i = 0; line.size() < length - 2; ++i)
      line += "word" + QByteArray::number(i % 97) + ' ';
    line.truncate(length - 2);
    return line + "';";
  }
  if (kind == QLatin1String("cjk")) {
    const QByteArray words = QStringLiteral(u"编辑器显示很长的一行文字，每个字都要测量。").toUtf8();
    while (line.size() < length)
      line += words;
    // Whole characters only: every one here has three bytes.
    line.truncate(length - length % int(QByteArray("\xe7\xbc\x96").size()));
    return line;
  }
  for (int i = 0; line.size() < length; ++i)
    line += "x" + QByteArray::number(i % 1000) + " := y + " + QByteArray::number(i) + "; ";
  line.truncate(length);
  return line;
}

// The file: short lines around the long one (line 3, 0-based); line 1 is a short one.
constexpr int kShort = 1, kLong = 3;
// Each case ends within this, or is a timeout.
constexpr int kCaseLimitSeconds = 120;
QByteArray FileText(const QString &kind, int length) {
  return "unit u;\nimplementation\nbegin\n" + LongLine(kind, length) + "\n  y := 2;\nend.\n";
}

// One case in this process: typing in a kind of line of a length, or opening ("open").
int RunCase(const QString &kind, int length, int rounds) {
  QTemporaryDir world;
  const auto config = bench::OwnConfiguration(world);
  bool faults = false;
  if (kind != QLatin1String("open")) {
    const QByteArray text = FileText(kind, length);
    const QString path = world.filePath(QStringLiteral("%1%2.pas").arg(kind).arg(length));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size())
      return 2;
    f.close();
    auto form = std::make_unique<TFEditForm>();
    form->resize(1000, 800);
    form->show();
    TPaintCounter ours;
    const double opening = Now();
    form->Open(path, QString());
    TSynEditEx *editor = form->Editor;
    if (!editor || editor->LinesCount() < kLong + 1) {
      std::printf("%s %d: the file did not open\n", qPrintable(kind), length);
      return 0;
    }
    editor->viewport()->installEventFilter(&ours);
    {
      QElapsedTimer t;
      t.start();
      while (ours.Paints == 0 && t.elapsed() < 60000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    std::printf("open, %s line of %d bytes: %.3f s to the first paint\n", qPrintable(kind), length,
                ours.LastEnd - opening);
    std::fflush(stdout);
    QsciScintilla bare;
    bare.resize(editor->size());
    bare.setText(QString::fromUtf8(text));
    bare.show();
    TPaintCounter plain;
    bare.viewport()->installEventFilter(&plain);
    std::vector<double> atLong, atShort, inBare, cpuLong, cpuShort, cpuBare;
    for (int r = 0; r < rounds; ++r) {
      const auto note = [](const TKeys &k, std::vector<double> &wall, std::vector<double> &cpu) {
        wall.push_back(k.Wall);
        cpu.push_back(k.Cpu);
      };
      // Each side's keys as they end, so that a case cut off at its limit still says which
      // side took the time.
      const auto side = [&](const char *name, const TKeys &k, std::vector<double> &wall, std::vector<double> &cpu) {
        note(k, wall, cpu);
        std::printf("  round %d, %s: %.1f ms a key (%d keys)\n", r + 1, name, k.Wall * 1000, k.Keys);
        std::fflush(stdout);
      };
      // A side's share of the case's limit, over the rounds.
      const double budget = kCaseLimitSeconds / 4.0 / rounds;
      side("ours at the long line", TypeAtEnd(editor, ours, kLong, budget), atLong, cpuLong);
      side("ours at a short line", TypeAtEnd(editor, ours, kShort, budget), atShort, cpuShort);
      side("the bare control at the long line", TypeAtEnd(&bare, plain, kLong, budget), inBare, cpuBare);
    }
    for (const auto *v : {&atLong, &atShort, &inBare})
      for (double d : *v)
        if (d < 0) {
          std::printf("fault %s %d: the typed text does not stand where it was typed\n", qPrintable(kind), length);
          faults = true;
        }
    char row[80];
    std::snprintf(row, sizeof row, "key, %s line of %d bytes (%s)", qPrintable(kind), length,
                  form->PlainForLongLines ? "plain" : "styled");
    bench::RatioLine(row, "short line", {bench::Median(atLong) * 1000, bench::Median(atShort) * 1000}, "ms");
    bench::RatioLine(row, "bare control", {bench::Median(atLong) * 1000, bench::Median(inBare) * 1000}, "ms");
    std::snprintf(row, sizeof row, "cpu of a key, %s line of %d bytes", qPrintable(kind), length);
    bench::RatioLine(row, "short line", {bench::Median(cpuLong) * 1000, bench::Median(cpuShort) * 1000}, "ms");
    bench::RatioLine(row, "bare control", {bench::Median(cpuLong) * 1000, bench::Median(cpuBare) * 1000}, "ms");
    return faults ? 1 : 0;
  }
  // Opening 10 MB of long lines.
  QByteArray text;
  while (text.size() < (10 << 20))
    text += LongLine(QStringLiteral("code"), 200000) + '\n';
  const QString path = world.filePath(QStringLiteral("big.pas"));
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size())
    return 2;
  f.close();
  const QString decoded = QString::fromUtf8(text);
  const auto open = [&] {
    TFEditForm form;
    form.resize(1000, 800);
    form.show();
    TPaintCounter counter;
    form.Editor->viewport()->installEventFilter(&counter);
    form.Open(path, QString());
    QElapsedTimer t;
    t.start();
    while ((form.Editor->TextLength() != text.size() || form.Editor->isReadOnly()) && t.elapsed() < 60000)
      QApplication::processEvents(QEventLoop::AllEvents, 5);
    const int before = counter.Paints;
    while (counter.Paints == before && t.elapsed() < 60000)
      QApplication::processEvents(QEventLoop::AllEvents, 5);
    if (form.Editor->Utf8Text() != QByteArrayView(text)) {
      std::printf("fault the opened text differs from the file's\n");
      faults = true;
    }
  };
  const auto bare = [&] {
    QsciScintilla editor;
    editor.resize(1000, 800);
    editor.show();
    TPaintCounter counter;
    editor.viewport()->installEventFilter(&counter);
    editor.setText(decoded);
    QElapsedTimer t;
    t.start();
    while (counter.Paints == 0 && t.elapsed() < 60000)
      QApplication::processEvents(QEventLoop::AllEvents, 5);
  };
  bench::RatioLine("open 10 MB of 200000-byte lines", "bare control", bench::Alternate(open, bare, rounds));
  return faults ? 1 : 0;
}

} // namespace

int main(int argc, char **argv) {
  QApplication app(argc, argv);
  int rounds = 5;
  QList<int> lengths{30000, int(TFEditForm::LongLine), 200000, int(TFEditForm::MaxLine)};
  // Chinese also at its own limits, in characters of three bytes: the longest line that opens
  // styled, and the longest that opens at all.
  QList<int> wideLengths{int(3 * TFEditForm::LongLineNonAscii), int(3 * TFEditForm::MaxLineNonAscii)};
  QStringList kinds{QStringLiteral("code"), QStringLiteral("string"), QStringLiteral("cjk"), QStringLiteral("open")};
  const QStringList args = app.arguments();
  for (int i = 1; i + 1 < args.size(); ++i) {
    if (args[i] == QLatin1String("--rounds")) {
      rounds = args[++i].toInt();
    } else if (args[i] == QLatin1String("--lengths")) {
      lengths.clear();
      wideLengths.clear();
      for (const QString &n : args[++i].split(u','))
        lengths << n.toInt();
    } else if (args[i] == QLatin1String("--kinds")) {
      kinds = args[++i].split(u',');
    } else if (args[i] == QLatin1String("--case") && i + 2 < args.size()) {
      return RunCase(args[i + 1], args[i + 2].toInt(), rounds);
    }
  }
  // Each case in a process of its own, which ends within the limit: a case that does not is
  // printed as a timeout, and the next one runs.
  bool faults = false;
  for (const QString &kind : kinds)
    for (const int length : kind == QLatin1String("open")  ? QList<int>{0}
                            : kind == QLatin1String("cjk") ? lengths + wideLengths
                                                           : lengths) {
      QProcess child;
      child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
      child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--rounds"), QString::number(rounds),
                                                            QStringLiteral("--case"), kind, QString::number(length)});
      const bool ended = child.waitForFinished(kCaseLimitSeconds * 1000);
      if (!ended) {
        child.kill();
        child.waitForFinished(5000);
      }
      std::printf("%s", child.readAllStandardOutput().constData());
      if (!ended) {
        char row[80];
        if (kind == QLatin1String("open"))
          std::snprintf(row, sizeof row, "open 10 MB of 200000-byte lines");
        else
          std::snprintf(row, sizeof row, "key, %s line of %d bytes", qPrintable(kind), length);
        std::printf("RATIO %-44s timeout (not ended within %d s)  %s\n", row, kCaseLimitSeconds, bench::Load().c_str());
      }
      faults = faults || !ended || child.exitCode() != 0;
      std::fflush(stdout);
    }
  return faults ? 1 : 0;
}
