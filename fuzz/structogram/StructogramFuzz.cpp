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
#include "fuzz/FuzzSeeds.h"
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

// Seeds: structograms the program generates from Pascal and writes as files.
extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  FuzzSeeds::WriteIfAsked([] {
    EnsureApplication();
    const char *const programs[] = {
        "program p;\nvar i, n: Integer;\nbegin\n  n := 3;\n  for i := 1 to n do\n    writeln(i);\nend.\n",
        "program q;\nvar x: Real;\nbegin\n  readln(x);\n  if x > 0 then\n    writeln('pos')\n  else\n"
        "    writeln('neg');\n  while x > 1 do x := x / 2;\n  repeat x := x + 1 until x > 5;\nend.\n",
        "program r;\nvar c: Char;\nbegin\n  readln(c);\n  case c of\n    'a': writeln(1);\n    'b', 'c': writeln(2);\n"
        "  else\n    writeln(0);\n  end;\nend.\n",
        "procedure Classify(n: Integer);\nbegin\n  if n mod 2 = 0 then writeln('even') else exit;\n"
        "  Classify(n div 2);\nend;\n",
    };
    int n = 0;
    for (const char *source : programs) {
      TStructogramDocument doc;
      doc.FromText(QString::fromLatin1(source));
      FuzzSeeds::Write(QStringLiteral("generated%1.jsg").arg(n++), doc.FileBytes());
    }
    TStructogramDocument empty;
    empty.New(QStringLiteral("leer"));
    FuzzSeeds::Write(QStringLiteral("new.jsg"), empty.FileBytes());
  });
  return 0;
}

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
    for (TStrList *d : doc.Diagrams) {
      d->Paint();
      delete TStructogramDocument::CopyOf(*d);
    }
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
