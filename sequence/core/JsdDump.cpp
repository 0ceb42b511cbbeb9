// Reads a sequence diagram as the window reads it and writes it back as the window writes it:
//   jsddump IN.jsd OUT.jsd
// A file that cannot be read (or written) prints the error text and exits with 2.
#include "platform/Exception.h"
#include "sequence/core/TSequenceDiagram.h"

#include <QGuiApplication>
#include <cstdio>

int main(int argc, char **argv) {
  // Texts are measured with the fonts' metrics, which need no display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const QStringList args = QGuiApplication::arguments();
  if (args.size() != 3) {
    std::fprintf(stderr, "usage: jsddump IN.jsd OUT.jsd\n");
    return 1;
  }
  try {
    auto measure = sequence::CreateFontMeasure();
    sequence::TSequenceDiagram diagram(*measure);
    diagram.ReadFile(args[1]);
    diagram.WriteFile(args[2], false);
  } catch (const Exception &e) {
    std::fprintf(stderr, "%s\n", qPrintable(e.Message));
    return 2;
  }
  return 0;
}
