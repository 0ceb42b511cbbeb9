// Opens two files in a compare window, compares them and prints the process's memory:
//   compare_peak FILE1 FILE2 [SECONDS]
// prints "base_kb=B peak_kb=P rows1=R1 rows2=R2 finished=F": B is the resident size before the
// files are read, P the peak resident size. With SECONDS the program ends after that time even
// when the comparison still runs (its memory is then measured while it searches).
#include "compare/TFTextDiff.h"
#include "compare/TSynEditExDiff.h"

#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include <sys/resource.h>
#include <unistd.h>

namespace {

long ResidentKb() {
  long pages = 0, resident = 0;
  if (FILE *f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
      resident = 0;
    std::fclose(f);
  }
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

long PeakKb() {
  struct rusage u {};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

} // namespace

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() < 3) {
    std::fprintf(stderr, "usage: compare_peak FILE1 FILE2 [SECONDS]\n");
    return 2;
  }
  auto *diff = new TFTextDiff;
  diff->resize(900, 600);
  diff->show();
  QApplication::processEvents();
  const long base = ResidentKb();
  auto report = [&](bool finished) {
    std::printf("base_kb=%ld peak_kb=%ld rows1=%d rows2=%d finished=%d\n", base, PeakKb(), diff->CodeEdit1->RowCount(),
                diff->CodeEdit2->RowCount(), finished ? 1 : 0);
    std::fflush(stdout);
  };
  if (args.size() > 3) {
    // The search processes events: the timer ends the run from inside it.
    auto *t = new QTimer(&app);
    t->setSingleShot(true);
    QObject::connect(t, &QTimer::timeout, [&] {
      report(false);
      std::_Exit(0);
    });
    t->start(int(args.at(3).toDouble() * 1000));
  }
  diff->Open(args.at(1), args.at(2));
  QApplication::processEvents();
  if (qEnvironmentVariableIsSet("COMPARE_PEAK_STAGES"))
    std::printf("loaded: now_kb=%ld peak_kb=%ld\n", ResidentKb(), PeakKb());
  diff->Compare();
  QApplication::processEvents();
  report(true);
  std::_Exit(0);
}
