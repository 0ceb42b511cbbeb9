// What writing a class diagram as a PNG at full size costs, in this process as the window's
// "save as picture" runs it: a unit of N classes (fields, methods, an ancestor each) read into a
// diagram and laid out, then the PNG written several times; the median seconds and the median of
// the most peak memory a write added above the memory before it (the process's peak is reset
// before each write; the first write meets the memory as the program has it before any export). The picture drawn whole
// would add four bytes a pixel.
//   bench_picture [--classes N (200)] [--rounds N (7)]
#include "bench/Best.h"
#include "bench/World.h"
#include "uml/TDMUMLModule.h"
#include "uml/TDiagramIntegrator.h"
#include "uml/TFUMLForm.h"
#include "uml/UMLConfig.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// A unit of count classes as a program of some size has them: each derives from one of the half
// before it and has from one to three fields and as many methods.
QByteArray Unit(int count) {
  QByteArray text = "unit Many;\n\ninterface\n\ntype\n";
  for (int i = 0; i < count; ++i) {
    const QByteArray name = "TPart" + QByteArray::number(i);
    text += "  " + name + " = class" + (i > 0 ? "(TPart" + QByteArray::number(i / 2) + ")" : QByteArray());
    text += "\n  private\n";
    for (int k = 0; k <= i % 3; ++k)
      text += "    FPart" + QByteArray::number(k) + (k % 2 ? ": string;\n" : ": Integer;\n");
    text += "  public\n";
    for (int k = 0; k < 1 + i % 3; ++k)
      text += "    function Step" + QByteArray::number(k) + "(N: Integer): Boolean;\n";
    text += "  end;\n\n";
  }
  return text + "implementation\n\nend.\n";
}

// Kilobytes of a line of /proc/self/status ("VmRSS:", "VmHWM:").
long StatusKb(const char *key) {
  QFile f(QStringLiteral("/proc/self/status"));
  if (!f.open(QIODevice::ReadOnly))
    return -1;
  for (const QByteArray &line : f.readAll().split('\n'))
    if (line.startsWith(key))
      return line.mid(qsizetype(qstrlen(key))).trimmed().split(' ').first().toLong();
  return -1;
}

void ResetPeak() {
  QFile f(QStringLiteral("/proc/self/clear_refs"));
  if (f.open(QIODevice::WriteOnly))
    f.write("5");
}

} // namespace

int main(int argc, char **argv) {
  QApplication app(argc, argv);
  int classes = 200, rounds = 7;
  for (int i = 1; i + 1 < argc; ++i) {
    if (qstrcmp(argv[i], "--classes") == 0)
      classes = std::max(1, atoi(argv[++i]));
    else if (qstrcmp(argv[i], "--rounds") == 0)
      rounds = std::max(1, atoi(argv[++i]));
  }
  QTemporaryDir world;
  auto config = bench::OwnConfiguration(world);
  const QString unit = world.filePath(QStringLiteral("Many.pas"));
  QFile out(unit);
  if (!out.open(QIODevice::WriteOnly))
    return 2;
  out.write(Unit(classes));
  out.close();

  TFUMLForm form;
  form.resize(900, 700);
  form.show();
  form.Open(world.filePath(QStringLiteral("Many.uml")), QString());
  QApplication::processEvents();
  form.ConfigureWindow();
  UMLConfig::SetShowAlways(false);
  QStringList load{unit};
  form.MainModul->LoadProject(load);
  form.Diagram()->SetShowParameter(4);
  UMLConfig::SetShowAlways(true);
  form.Refresh();
  form.Diagram()->ResolveAssociations();
  form.MainModul->DoLayout();
  QApplication::processEvents();
  const QSize size = form.Diagram()->PictureSize(1.0);
  std::printf("%d classes: a picture of %d x %d pixels (%.1f MB drawn whole)\n", classes, size.width(), size.height(),
              4.0 * size.width() * size.height() / 1048576.0);

  const QString png = world.filePath(QStringLiteral("d.png"));
  std::vector<double> seconds, raised;
  for (int r = 0; r < rounds; ++r) {
    QFile::remove(png);
    ResetPeak();
    const long before = StatusKb("VmRSS:");
    QElapsedTimer t;
    t.start();
    form.Diagram()->SavePng(png, 1.0);
    seconds.push_back(t.nsecsElapsed() / 1e9);
    raised.push_back((StatusKb("VmHWM:") - before) / 1024.0);
    std::printf("  round %d: %.3f s, peak raised by %.1f MiB\n", r + 1, seconds.back(), raised.back());
  }
  std::printf("PNG of %d classes: %.3f s (median of %d, best %.3f), peak raised by %.1f MiB (the most of any round), "
              "file %.1f KB\n",
              classes, bench::Median(seconds), rounds, *std::min_element(seconds.begin(), seconds.end()),
              *std::max_element(raised.begin(), raised.end()), QFileInfo(png).size() / 1024.0);
  return 0;
}
