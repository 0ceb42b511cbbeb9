// The explorer's file list on a folder of many files (10,000 by default, one of them with a
// Latin-1 name), shown in a details view of 800 x 600:
//   list    from giving the folder until every row is in: our folder model against Qt's file
//           system model, as the list used it; wall time and the GUI thread's processor time
//           (what freezes the window). Checked: ours lists every name the peer lists, and the
//           Latin-1 one beside them, which the peer leaves out.
//   resize  twenty resizes of the details view, each until painted: the list as it is against the
//           same list that also measures its columns at every resize. Checked: after each the
//           columns fill the view.
// The runs alternate; medians and ratios (ours / peer, below 1: faster) with the machine's load.
#include "bench/Best.h"
#include "explorer/TFolderModel.h"
#include "explorer/TShellViews.h"
#include "platform/widgets/ColumnWidths.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

namespace {

double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Wall and GUI-thread seconds until done() holds.
bench::TPair Until(const std::function<void()> &start, const std::function<bool()> &done, int limitMs = 60000) {
  QElapsedTimer wall;
  wall.start();
  const double cpu = ThreadSeconds();
  // Waits for events rather than polling, so that the GUI thread's time is its work.
  QTimer tick;
  tick.start(5);
  start();
  while (!done() && wall.elapsed() < limitMs)
    QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  return {wall.nsecsElapsed() / 1e9, ThreadSeconds() - cpu};
}

QStringList Names(const QAbstractItemModel &m, const QModelIndex &root) {
  QStringList names;
  for (int r = 0; r < m.rowCount(root); ++r)
    names << m.index(r, 0, root).data().toString();
  names.sort();
  return names;
}

} // namespace

int main(int argc, char **argv) {
  QApplication app(argc, argv);
  int files = 10000, rounds = 5;
  const QStringList args = app.arguments();
  for (int i = 1; i + 1 < args.size(); ++i) {
    if (args[i] == QLatin1String("--files"))
      files = args[++i].toInt();
    else if (args[i] == QLatin1String("--rounds"))
      rounds = args[++i].toInt();
  }
  QTemporaryDir dir;
  for (int i = 0; i < files; ++i) {
    QFile f(dir.filePath(QStringLiteral("unit%1.pas").arg(i)));
    if (!f.open(QIODevice::WriteOnly))
      return 2;
  }
  const QByteArray latin1 = QFile::encodeName(dir.path()) + "/caf\xE9.pas";
  ::close(::open(latin1.constData(), O_WRONLY | O_CREAT, 0644));
  bool faults = false;

  std::vector<double> oursWall, oursCpu, peerWall, peerCpu;
  for (int round = 0; round < rounds; ++round) {
    {
      TFolderModel model;
      QTreeView view;
      view.setModel(&model);
      view.resize(800, 600);
      view.show();
      const bench::TPair t = Until([&] { model.SetFolder(dir.path()); }, [&] { return model.rowCount() == files + 1; });
      oursWall.push_back(t.Ours);
      oursCpu.push_back(t.Peer);
      if (round == 0) {
        QFileSystemModel peer;
        peer.setFilter(QDir::AllDirs | QDir::Files | QDir::NoDotAndDotDot);
        const QModelIndex root = peer.setRootPath(dir.path());
        Until([] {}, [&] { return peer.rowCount(root) == files; });
        QStringList expected = Names(peer, root) << QStringLiteral("caf\\xE9.pas");
        expected.sort();
        const QStringList got = Names(model, QModelIndex());
        if (got != expected) {
          std::fprintf(stderr, "FAULT: the lists differ (%lld against %lld names)\n", qlonglong(got.size()),
                       qlonglong(expected.size()));
          faults = true;
        }
      }
    }
    {
      QFileSystemModel peer;
      peer.setFilter(QDir::AllDirs | QDir::Files | QDir::NoDotAndDotDot);
      QTreeView view;
      view.setModel(&peer);
      view.resize(800, 600);
      view.show();
      QModelIndex root;
      const bench::TPair t = Until([&] { view.setRootIndex(root = peer.setRootPath(dir.path())); },
                                   [&] { return root.isValid() && peer.rowCount(root) == files; });
      peerWall.push_back(t.Ours);
      peerCpu.push_back(t.Peer);
    }
  }
  bench::RatioLine("list: wall", "QFileSystemModel", {bench::Median(oursWall), bench::Median(peerWall)});
  bench::RatioLine("list: GUI thread", "QFileSystemModel", {bench::Median(oursCpu), bench::Median(peerCpu)});

  TShellListView list;
  list.resize(800, 600);
  list.show();
  list.SetRootFolder(dir.path());
  auto *details = qobject_cast<QTreeView *>(list.CurrentView());
  Until([] {}, [&] { return !list.Model()->Loading() && list.Model()->rowCount() == files + 1; });
  Until([] {}, [] { return false; }, 300); // the sorting of what was read settles
  const auto resizes = [&](bool measure) {
    for (int i = 0; i < 20; ++i) {
      list.resize(600 + 20 * i + (measure ? 5 : 0), 600);
      if (measure)
        FitColumnsToContents(details);
      details->viewport()->repaint();
      QApplication::processEvents();
      const int width = details->viewport()->width();
      if (details->header()->length() < width - 2) {
        std::fprintf(stderr, "FAULT: the columns leave %d pixels of %d\n", width - details->header()->length(), width);
        faults = true;
      }
    }
  };
  bench::RatioLine("resize: twenty", "measuring each",
                   bench::Alternate([&] { resizes(false); }, [&] { resizes(true); }, rounds));
  ::unlink(latin1.constData()); // the temporary folder's removal knows no such name
  return faults ? 1 : 0;
}
