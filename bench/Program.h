#pragma once
// The whole program in a benchmark's own process: the Free Pascal units the start benchmarks open,
// and the main window started in the program's order on the world's folders.
#include "bench/Desktop.h"
#include "bench/World.h"
#include "config/TFKonfiguration.h"
#include "shell/ProgramKinds.h"
#include "shell/TFJava.h"
#include "shell/TFMessages.h"
#include "util/widgets/TDMImages.h"

#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <memory>

namespace bench {

// What a start benchmark does first, once its QApplication stands: the document kinds and the
// images every window takes its icons from, made once as the program does; then its options and
// the first `count` rtl units, or none after saying on the error output that fewer are there.
inline QStringList StartUnits(int argc, char **argv, int count, const char *program, TOptions &options) {
  RegisterDocumentKinds();
  new TDMImages(qApp);
  options = ParseOptions(argc, argv, {QStringLiteral("/usr/share/fpcsrc/3.2.2"), 5, 60, {}});
  const QStringList units = RtlUnits(options.Folder);
  if (units.size() < count) {
    std::fprintf(stderr, "%s: fewer than %d Pascal units below %s/rtl\n", program, count, qPrintable(options.Folder));
    return {};
  }
  return units.mid(0, count);
}

// The main window with its configuration, closed and deleted with this.
struct TProgram {
  TFKonfiguration *Config = nullptr;
  std::unique_ptr<TFJava> Java;
  // The program's order: the main window, then the configuration and the forms, Init. The deferred
  // start is left to the caller's OpenFiles, at once rather than after its timer.
  TFJava *Start(const QStringList &files, const QString &world) {
    OwnFolders(world);
    Java = std::make_unique<TFJava>();
    Java->CommandLineFiles = files;
    QApplication::processEvents();
    Config = new TFKonfiguration(nullptr, {}, world + QStringLiteral("/prog/"));
    new TFMessages(Java.get());
    Java->Init();
    Java->Timer->stop();
    return Java.get();
  }
  ~TProgram() {
    if (Java)
      Java->close();
    Java.reset();
    delete Config;
  }
};

} // namespace bench
