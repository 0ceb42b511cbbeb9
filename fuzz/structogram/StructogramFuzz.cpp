// Feeds arbitrary bytes to the structogram file reader (text and binary form), lays out and
// paints what it read, writes it again and turns it into Pascal; and takes the bytes as Pascal
// text for the structogram generator. The scanner's failure for a character it does not accept
// is expected; anything else is a finding.
#include "parsers/TDelphiScanner.h"
#include "platform/Win1252.h"
#include "structogram/core/TGeneratePascal.h"
#include "structogram/core/TGenerateStructogram.h"
#include "structogram/core/TStrElement.h"
#include "structogram/core/TStructogramDocument.h"
#include <QGuiApplication>
#include <cstddef>
#include <cstdint>

namespace {
void EnsureApplication() {
  static int argc = 1;
  static char name[] = "fuzz_structogram";
  static char *argv[] = {name, nullptr};
  static QGuiApplication *app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QGuiApplication(argc, argv);
  }();
  (void)app;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  EnsureApplication();
  const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
  {
    TStructogramDocument doc;
    doc.LoadFromBytes(bytes);
    (void)doc.TextLines();
    if (const TStrAlgorithm *a = doc.Algorithm()) {
      TGeneratePascal g;
      (void)g.PascalProgram(*a, QStringLiteral("/fuzz/x.jsg"));
    }
    for (const TStrList *d : doc.Diagrams)
      delete TStructogramDocument::CopyOf(*d);
  }
  TStrAlgorithm a(0, QFont());
  a.text = QStringLiteral("Algorithmus ");
  try {
    TGenerateStructogram g;
    g.GenerateStructogram(Win1252::Decode(bytes), &a);
  } catch (const EDelphiScannerError &) {
  }
  a.ResizeAll();
  a.Paint();
  (void)a.asString();
  return 0;
}
