// The class diagram's layered layout against Graphviz dot, on class graphs parsed from the Free
// Pascal sources and on seeded random graphs. Both layouts are scored by ScoreLayout on their
// final rectangles; times are medians of several runs, ours and dot's in turn (dot's include
// starting the process), both on the same processor.
//   bench_layout [--dot PATH] [--fpc FOLDER] [--png FOLDER]   the fixed sets
//   bench_layout --units DIR [--units DIR...]                 each folder's units as one set
//   bench_layout --packages DIR                               every package of DIR as one set
//                                                             (its src folder where it has one)
//   bench_layout --random N:SEED [--random N:SEED...]      seeded random graphs of N boxes
//   --digest   with --units, --packages or --random: no dot and one run; each set's crossings and a digest
//              of our boxes' final rectangles, to compare layouts before and after a change
#include "LayoutScore.h"
#include "kivmodel/Components/DiagramStyle.h"
#include "kivmodel/Components/TConnection.h"
#include "kivmodel/Components/TKivConnectPanel.h"
#include "kivmodel/Components/TRtfdBox.h"
#include "kivmodel/Components/TSugiyamaLayout.h"
#include "kivmodel/Model/TAttribute.h"
#include "kivmodel/Model/TClass.h"
#include "kivmodel/Model/TInterface.h"
#include "kivmodel/Model/TLogicPackage.h"
#include "kivmodel/Model/TObjectModel.h"
#include "parsers/TDelphiImporter.h"
#include "parsers/TFileProvider.h"
#include "platform/Dialogs.h"
#include <QApplication>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <algorithm>
#include <cstdio>
#include <sched.h>

using namespace kiv;

namespace {

class SilentDialogs : public IDialogService {
public:
  int errors = 0;
  int MessageDlg(const QString &, TMsgDlgType, TMsgDlgButtons, TMsgDlgBtn, QObject *) override {
    return ++errors, mrOk;
  }
  int ChooseButton(const QString &, const QString &, const QStringList &, int, TMsgDlgType, QObject *) override {
    return -1;
  }
  bool InputQuery(const QString &, const QString &, QString &, QObject *) override { return false; }
  FileDialogResult OpenFile(const FileDialogRequest &) override { return {}; }
  FileDialogResult SaveFile(const FileDialogRequest &) override { return {}; }
  QString SelectFolder(const QString &, const QString &, QObject *) override { return {}; }
};

class BenchFrame : public IBoxFrame {
public:
  QMenu *PopMenuClass() override { return nullptr; }
  QFont DiagramFont() override { return QFont(QStringLiteral("DejaVu Sans"), 9); }
  TModelEntity *ShownPackage() override { return nullptr; }
  QSize FrameClientSize() override { return {1000, 800}; }
};

struct BenchGraph {
  QString name;
  std::vector<TSugiyamaLayout::GraphNode> nodes;
  std::vector<std::pair<int, int>> edges; // upper -> lower, as the layout takes them
};

struct Result {
  std::vector<QRect> rects;
  std::vector<double> times; // ms, one per run
};

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The runs of ours and dot's take turns, so that a change in the machine's load falls on both.
template <class Ours, class Dot> void Alternate(int oursRuns, int dotRuns, Ours ours, Dot dot) {
  for (int i = 0; i < std::max(oursRuns, dotRuns); ++i) {
    if (i < oursRuns)
      ours();
    if (i < dotRuns)
      dot();
  }
}

std::vector<QRect> RectsOf(const BenchGraph &g, const std::vector<std::pair<int, int>> &pos) {
  std::vector<QRect> r;
  for (size_t i = 0; i < g.nodes.size(); ++i)
    r.emplace_back(pos[i].first, pos[i].second, g.nodes[i].W, g.nodes[i].H);
  return r;
}

void RunOurs(const BenchGraph &g, Result &res) {
  QElapsedTimer t;
  t.start();
  TSugiyamaLayout l;
  l.SetGraph(g.nodes, g.edges, false);
  l.RunPhases();
  auto pos = l.Positions();
  res.times.push_back(t.nsecsElapsed() / 1e6);
  if (res.rects.empty())
    res.rects = RectsOf(g, pos);
}

QByteArray DotText(const BenchGraph &g) {
  // The same spacing as ours: 20 pixels between boxes, 40 between layers (72 pixels an inch).
  QByteArray s = "digraph G {\n graph [rankdir=TB, nodesep=0.278, ranksep=0.556];\n"
                 " node [shape=box, fixedsize=true, label=\"\"];\n";
  for (size_t i = 0; i < g.nodes.size(); ++i)
    s += QByteArray(" n") + QByteArray::number(qulonglong(i)) + " [width=" + QByteArray::number(g.nodes[i].W / 72.0) +
         ", height=" + QByteArray::number(g.nodes[i].H / 72.0) + "];\n";
  for (auto [a, b] : g.edges)
    s += " n" + QByteArray::number(a) + " -> n" + QByteArray::number(b) + ";\n";
  return s + "}\n";
}

void RunDot(const BenchGraph &g, const QByteArray &input, const QString &dot, Result &res) {
  QElapsedTimer t;
  t.start();
  QProcess p;
  p.start(dot, {QStringLiteral("-Tplain")});
  p.write(input);
  p.closeWriteChannel();
  p.waitForFinished(600000);
  const QByteArray output = p.readAllStandardOutput();
  res.times.push_back(t.nsecsElapsed() / 1e6);
  if (!res.rects.empty())
    return;
  res.rects.assign(g.nodes.size(), QRect());
  double graphH = 0;
  for (const QByteArray &line : output.split('\n')) {
    const QList<QByteArray> f = line.split(' ');
    if (f.size() >= 4 && f[0] == "graph")
      graphH = f[3].toDouble();
    if (f.size() >= 6 && f[0] == "node" && f[1].startsWith('n')) {
      int i = f[1].mid(1).toInt();
      if (i < 0 || i >= int(g.nodes.size()))
        continue;
      const double cx = f[2].toDouble() * 72, cy = (graphH - f[3].toDouble()) * 72;
      const int w = g.nodes[i].W, h = g.nodes[i].H;
      res.rects[i] = QRect(int(cx - w / 2.0), int(cy - h / 2.0), w, h);
    }
  }
}

double DotStartup(const QString &dot) {
  std::vector<double> times;
  for (int i = 0; i < 5; ++i) {
    QElapsedTimer t;
    t.start();
    QProcess p;
    p.start(dot, {QStringLiteral("-Tplain")});
    p.write("digraph G {}\n");
    p.closeWriteChannel();
    p.waitForFinished();
    times.push_back(t.nsecsElapsed() / 1e6);
  }
  return Median(times);
}

BenchGraph RandomGraph(int n, quint32 seed) {
  // Class-like: a forest of ancestors plus half as many further associations.
  QRandomGenerator rng(seed);
  BenchGraph g;
  g.name = QStringLiteral("random %1").arg(n);
  for (int i = 0; i < n; ++i)
    g.nodes.push_back({150 + int(rng.bounded(110)), 40 + int(rng.bounded(120)), false, {}});
  for (int i = 1; i < n; ++i)
    if (rng.bounded(10) < 8)
      g.edges.push_back({int(rng.bounded(i)), i});
  for (int k = 0; k < n / 2; ++k) {
    int a = int(rng.bounded(n)), b = int(rng.bounded(n));
    if (a != b)
      g.edges.push_back({a, b});
  }
  return g;
}

// Parses the package's sources, puts a box on a canvas for every class and interface and joins
// them as a generated diagram does (inheritance, implementation, associations by attribute type).
struct ClassDiagram {
  TObjectModel model;
  BenchFrame frame;
  TKivConnectPanel canvas;
  QHash<TModelEntity *, TRtfdBox *> boxes;
  std::vector<std::pair<TModelEntity *, TRtfdBox *>> order; // model order, for a repeatable graph
  BenchGraph graph;
  int files = 0, errors = 0;
};

void BuildClassDiagram(ClassDiagram &d, const QString &folder, const QString &name) {
  QStringList files;
  QDirIterator it(folder, {QStringLiteral("*.pp"), QStringLiteral("*.pas")}, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext())
    files << it.next();
  files.sort();
  d.files = int(files.size());
  SilentDialogs dialogs;
  SetDialogService(&dialogs);
  {
    TDelphiImporter importer(&d.model, new TFileProvider);
    importer.BuildModelFrom(files);
  }
  SetDialogService(nullptr);
  d.errors = dialogs.errors;
  IModelIteratorPtr all = d.model.ModelRoot()->GetAllClassifiers();
  while (all->HasNext()) {
    TModelEntity *e = all->Next();
    auto *c = dynamic_cast<TClassifier *>(e);
    if (!c || c->Pathname.isEmpty() || d.boxes.contains(e))
      continue;
    TRtfdBox *box = nullptr;
    if (dynamic_cast<TClass *>(e))
      box = new TRtfdClass(&d.canvas, e, &d.frame, viPublic);
    else if (dynamic_cast<TInterface *>(e))
      box = new TRtfdInterface(&d.canvas, e, &d.frame, viPublic);
    if (!box)
      continue;
    d.canvas.AddManagedObject(box);
    d.boxes.insert(e, box);
    d.order.push_back({e, box});
  }
  for (auto [entity, src] : d.order) {
    if (auto *c = dynamic_cast<TClass *>(entity)) {
      if (TRtfdBox *anc = d.boxes.value(c->Ancestor()))
        d.canvas.ConnectObjects(src, anc, asInheritends);
      for (TModelEntity *i : c->Implements())
        if (TRtfdBox *ib = d.boxes.value(i))
          d.canvas.ConnectObjects(src, ib, asImplements);
      IModelIteratorPtr attrs = c->GetAttributes();
      while (attrs->HasNext()) {
        auto *a = static_cast<TAttribute *>(attrs->Next());
        TRtfdBox *dst = d.boxes.value(a->TypeClassifier());
        if (dst && dst != src && d.canvas.HaveConnection(src, dst) == -1)
          d.canvas.ConnectObjects(src, dst, asAssociation2);
      }
    } else if (auto *i = dynamic_cast<TInterface *>(entity)) {
      if (TRtfdBox *anc = d.boxes.value(i->Ancestor()))
        d.canvas.ConnectObjects(src, anc, asInheritends);
    }
  }
  // The graph as the layout reads it off the canvas.
  d.graph.name = name;
  QHash<QWidget *, int> index;
  for (QWidget *w : d.canvas.GetManagedObjects()) {
    index.insert(w, int(d.graph.nodes.size()));
    d.graph.nodes.push_back({w->width(), w->height(), false, {}});
  }
  for (TConnection *c : d.canvas.GetConnections()) {
    if (c->isRecursiv)
      continue;
    if (c->ConnectStyle == csNormal || c->ArrowStyle == asInstanceOf)
      d.graph.edges.push_back({index[c->FTo], index[c->FFrom]});
    else
      d.graph.edges.push_back({index[c->FFrom], index[c->FTo]});
  }
}

void RunOursOnCanvas(ClassDiagram &d, Result &res) {
  QElapsedTimer t;
  t.start();
  std::unique_ptr<TKivLayout> layout(TKivLayout::CreateLayout(&d.canvas));
  layout->Execute();
  res.times.push_back(t.nsecsElapsed() / 1e6);
  res.rects.clear();
  for (QWidget *w : d.canvas.GetManagedObjects())
    res.rects.push_back(w->geometry());
}

// A hash of the final rectangles, to compare layouts before and after a change.
QString RectsDigest(const std::vector<QRect> &rects) {
  QByteArray bytes;
  for (const QRect &r : rects)
    bytes += QByteArray::number(r.x()) + ',' + QByteArray::number(r.y()) + ',' + QByteArray::number(r.width()) + ',' +
             QByteArray::number(r.height()) + ';';
  return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex());
}

QString Ratio(double ours, double theirs) {
  if (theirs == 0)
    return ours == 0 ? QStringLiteral("1.00") : QStringLiteral("inf");
  return QString::number(ours / theirs, 'f', 2);
}

void Report(const BenchGraph &g, const Result &ours, const Result &dot) {
  TLayoutScore so = ScoreLayout(ours.rects, g.edges), sd = ScoreLayout(dot.rects, g.edges);
  std::printf("%-16s %5zu %5zu | %7lld %7lld %6s | %9.2f %9.2f %6s | %9.1f %9.1f %6s\n", qPrintable(g.name),
              g.nodes.size(), g.edges.size(), so.crossings, sd.crossings, qPrintable(Ratio(so.crossings, sd.crossings)),
              so.area / 1e6, sd.area / 1e6, qPrintable(Ratio(so.area, sd.area)), Median(ours.times), Median(dot.times),
              qPrintable(Ratio(Median(ours.times), Median(dot.times))));
  std::fflush(stdout);
}

// One folder's units as one class diagram, laid out by both; false when it holds no class graph.
struct TSetTotals {
  int sets = 0, behind = 0;
  double oursMs = 0, dotMs = 0;
};

void RunUnitSet(const QString &folder, const QString &name, const QString &dot, const QString &png, int runs,
                bool digest, TSetTotals &totals) {
  ClassDiagram d;
  BuildClassDiagram(d, folder, name);
  if (d.graph.nodes.empty()) {
    std::printf("%-16s no classes in %d files\n", qPrintable(name), d.files);
    return;
  }
  if (digest) {
    Result ours;
    RunOursOnCanvas(d, ours);
    const TLayoutScore score = ScoreLayout(ours.rects, d.graph.edges);
    std::printf("%-16s %5zu boxes, %lld crossings, %lld through boxes, rectangles %s\n", qPrintable(name),
                ours.rects.size(), score.crossings, score.throughs, qPrintable(RectsDigest(ours.rects)));
    std::fflush(stdout);
    return;
  }
  Result ours, theirs;
  const QByteArray input = DotText(d.graph);
  Alternate(
      runs, std::max(1, runs / 2 + 1), [&] { RunOursOnCanvas(d, ours); }, [&] { RunDot(d.graph, input, dot, theirs); });
  Report(d.graph, ours, theirs);
  const TLayoutScore so = ScoreLayout(ours.rects, d.graph.edges), sd = ScoreLayout(theirs.rects, d.graph.edges);
  ++totals.sets;
  totals.behind += so.crossings > sd.crossings;
  totals.oursMs += Median(ours.times);
  totals.dotMs += Median(theirs.times);
  if (!png.isEmpty()) {
    // Our layout as the diagram shows it, for looking at.
    int w = 0, h = 0;
    d.canvas.GetDiagramSize(w, h);
    d.canvas.resize(w, h);
    QImage img(w, h, QImage::Format_RGB32);
    d.canvas.render(&img);
    img.save(png + '/' + name + QStringLiteral(".png"));
  }
  std::printf("%-16s (%d files parsed, %d import messages)\n", "", d.files, d.errors);
}

} // namespace

int main(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QString dot = QStringLiteral("dot"), fpc = QStringLiteral("/usr/share/fpcsrc/3.2.2/packages"), png, packages;
  QStringList units;
  std::vector<std::pair<int, quint32>> randoms;
  int runs = 9;
  const QStringList args = app.arguments();
  const bool digest = args.contains(QLatin1String("--digest"));
  for (int i = 1; i + 1 < args.size(); ++i) {
    if (args[i] == QLatin1String("--dot"))
      dot = args[++i];
    else if (args[i] == QLatin1String("--fpc"))
      fpc = args[++i];
    else if (args[i] == QLatin1String("--png"))
      png = args[++i];
    else if (args[i] == QLatin1String("--units"))
      units << args[++i];
    else if (args[i] == QLatin1String("--packages"))
      packages = args[++i];
    else if (args[i] == QLatin1String("--runs"))
      runs = std::max(1, args[++i].toInt());
    else if (args[i] == QLatin1String("--random")) {
      const QStringList f = args[++i].split(':');
      const int n = f[0].toInt();
      if (n > 0 && n <= 100000)
        randoms.push_back({n, f.size() > 1 ? f[1].toUInt() : quint32(n)});
    }
  }
  RegisterImporters();
  {
    QProcess probe;
    probe.start(dot, {QStringLiteral("-V")});
    if (!probe.waitForStarted() || !probe.waitForFinished()) {
      std::fprintf(stderr, "bench_layout: cannot run %s (Debian package graphviz)\n", qPrintable(dot));
      return 2;
    }
  }
  // The processors of a virtual machine can run at quite different speeds, so that the ratio
  // depended on where ours and dot happened to run. The bench and the dot it starts keep to
  // the processor the bench began on.
  const int cpu = sched_getcpu();
  cpu_set_t one;
  CPU_ZERO(&one);
  if (cpu >= 0)
    CPU_SET(cpu, &one);
  if (cpu >= 0 && sched_setaffinity(0, sizeof one, &one) == 0)
    std::printf("ours and dot on processor %d\n", cpu);
  else
    std::printf("ours and dot not kept to one processor\n");
  std::printf("dot start-up alone: %.1f ms (included in dot's times)\n", DotStartup(dot));
  std::printf("%-16s %5s %5s | %7s %7s %6s | %9s %9s %6s | %9s %9s %6s\n", "graph", "nodes", "edges", "cross", "dot",
              "ratio", "area Mpx", "dot", "ratio", "ms", "dot ms", "ratio");
  TSetTotals totals;
  if (!randoms.empty()) {
    for (auto [n, seed] : randoms) {
      BenchGraph g = RandomGraph(n, seed);
      g.name += QStringLiteral(":%1").arg(seed);
      if (digest) {
        Result ours;
        RunOurs(g, ours);
        const TLayoutScore score = ScoreLayout(ours.rects, g.edges);
        std::printf("%-16s %5zu boxes, %lld crossings, %lld through boxes, rectangles %s\n", qPrintable(g.name),
                    ours.rects.size(), score.crossings, score.throughs, qPrintable(RectsDigest(ours.rects)));
        continue;
      }
      Result ours, theirs;
      const QByteArray input = DotText(g);
      Alternate(
          n >= 1000 ? 3 : runs, n >= 1000 ? 1 : std::max(1, runs / 2 + 1), [&] { RunOurs(g, ours); },
          [&] { RunDot(g, input, dot, theirs); });
      Report(g, ours, theirs);
      const TLayoutScore so = ScoreLayout(ours.rects, g.edges), sd = ScoreLayout(theirs.rects, g.edges);
      ++totals.sets;
      totals.behind += so.crossings > sd.crossings;
    }
    std::printf("%d graphs laid out; %d cross more than dot's\n", totals.sets, totals.behind);
    return 0;
  }
  if (!packages.isEmpty() || !units.isEmpty()) {
    // Folders of units given: each package's units (its src folder where it has one), or each
    // folder named, are one set.
    std::vector<std::pair<QString, QString>> sets;
    if (!packages.isEmpty())
      for (const QString &pkg : QDir(packages).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString src = packages + '/' + pkg + QStringLiteral("/src");
        sets.push_back({QDir(src).exists() ? src : packages + '/' + pkg, pkg});
      }
    for (const QString &u : units) {
      // A package's src folder is named after its package.
      const QFileInfo f(QDir::cleanPath(u));
      sets.push_back({u, f.fileName() == QLatin1String("src") ? QFileInfo(f.path()).fileName() : f.fileName()});
    }
    for (const auto &[folder, name] : sets) {
      if (!QDir(folder).exists()) {
        std::printf("%-16s skipped: %s not found\n", qPrintable(name), qPrintable(folder));
        continue;
      }
      RunUnitSet(folder, name, dot, png, runs, digest, totals);
    }
    std::printf("%d sets laid out; %d cross more than dot's; ours %.1f ms, dot %.1f ms in all (ratio %s)\n",
                totals.sets, totals.behind, totals.oursMs, totals.dotMs,
                qPrintable(Ratio(totals.oursMs, totals.dotMs)));
    return 0;
  }
  for (const QString &pkg : {QStringLiteral("fcl-db"), QStringLiteral("fcl-passrc")}) {
    const QString folder = fpc + '/' + pkg + QStringLiteral("/src");
    if (!QDir(folder).exists()) {
      std::printf("%-16s skipped: %s not found\n", qPrintable(pkg), qPrintable(folder));
      continue;
    }
    RunUnitSet(folder, pkg, dot, png, runs, false, totals);
  }
  const quint32 seeds[] = {50, 200, 1000};
  for (int n : {50, 200, 1000}) {
    BenchGraph g = RandomGraph(n, seeds[n == 50 ? 0 : n == 200 ? 1 : 2]);
    Result ours, theirs;
    const QByteArray input = DotText(g);
    Alternate(
        n >= 1000 ? 3 : 9, n >= 1000 ? 1 : 5, [&] { RunOurs(g, ours); }, [&] { RunDot(g, input, dot, theirs); });
    Report(g, ours, theirs);
  }
  return 0;
}
