// What a source editor's view costs, in this process as the program builds it: the main window
// and configuration of a world of its own, then
//   - the start with 49 Free Pascal units on the command line: the milliseconds from the main
//     window's first paint until the last file is in front and its editor has painted, and until
//     every file's view stands (a tab per file, the last in front, every text whole);
//   - one unit opened after the start, when no other file is coming: the view made, shown and
//     painted, the median over the units.
// The peer of a start is Geany in bench_start; these figures say where the start's time goes.
//   bench_view [fpc source folder] [--rounds N (5)]
#include "bench/Best.h"
#include "bench/Program.h"
#include "document/TFFormular.h"
#include "document/TTextDocument.h"
#include "editor/TFEditForm.h"
#include "shell/TFJava.h"
#include "shell/TTabBar.h"
#include "util/SourceFile.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Notes when a widget inside the watched one, or the watched one itself, is painted; the
// watched one is asked for at each paint, so that a paint before it was known is not missed.
class TPaintWatch : public QObject {
public:
  std::function<QWidget *()> Watched;
  bool Painted = false;
  bool eventFilter(QObject *o, QEvent *e) override {
    if (e->type() == QEvent::Paint && !Painted && o->isWidgetType()) {
      QWidget *watched = Watched ? Watched() : nullptr;
      for (auto *w = static_cast<QWidget *>(o); w && watched; w = w->parentWidget())
        if (w == watched) {
          Painted = true;
          break;
        }
    }
    return false;
  }
};

// Runs events until the condition holds; false after the limit.
template <typename F> bool RunUntil(F condition, int limitMs = 20000) {
  QElapsedTimer t;
  t.start();
  while (!condition()) {
    if (t.elapsed() > limitMs)
      return false;
    QApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return true;
}

// The registry, settings and caches of every start, in one folder that the first start fills, as
// users start every day.
const QTemporaryDir &WorldDir() {
  static const QTemporaryDir dir;
  return dir;
}

struct TWorld {
  const QTemporaryDir &dir = WorldDir();
  bench::TProgram program;
  TFJava *Start(const QStringList &files) { return program.Start(files, dir.path()); }
};

struct TStartTimes {
  double LastPainted = -1, AllViews = -1;
  QString Fault;
};

TStartTimes TimedStart(const QStringList &files) {
  TWorld world;
  TFJava *java = world.Start(files);
  TPaintWatch firstPaint;
  firstPaint.Watched = [java]() -> QWidget * { return java; };
  qApp->installEventFilter(&firstPaint);
  java->show();
  TStartTimes times;
  if (!RunUntil([&] { return firstPaint.Painted; }))
    return {-1, -1, QStringLiteral("the main window was never painted")};
  qApp->removeEventFilter(&firstPaint);
  QElapsedTimer t;
  t.start();
  // The last file's editor, once it is the one in front.
  TPaintWatch lastPaint;
  lastPaint.Watched = [java, n = files.size()]() -> QWidget * {
    auto *e = qobject_cast<TFEditForm *>(java->getSelectedTabForm());
    return e && e == java->getTabForm(int(n) - 1) ? e->Editor : nullptr;
  };
  qApp->installEventFilter(&lastPaint);
  java->OpenFiles();
  const bool painted = RunUntil([&] { return lastPaint.Painted; });
  qApp->removeEventFilter(&lastPaint);
  if (!painted)
    return {-1, -1, QStringLiteral("the last file was never painted in front")};
  times.LastPainted = double(t.nsecsElapsed()) / 1e6;
  // Every view made: each document is a full view once it stands.
  for (int i = 0; i < files.size(); ++i) {
    auto *e = qobject_cast<TFEditForm *>(java->getTabForm(i));
    if (!e)
      return {-1, -1, QStringLiteral("tab %1 holds no editor").arg(i)};
    (void)e->StatusText(0);
  }
  times.AllViews = double(t.nsecsElapsed()) / 1e6;
  if (java->myTabBar->count() != files.size())
    times.Fault = QStringLiteral("%1 tabs for %2 files").arg(java->myTabBar->count()).arg(files.size());
  for (int i = 0; i < files.size() && times.Fault.isEmpty(); ++i) {
    TFFormular *f = java->getTabForm(i);
    if (QFileInfo(f->Pathname).canonicalFilePath() != QFileInfo(files[i]).canonicalFilePath() ||
        bench::Words(f->TextDocument() ? f->TextDocument()->Text() : QString()) !=
            bench::Words(SourceFile::LoadFile(files[i]).Text))
      times.Fault = QStringLiteral("tab %1 does not hold %2").arg(i).arg(files[i]);
  }
  return times;
}

// One unit after another opened into a started program: the view of each made, shown in front
// and painted.
std::vector<double> ViewTimes(const QStringList &files) {
  TWorld world;
  TFJava *java = world.Start({});
  java->show();
  java->OpenFiles();
  RunUntil([] { return false; }, 300);
  std::vector<double> times;
  for (const QString &file : files) {
    TPaintWatch paint;
    paint.Watched = [java, file]() -> QWidget * {
      auto *e = qobject_cast<TFEditForm *>(java->getSelectedTabForm());
      return e && e->Pathname == file ? e->Editor : nullptr;
    };
    qApp->installEventFilter(&paint);
    QElapsedTimer t;
    t.start();
    java->Open(file);
    const bool painted = RunUntil([&] { return paint.Painted; });
    qApp->removeEventFilter(&paint);
    if (painted)
      times.push_back(double(t.nsecsElapsed()) / 1e6);
  }
  return times;
}

} // namespace

int main(int argc, char **argv) {
  QApplication app(argc, argv);
  bench::TOptions options;
  const int n = 49;
  const QStringList files = bench::StartUnits(argc, argv, n, "bench_view", options);
  if (files.isEmpty())
    return 1;
  // A first start, untimed.
  if (const TStartTimes s = TimedStart(files.mid(0, 1)); !s.Fault.isEmpty()) {
    std::fprintf(stderr, "bench_view: %s\n", qPrintable(s.Fault));
    return 1;
  }
  std::vector<double> last, all;
  for (int r = 0; r < options.Rounds; ++r) {
    const TStartTimes s = TimedStart(files);
    if (!s.Fault.isEmpty()) {
      std::fprintf(stderr, "bench_view: %s\n", qPrintable(s.Fault));
      return 1;
    }
    last.push_back(s.LastPainted);
    all.push_back(s.AllViews);
  }
  std::printf("start with %d Pascal units (%s):\n", n, bench::Load().c_str());
  std::printf("  last file in front and painted %.0f ms after the first paint (median of %d)\n", bench::Median(last),
              options.Rounds);
  std::printf("  every file's view made %.0f ms after the first paint\n", bench::Median(all));
  const std::vector<double> views = ViewTimes(files);
  if (views.empty()) {
    std::fprintf(stderr, "bench_view: no view was painted\n");
    return 1;
  }
  std::printf("one unit opened after the start, made, shown and painted: median %.1f ms, best %.1f ms\n",
              bench::Median(views), *std::min_element(views.begin(), views.end()));
  return 0;
}
