// Big files in the source editor against Geany, each as a whole process on the same file:
//   a  50 MB of Free Pascal units, some with lines over 500 characters (word wrap would be on)
//   b   8 MB of the units in the same order
//   c  50 MB of the units without a line over 500 characters
// Both are started as a user starts them, with the file on the command line, through the
// launcher, on an Xvfb display of this bench with a window manager, their output thrown away:
// ours is the program (Velmora) in a home of its own that a first, untimed start filled; Geany
// runs as it comes (a new instance, no plugins, no session, a configuration folder of its own).
// That is the fair pairing: both are what a user starts to read and edit the file, both parse it
// for their symbol lists (Geany's fills its list of a big file for minutes, which is why the
// runs have a limit). Both are watched the same way from outside, from the start of the process:
//   text visible: when the editor area of its window titled with the file first shows text:
//                 dark letters on a mostly light ground, read through xwd every 50 ms (so a
//                 time may be up to that late); a window not painted yet is dark all over and
//                 shows none;
//   to idle:      the start of the first second in which the process used less than 20 ms of
//                 processor time, capped at the limit (a capped time is the peer's lower bound);
//   processor time until then, memory (resident size when idle or at the limit, and the peak).
// The runs alternate (ours, Geany, ours, ...); medians and ratios are printed. Then, in a child
// of this bench with the configuration and one source editor window, the keys a user presses, with absolute goals (a
// key < 50 ms, Ctrl+End and PageUp < 0.1 s): a character typed every 150 ms from the moment the window is shown (while
// the control may still style or wrap in the background), each timed from the moment it was due to the end of the paint
// that shows it; ten characters when idle; Ctrl+End; PageUp ten times right after it (styling still going on in the
// background), a character every 0.55 s while the styling still catches up, the time until it has reached the view,
// PageUp ten times when idle, and near the end a character, Enter, Backspace and Ctrl+Z in turn, three of each when
// idle and three of each while the styling catches up after a change at the top. That child
// checks the result first: the control holds the file's text as the editor always loaded it
// (decoded, tabs expanded), and saving it writes the bytes that text always gave; the bench
// fails otherwise. Geany's check is its window titled with the file and showing its text.
//   bench_bigfile [fpc source folder] [--rounds N (3)] [--limit SECONDS (40)] [--rows a,b,c]
#include "bench/Best.h"
#include "bench/Desktop.h"
#include "bench/Processes.h"
#include "config/TFKonfiguration.h"
#include "document/TTextDocument.h"
#include "editor/TFEditForm.h"
#include "editor/TSynEditEx.h"
#include "util/SourceFile.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QKeyEvent>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

namespace {

using bench::CpuOf;
using bench::MemoryOf;
using bench::NowSeconds;
using bench::TWatch;
using bench::Watch;

QByteArray Run(const QString &program, const QStringList &args, const QString &display) {
  return bench::RunOn(display, program, args);
}

// The editor's viewport, and when its last paint ended.
QObject *gViewport = nullptr;
double gPaintEnd = 0;

// With BIGFILE_TRACE=2 the keys child lists, while it types and pages, every event that took
// more than half a millisecond: where the time between a key and its paint went.
bool gEventTrace = false;
class TTimedApplication : public QApplication {
public:
  using QApplication::QApplication;
  bool notify(QObject *o, QEvent *e) override {
    const bool paint = o == gViewport && e->type() == QEvent::Paint;
    if (!gEventTrace) {
      const bool r = QApplication::notify(o, e);
      if (paint)
        gPaintEnd = NowSeconds();
      return r;
    }
    // Named before: a single-shot timer deletes itself in its own event.
    const char *name = o->metaObject()->className();
    const char *parent = o->parent() ? o->parent()->metaObject()->className() : "";
    QElapsedTimer t;
    t.start();
    const int type = e->type();
    const bool r = QApplication::notify(o, e);
    if (paint)
      gPaintEnd = NowSeconds();
    const qint64 ns = t.nsecsElapsed();
    if (ns > 500000)
      std::fprintf(stderr, "  event %3d to %-24s %-24s %7.2f ms\n", type, name, parent, double(ns) / 1e6);
    return r;
  }
};

// ---------------------------------------------------------------- ours, in the child

// The paints of the editor control's viewport.
class TPaintCounter : public QObject {
public:
  int Paints = 0;
  double FirstPaint = -1;
  bool eventFilter(QObject *o, QEvent *e) override {
    if (e->type() == QEvent::Paint) {
      ++Paints;
      if (FirstPaint < 0)
        FirstPaint = NowSeconds();
    }
    return QObject::eventFilter(o, e);
  }
};

// Runs the event loop until the viewport was painted after the call (or 30 s passed); the
// seconds from due to the end of that paint.
double UntilPainted(TPaintCounter &counter, int before, double due) {
  QElapsedTimer t;
  t.start();
  while (counter.Paints == before && t.elapsed() < 30000)
    QApplication::processEvents(QEventLoop::AllEvents, 5);
  // Not what that processEvents went on to do after the paint.
  return (counter.Paints == before ? NowSeconds() : gPaintEnd) - due;
}

void Key(QWidget *to, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString &text = QString()) {
  QKeyEvent press(QEvent::KeyPress, key, mods, text);
  QApplication::sendEvent(to, &press);
  QKeyEvent release(QEvent::KeyRelease, key, mods, text);
  QApplication::sendEvent(to, &release);
}

double Median(std::vector<double> v) { return bench::Median(std::move(v)); }
double Max(const std::vector<double> &v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }

int Keys(const QString &path, double limit, bool keys) {
  const double start = NowSeconds();
  QTemporaryDir world;
  for (const char *v : {"VELMORA_REGISTRY_DIR", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
    qputenv(v, (world.path() + u'/' + QString::fromLatin1(v)).toUtf8());
  QDir().mkpath(world.path() + QStringLiteral("/VELMORA_REGISTRY_DIR"));
  const bool trace = qEnvironmentVariableIsSet("BIGFILE_TRACE");
  const auto mark = [&](const char *what) {
    if (trace)
      std::fprintf(stderr, "%8.3f %s\n", NowSeconds() - start, what);
  };
  auto config = std::make_unique<TFKonfiguration>(nullptr, QStringList(), world.path() + QStringLiteral("/prog/"));
  config->Init();
  mark("configuration");
  auto form = std::make_unique<TFEditForm>();
  form->resize(1000, 800);
  form->show();
  TPaintCounter counter;
  form->Editor->viewport()->installEventFilter(&counter);
  gViewport = form->Editor->viewport();
  mark("window");
  form->Open(path, QString());
  // A big file is read on a thread of its own: its text is set when that read has ended.
  if (form->Document->Loading()) {
    QEventLoop wait;
    QObject::connect(form->Document.get(), &TTextDocument::Loaded, &wait, &QEventLoop::quit, Qt::QueuedConnection);
    QTimer::singleShot(int(limit * 1000), &wait, &QEventLoop::quit);
    wait.exec();
  }
  mark("opened");
  counter.FirstPaint = -1;
  const double opened = NowSeconds();
  // Text visible: the first paint after the text was set.
  UntilPainted(counter, counter.Paints, opened);
  mark("painted");
  std::printf("visible %.3f\n", counter.FirstPaint - start);
  std::fflush(stdout);
  TSynEditEx *editor = form->Editor;
  QWidget *target = editor;
  if (keys) {
    // The result first: the text as the editor always loaded it (decoded, tabs expanded), and
    // saved again the bytes that text always gave.
    const SourceFile::DecodedText d = SourceFile::LoadFile(path);
    const QString expected = SourceFile::ExpandTextTabs(d.Text, TFEditForm::DefaultTabWidth);
    if (editor->Utf8Text() != QByteArrayView(expected.toUtf8()))
      std::printf("fault the control's text differs from the file's\n");
    const QString saved = world.filePath(QStringLiteral("saved.pas"));
    form->SaveAs(saved);
    QFile f(saved);
    const QString encoding =
        form->Document->Encoding == QLatin1String("UTF-16") ? QStringLiteral("UTF-16") : form->Document->Encoding;
    if (!f.open(QIODevice::ReadOnly) ||
        f.readAll() != SourceFile::Encode(SourceFile::ConvertLineBreaks(expected, form->Document->LineBreak), encoding))
      std::printf("fault saving writes other bytes than the text gives\n");
    std::printf("wrapped %s\n", editor->WordWrap() ? "yes" : "no");
    std::fflush(stdout);
    // Typing while the control may still be at work: a key every 150 ms.
    std::vector<double> typed;
    gEventTrace = qEnvironmentVariableIntValue("BIGFILE_TRACE") > 1;
    const double first = NowSeconds();
    for (int i = 0; i < 20; ++i) {
      const double due = first + 0.15 * i;
      while (NowSeconds() < due)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
      const int before = counter.Paints;
      Key(target, Qt::Key_A + (i % 26), Qt::NoModifier, QString(QChar(u'a' + i % 26)));
      typed.push_back(UntilPainted(counter, before, due));
      if (gEventTrace)
        std::fprintf(stderr, "typed %.1f ms\n", typed.back() * 1000);
    }
    gEventTrace = false;
    std::printf("typing median %.4f max %.4f\n", Median(typed), Max(typed));
    std::fflush(stdout);
  }
  // The parent watches for idle from outside; the child waits the same way, by its own
  // processor time, so that what follows starts from the idle window.
  if (keys) {
    const auto untilIdle = [&] {
      double lastCpu = CpuOf(::getpid()), quietSince = NowSeconds();
      const double begin = NowSeconds();
      while (NowSeconds() - begin < limit) {
        // Waits in the event loop: spinning processEvents() would itself be the processor time
        // that never lets the process look idle.
        QEventLoop wait;
        QTimer::singleShot(20, &wait, &QEventLoop::quit);
        wait.exec();
        const double cpu = CpuOf(::getpid());
        if (cpu - lastCpu > 0.02) {
          lastCpu = cpu;
          quietSince = NowSeconds();
        } else if (NowSeconds() - quietSince > 1.0)
          break;
      }
    };
    untilIdle();
    std::vector<double> typed;
    for (int i = 0; i < 10; ++i) {
      const double due = NowSeconds();
      const int before = counter.Paints;
      Key(target, Qt::Key_A + i, Qt::NoModifier, QString(QChar(u'a' + i)));
      typed.push_back(UntilPainted(counter, before, due));
      QApplication::processEvents();
    }
    std::printf("typing when idle median %.4f max %.4f\n", Median(typed), Max(typed));
    const double cpuAtEnd = CpuOf(::getpid());
    double due = NowSeconds();
    int before = counter.Paints;
    Key(target, Qt::Key_End, Qt::ControlModifier);
    std::printf("ctrl+end %.4f\n", UntilPainted(counter, before, due));
    // Ten presses of PageUp, each timed from the press to its paint.
    const auto pageUps = [&] {
      std::vector<double> times;
      for (int i = 0; i < 10; ++i) {
        QApplication::processEvents();
        const double pressed = NowSeconds();
        const int painted = counter.Paints;
        Key(target, Qt::Key_PageUp);
        times.push_back(UntilPainted(counter, painted, pressed));
        if (gEventTrace)
          std::fprintf(stderr, "pageup %.1f ms, styling %s\n", times.back() * 1000,
                       editor->CatchingUp() ? "catching up with the view" : "near the view");
      }
      return times;
    };
    gEventTrace = qEnvironmentVariableIntValue("BIGFILE_TRACE") > 1;
    const bool styling = editor->CatchingUp();
    std::vector<double> pageUp = pageUps();
    gEventTrace = false;
    std::printf("pageup (styling on in the background) median %.4f max %.4f%s\n", Median(pageUp), Max(pageUp),
                styling ? "" : " (styling was near the view already)");
    // Typing there while the styling still catches up, a key every 0.55 s: each comes after the
    // control has been left alone for a while, when it styles in its longer slices.
    std::vector<double> typedThere;
    gEventTrace = qEnvironmentVariableIntValue("BIGFILE_TRACE") > 1;
    for (double next = NowSeconds() + 0.55;
         editor->CatchingUp() && NowSeconds() - due < limit && typedThere.size() < 10;) {
      QEventLoop wait;
      QTimer::singleShot(int(qMax(0.0, next - NowSeconds()) * 1000), &wait, &QEventLoop::quit);
      wait.exec();
      if (NowSeconds() < next || !editor->CatchingUp())
        continue;
      const int painted = counter.Paints;
      Key(target, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
      typedThere.push_back(UntilPainted(counter, painted, next));
      if (gEventTrace)
        std::fprintf(stderr, "typed %.1f ms while catching up\n", typedThere.back() * 1000);
      next += 0.55;
    }
    gEventTrace = false;
    std::printf("typing while the styling catches up: %d keys, median %.4f max %.4f\n", int(typedThere.size()),
                Median(typedThere), Max(typedThere));
    // How long the view stays without its styles after the jump, and what that styling cost.
    while (editor->CatchingUp() && NowSeconds() - due < limit) {
      QEventLoop wait;
      QTimer::singleShot(20, &wait, &QEventLoop::quit);
      wait.exec();
    }
    std::printf("styled up to the view %.2f s after ctrl+end, %.2f s processor time\n", NowSeconds() - due,
                CpuOf(::getpid()) - cpuAtEnd);
    untilIdle();
    pageUp = pageUps();
    std::printf("pageup when idle median %.4f max %.4f\n", Median(pageUp), Max(pageUp));
    // Editing near the end, each key timed from when it was due to its paint: a character,
    // Enter (the new line indented), Backspace and Ctrl+Z in turn, while the control is idle and
    // while the styling catches up after a change at the top.
    struct TEditKey {
      const char *name;
      int key;
      Qt::KeyboardModifiers mods;
      QString text;
    };
    const TEditKey editKeys[] = {{"typing", Qt::Key_X, Qt::NoModifier, QStringLiteral("x")},
                                 {"enter", Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r")},
                                 {"backspace", Qt::Key_Backspace, Qt::NoModifier, QString()},
                                 {"undo", Qt::Key_Z, Qt::ControlModifier, QString()}};
    std::vector<double> edited[2][4];
    const auto editKey = [&](int kind, int i, double keyDue) {
      const int painted = counter.Paints;
      const TEditKey &k = editKeys[i % 4];
      Key(target, k.key, k.mods, k.text);
      edited[kind][i % 4].push_back(UntilPainted(counter, painted, keyDue));
      if (gEventTrace)
        std::fprintf(stderr, "%s %.1f ms near the end%s\n", k.name, edited[kind][i % 4].back() * 1000,
                     kind ? " while the styling catches up" : "");
    };
    gEventTrace = qEnvironmentVariableIntValue("BIGFILE_TRACE") > 1;
    Key(target, Qt::Key_End, Qt::ControlModifier);
    for (int i = 0; i < 12; ++i) {
      QApplication::processEvents();
      editKey(0, i, NowSeconds());
    }
    double atTop = 0;
    std::vector<double> endAfterTop;
    for (int round = 0, i = 0; round < 4 && i < 12; ++round) {
      untilIdle();
      Key(target, Qt::Key_Home, Qt::ControlModifier);
      Key(target, Qt::Key_Y, Qt::NoModifier, QStringLiteral("y"));
      QApplication::processEvents();
      const int painted = counter.Paints;
      atTop = NowSeconds();
      Key(target, Qt::Key_End, Qt::ControlModifier);
      endAfterTop.push_back(UntilPainted(counter, painted, atTop));
      for (double next = NowSeconds() + 0.55; editor->CatchingUp() && NowSeconds() - atTop < limit && i < 12;) {
        QEventLoop wait;
        QTimer::singleShot(int(qMax(0.0, next - NowSeconds()) * 1000), &wait, &QEventLoop::quit);
        wait.exec();
        if (NowSeconds() < next || !editor->CatchingUp())
          continue;
        editKey(1, i++, next);
        next += 0.55;
      }
    }
    gEventTrace = false;
    for (int kind = 0; kind < 2; ++kind)
      for (int k = 0; k < 4; ++k)
        std::printf("%s near the end%s: %d keys, median %.4f max %.4f\n", editKeys[k].name,
                    kind ? " while the styling catches up" : " when idle", int(edited[kind][k].size()),
                    Median(edited[kind][k]), Max(edited[kind][k]));
    std::printf("ctrl+end after a change at the top median %.4f max %.4f\n", Median(endAfterTop), Max(endAfterTop));
    due = NowSeconds();
    before = counter.Paints;
    Key(target, Qt::Key_Home, Qt::ControlModifier);
    std::printf("ctrl+home %.4f\n", UntilPainted(counter, before, due));
    double rss = 0, peak = 0;
    MemoryOf(::getpid(), rss, peak);
    std::printf("memory %.1f peak %.1f\n", rss, peak);
    std::fflush(stdout);
    return 0;
  }
  // Stay until the parent ends the run.
  QTimer::singleShot(int(limit * 1000), qApp, &QCoreApplication::quit);
  return QApplication::exec();
}

// ---------------------------------------------------------------- both programs, under Xvfb

// The pixels of the middle of a window's editor area (right of a symbol or file list, above a
// message window), read through xwd: how many are dark and how many light; dark -1 when the
// window cannot be read.
struct TAreaPixels {
  long Dark = -1, Light = 0, All = 0;
};

TAreaPixels AreaPixels(const QString &window, const QString &display) {
  TAreaPixels a;
  const QByteArray x = Run(QStringLiteral("xwd"), {QStringLiteral("-id"), window, QStringLiteral("-silent")}, display);
  if (x.size() < 100)
    return a;
  const auto field = [&x](int i) {
    const auto *p = reinterpret_cast<const uchar *>(x.constData() + 4 * i);
    return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3];
  };
  const quint32 headerSize = field(0), width = field(4), height = field(5), byteOrder = field(7),
                bitsPerPixel = field(11), bytesPerLine = field(12), colours = field(19);
  const qsizetype data = qsizetype(headerSize) + qsizetype(colours) * 12;
  if (bitsPerPixel != 32 || data + qsizetype(bytesPerLine) * height > x.size())
    return a;
  a.Dark = 0;
  for (quint32 y = height * 3 / 10; y < height * 6 / 10; ++y)
    for (quint32 xx = width * 4 / 10; xx < width * 9 / 10; ++xx) {
      const auto *p = reinterpret_cast<const uchar *>(x.constData() + data + qsizetype(y) * bytesPerLine + xx * 4);
      const int r = byteOrder ? p[1] : p[2], g = byteOrder ? p[2] : p[1], b = byteOrder ? p[3] : p[0];
      ++a.All;
      if (r + g + b < 3 * 110)
        ++a.Dark;
      else if (r + g + b > 3 * 200)
        ++a.Light;
    }
  return a;
}

// Text on the editor's light ground: dark letters, and most of the area light. A window not
// painted yet is all dark (or all of one colour) and shows no text.
bool ShowsText(const TAreaPixels &a) { return a.Dark > 200 && a.Light > a.All / 2; }

// A program started as a user starts it (through the launcher, not from this large process),
// on the display, watched until its window titled with the file shows text in its editor area
// and until it is idle. Its output goes to /dev/null: both print warnings about the symbols of
// a big file.
TWatch OnDisplay(const char *side, const QString &program, const QStringList &arguments, const QStringList &environment,
                 const QString &path, const QString &display, double limit) {
  const double start = NowSeconds();
  bench::TLaunched p(program, arguments, {},
                     environment +
                         QStringList{QStringLiteral("DISPLAY=") + display, QStringLiteral("QT_QPA_PLATFORM=xcb")});
  if (p.Pid() <= 0)
    return {};
  const QString title = QRegularExpression::escape(QFileInfo(path).fileName());
  QString window;
  double lastLook = 0;
  const TWatch w = Watch(p.Pid(), start, limit, [&]() -> bool {
    if (NowSeconds() - lastLook < 0.05)
      return false;
    lastLook = NowSeconds();
    if (window.isEmpty())
      window = QString::fromLatin1(Run(QStringLiteral("xdotool"),
                                       {QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--pid"),
                                        QString::number(p.Pid()), QStringLiteral("--name"), title},
                                       display)
                                       .trimmed()
                                       .split('\n')
                                       .value(0));
    const TAreaPixels a = window.isEmpty() ? TAreaPixels{-2, 0, 0} : AreaPixels(window, display);
    if (qEnvironmentVariableIsSet("BIGFILE_TRACE"))
      std::fprintf(stderr, "%s %.2f window '%s' dark %ld light %ld of %ld\n", side, NowSeconds() - start,
                   qPrintable(window), a.Dark, a.Light, a.All);
    return ShowsText(a);
  });
  p.Finish(true);
  return w;
}

// Geany as it comes: a new instance, no plugins, no session, a configuration folder of its own.
TWatch Geany(const QString &path, const QString &display, double limit) {
  QTemporaryDir config;
  return OnDisplay("geany", QStringLiteral("geany"),
                   {QStringLiteral("-i"), QStringLiteral("-p"), QStringLiteral("-s"), QStringLiteral("-c"),
                    config.path() + QStringLiteral("/geany"), path},
                   {QStringLiteral("HOME=") + config.path()}, path, display, limit);
}

// Ours: the program with the file on its command line, in a home of its own that a first,
// untimed start filled (its settings written as every day's start finds them).
struct TOursHome {
  QTemporaryDir Home;
  QStringList Environment() const {
    return {QStringLiteral("HOME=") + Home.path(),
            QStringLiteral("VELMORA_REGISTRY_DIR=") + Home.filePath(QStringLiteral("VELMORA_REGISTRY_DIR")),
            QStringLiteral("XDG_CONFIG_HOME=") + Home.filePath(QStringLiteral("config")),
            QStringLiteral("XDG_CACHE_HOME=") + Home.filePath(QStringLiteral("cache"))};
  }
  TOursHome() { QDir().mkpath(Home.filePath(QStringLiteral("VELMORA_REGISTRY_DIR"))); }
};

QString Velmora() { return QCoreApplication::applicationDirPath() + QStringLiteral("/Velmora"); }

TWatch Ours(const QString &path, const QString &display, double limit, const TOursHome &home) {
  return OnDisplay("ours", Velmora(), {path}, home.Environment(), path, display, limit);
}

// Units below the folder in a fixed order, joined until the text reaches the size; with
// shortOnly only those without a line of more than 500 characters.
QByteArray MakeText(const QStringList &units, qint64 size, bool shortOnly) {
  QByteArray out;
  out.reserve(size + (1 << 20));
  for (int i = 0, added = 0; out.size() < size; i = (i + 1) % units.size()) {
    QFile f(units[i]);
    if (!f.open(QIODevice::ReadOnly))
      continue;
    const QByteArray unit = f.readAll();
    if (shortOnly) {
      bool longLine = false;
      for (qsizetype at = 0, next = 0; at < unit.size() && !longLine; at = next + 1) {
        next = unit.indexOf('\n', at);
        if (next < 0)
          next = unit.size();
        longLine = next - at > 500;
      }
      if (longLine)
        continue;
    }
    out += unit + "\n";
    if (++added > 1000000)
      break;
  }
  out.truncate(size);
  return out;
}

} // namespace

int main(int argc, char **argv) {
  TTimedApplication app(argc, argv);
  if (argc >= 4 && (QByteArray(argv[1]) == "--ours" || QByteArray(argv[1]) == "--keys"))
    return Keys(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toDouble(), QByteArray(argv[1]) == "--keys");
  const bench::TOptions options =
      bench::ParseOptions(argc, argv, {QStringLiteral("/usr/share/fpcsrc/3.2.2"), 3, 40, {}});
  const QString fpc = options.Folder;
  const int rounds = options.Rounds;
  const double limit = options.Limit;
  const QStringList only = options.Rows;
  QStringList units;
  for (QDirIterator it(fpc, {QStringLiteral("*.pas"), QStringLiteral("*.pp")}, QDir::Files,
                       QDirIterator::Subdirectories);
       it.hasNext();) {
    const QString path = it.next();
    if (QFileInfo(path).size() < 200000)
      units << path;
  }
  std::sort(units.begin(), units.end());
  if (units.isEmpty()) {
    std::fprintf(stderr, "bench_bigfile: no Free Pascal units below %s\n", qPrintable(fpc));
    return 1;
  }
  bench::TDisplay display;
  if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty() ||
      QStandardPaths::findExecutable(QStringLiteral("xwd")).isEmpty() || !display.Start()) {
    std::fprintf(stderr, "bench_bigfile: xdotool, xwd, Xvfb or openbox missing (bench/bigfile/peers)\n");
    return 1;
  }
  const bool peer = !QStandardPaths::findExecutable(QStringLiteral("geany")).isEmpty();
  if (!peer)
    std::printf("Geany missing: ours alone\n");
  std::printf("ours: Velmora FILE, the program as a user starts it, in a home a first start filled; Geany: geany "
              "-i -p -s -c FOLDER FILE, a new instance without plugins or session; both on one display with a "
              "window manager\n");
  TOursHome home;
  QTemporaryDir dir;
  struct Row {
    const char *name;
    int mb;
    bool shortOnly;
  };
  for (const Row &row : {Row{"a", 50, false}, Row{"b", 8, false}, Row{"c", 50, true}}) {
    if (!only.isEmpty() && !only.contains(QLatin1String(row.name)))
      continue;
    const QString path = dir.filePath(QStringLiteral("Big%1%2.pas").arg(row.mb).arg(row.shortOnly ? "short" : ""));
    qsizetype longLines = 0;
    {
      const QByteArray bytes = MakeText(units, qint64(row.mb) << 20, row.shortOnly);
      for (qsizetype at = 0, next = 0; at < bytes.size(); at = next + 1) {
        next = bytes.indexOf('\n', at);
        if (next < 0)
          next = bytes.size();
        longLines += next - at > 500;
      }
      QFile out(path);
      if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
        return 1;
    }
    std::printf("== row %s: %d MB of Free Pascal units, %lld lines over 500 characters\n", row.name, row.mb,
                static_cast<long long>(longLines));
    std::vector<double> visible[2], idle[2], cpu[2], rss[2], peak[2];
    // The first start of ours, untimed: its settings are written then.
    Ours(path, display.Name, limit, home);
    for (int r = 0; r < rounds; ++r) {
      for (int side = 0; side < (peer ? 2 : 1); ++side) {
        const TWatch w = side == 0 ? Ours(path, display.Name, limit, home) : Geany(path, display.Name, limit);
        visible[side].push_back(w.Visible < 0 ? limit : w.Visible);
        idle[side].push_back(w.Idle < 0 ? limit : w.Idle);
        cpu[side].push_back(w.Cpu);
        rss[side].push_back(w.Rss);
        peak[side].push_back(w.Peak);
      }
    }
    const auto line = [&](const char *what, std::vector<double> *v, const char *unit) {
      const QByteArray name = QStringLiteral("%1 %2").arg(QLatin1String(row.name), QLatin1String(what)).toUtf8();
      bench::RatioLine(name.constData(), "Geany", {Median(v[0]), peer ? Median(v[1]) : 0}, unit, "Velmora");
    };
    line("text visible", visible, "s");
    line("to idle (capped)", idle, "s");
    line("cpu to idle", cpu, "s");
    line("memory idle/cap", rss, "MB");
    line("peak memory", peak, "MB");
    std::printf("  (a time of %.0f s is the cap: not idle by then)\n", limit);
    // The keys, in ours alone: a child with the configuration and one editor window, which
    // times each key from inside.
    std::printf("keys in a child of this bench with one source editor window (offscreen):\n");
    QProcess keys;
    keys.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    keys.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--keys"), path, QString::number(limit)});
    keys.waitForFinished(-1);
    const QByteArray said = keys.readAllStandardOutput();
    std::printf("%s", said.constData());
    if (said.contains("fault ")) {
      std::fprintf(stderr, "bench_bigfile: ours does not keep the file's text\n");
      return 1;
    }
    std::fflush(stdout);
  }
  return 0;
}
