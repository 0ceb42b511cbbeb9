// The start with 36 and 60 Pascal files, to idle: the main window with its configuration opens
// the files given on its command line as the program does. The peer is what a Scintilla editor
// does with the same files (Geany cannot be timed to idle without a display and a way to see
// its idle state): one Scintilla control per file with its Pascal lexer, the file's text set,
// shown in a tab. Ours builds the window of the file in front; the others keep their text and
// build theirs when they first come to the front or are read. The runs alternate; the medians
// and their ratio are printed, with how often the settings hive was written during our start.
// After the timed runs both sides' results are checked: a tab per file in order, the last file
// in front, and every file's whole text in its document.
//   bench_start [fpc source folder]   (default /usr/share/fpcsrc/3.2.2)
#include "bench/Best.h"
#include "config/TFKonfiguration.h"
#include "platform/Registry.h"
#include "shell/ProgramKinds.h"
#include "shell/TFJava.h"
#include "shell/TFMessages.h"
#include "shell/TTabBar.h"
#include "document/TFFormular.h"
#include "util/SourceFile.h"
#include "util/widgets/TDMImages.h"

#include <Qsci/qscilexerpascal.h>
#include <Qsci/qsciscintilla.h>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTabWidget>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include <sys/resource.h>

namespace {

void Settle() {
  for (int i = 0; i < 3; ++i)
    QApplication::processEvents();
}

int hiveSaves = 0;

double CpuSeconds() {
  struct rusage usage {};
  ::getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// One world for every run: registry, config and cache folders of its own, its first start made
// before the timed runs (a start as users have it every day). The session stays until the next
// run's preparation closes it, so the shutdown is not timed.
std::unique_ptr<QTemporaryDir> worldDir;

struct Session {
  TFKonfiguration *config = nullptr;
  std::unique_ptr<TFJava> java;
  ~Session() {
    if (java)
      java->close();
    java.reset();
    delete config;
  }
};
std::unique_ptr<Session> session;

void Ours(const QStringList &files) {
  session = std::make_unique<Session>();
  if (!worldDir)
    worldDir = std::make_unique<QTemporaryDir>();
  const QString world = worldDir->path();
  for (const char *v : {"VELMORA_REGISTRY_DIR", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
    qputenv(v, (world + u'/' + QString::fromLatin1(v)).toUtf8());
  QDir().mkpath(world + QStringLiteral("/VELMORA_REGISTRY_DIR"));
  const int before = Registry::HiveSaves();
  // The program's order: the main window, then the configuration and the forms, Init, shown.
  session->java = std::make_unique<TFJava>();
  TFJava *java = session->java.get();
  java->CommandLineFiles = files;
  QApplication::processEvents();
  session->config = new TFKonfiguration(nullptr, {}, world + QStringLiteral("/prog/"));
  new TFMessages(java);
  java->Init();
  java->show();
  // The deferred start runs once, at once rather than after its timer's 100 ms.
  java->Timer->stop();
  java->OpenFiles();
  Settle();
  hiveSaves = Registry::HiveSaves() - before;
}

// The peer's tabs stay, like our session, until the next run's preparation: neither run times
// its teardown.
std::unique_ptr<QTabWidget> peerTabs;

void Peer(const QStringList &files) {
  peerTabs = std::make_unique<QTabWidget>();
  QTabWidget &tabs = *peerTabs;
  tabs.resize(1200, 800);
  tabs.show();
  for (const QString &file : files) {
    auto *editor = new QsciScintilla;
    editor->setLexer(new QsciLexerPascal(editor));
    QFile f(file);
    if (f.open(QIODevice::ReadOnly))
      editor->setText(QString::fromUtf8(f.readAll()));
    tabs.addTab(editor, QFileInfo(file).fileName());
    tabs.setCurrentWidget(editor);
  }
  Settle();
}

// The text without its blanks and line breaks: tabs are expanded and line breaks kept as the
// file has them, so the words and signs alone are compared.
QString Words(const QString &text) {
  QString out;
  out.reserve(text.size());
  for (const QChar c : text)
    if (!c.isSpace())
      out += c;
  return out;
}

// What either start left behind, against the files; an empty answer when all is there.
QString Check(const QStringList &files) {
  if (session && session->java) {
    TFJava *java = session->java.get();
    if (java->myTabBar->count() != files.size())
      return QStringLiteral("ours: %1 tabs for %2 files").arg(java->myTabBar->count()).arg(files.size());
    if (java->getSelectedTabForm() != java->getTabForm(files.size() - 1))
      return QStringLiteral("ours: the last file is not in front");
    for (int i = 0; i < files.size(); ++i) {
      TFFormular *f = java->getTabForm(i);
      if (!f || QFileInfo(f->Pathname).canonicalFilePath() != QFileInfo(files[i]).canonicalFilePath())
        return QStringLiteral("ours: tab %1 is not %2").arg(i).arg(files[i]);
      if (Words(f->GetText()) != Words(SourceFile::LoadFile(files[i]).Text))
        return QStringLiteral("ours: the text of %1 differs").arg(files[i]);
    }
  }
  if (peerTabs) {
    if (peerTabs->count() != files.size() || peerTabs->currentIndex() != files.size() - 1)
      return QStringLiteral("peer: %1 tabs for %2 files").arg(peerTabs->count()).arg(files.size());
    for (int i = 0; i < files.size(); ++i) {
      QFile f(files[i]);
      if (!f.open(QIODevice::ReadOnly) ||
          Words(static_cast<QsciScintilla *>(peerTabs->widget(i))->text()) != Words(QString::fromUtf8(f.readAll())))
        return QStringLiteral("peer: the text of %1 differs").arg(files[i]);
    }
  }
  return QString();
}

void Teardown() {
  session.reset();
  peerTabs.reset();
}

} // namespace

int main(int argc, char **argv) {
  QApplication app(argc, argv);
  RegisterDocumentKinds();
  // The images every window takes its icons from, made once as the program does.
  new TDMImages(&app);
  const QString fpc = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/usr/share/fpcsrc/3.2.2");
  QStringList units;
  for (QDirIterator it(fpc + QStringLiteral("/rtl"), {QStringLiteral("*.pas")}, QDir::Files, QDirIterator::Subdirectories);
       it.hasNext();)
    units << it.next();
  std::sort(units.begin(), units.end());
  if (units.size() < 60) {
    std::fprintf(stderr, "bench_start: fewer than 60 Pascal units below %s/rtl\n", qPrintable(fpc));
    return 1;
  }
  // The first start of a new account (an empty registry folder), untimed: the defaults are
  // written then, and how often the hive reached the disk for them is reported.
  Ours(units.mid(0, 1));
  std::printf("first start in an empty registry folder: the settings hive was written %d times\n", hiveSaves);
  session.reset();
  for (const int n : {36, 60}) {
    const QStringList files = units.mid(0, n);
    // Besides the wall clock, the processor time of each run: on a loaded machine it shows the
    // work done apart from the waiting for a core.
    std::vector<double> oursCpu, peerCpu;
    const auto cpu = [](std::vector<double> &into, const std::function<void()> &run) {
      const double start = CpuSeconds();
      run();
      into.push_back(CpuSeconds() - start);
    };
    const bench::TPair p = bench::Alternate([&] { cpu(oursCpu, [&] { Ours(files); }); },
                                            [&] { cpu(peerCpu, [&] { Peer(files); }); }, 5,
                                            Teardown);
    // Both sides once more, untimed, and what they show checked.
    Teardown();
    Ours(files);
    Peer(files);
    if (const QString fault = Check(files); !fault.isEmpty()) {
      std::fprintf(stderr, "bench_start: %s\n", qPrintable(fault));
      return 1;
    }
    const QByteArray row = QStringLiteral("start with %1 Pascal files, to idle").arg(n).toUtf8();
    bench::RatioLine(row.constData(), "Scintilla+lexer", p);
    const bench::TPair c{bench::Median(oursCpu), bench::Median(peerCpu)};
    std::printf("  processor time: ours %.3f s, Scintilla+lexer %.3f s, ratio %.2f\n", c.Ours, c.Peer, c.Ratio());
    std::printf("  the settings hive was written %d times during the start\n", hiveSaves);
  }
  Teardown();
  worldDir.reset();
  return 0;
}
