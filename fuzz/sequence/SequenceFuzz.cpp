// Feeds arbitrary bytes to the sequence diagram reader, lays out what it read (also at other
// font sizes, with new gaps between the lifelines), writes it and reads that again. The reader's
// refusal of nonsense is expected; anything else is a finding. (Names holding "|" or line breaks
// in texts cannot be stored faithfully, so the second read may differ from the first.)
#include "platform/Exception.h"
#include "sequence/core/TSequenceDiagram.h"
#include "fuzz/FuzzSeeds.h"
#include <QGuiApplication>
#include <cstddef>
#include <cstdint>

namespace {
void EnsureApplication() {
  static int argc = 1;
  static char name[] = "fuzz_sequence";
  static char *argv[] = {name, nullptr};
  static QGuiApplication *app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QGuiApplication(argc, argv);
  }();
  (void)app;
}

// Fixed sizes: the fuzzer looks for faults of the reader and the layout, not of fonts.
class TFixedMeasure : public sequence::ITextMeasure {
public:
  void SetFont(const QFont &) override {}
  int TextWidth(const QString &text) const override { return 7 * int(text.size()); }
  int TextHeight(const QString &) const override { return 16; }
};
} // namespace

// Seeds: diagrams built with the diagram's own operations and written as files.
extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  FuzzSeeds::WriteIfAsked([] {
    EnsureApplication();
    using sequence::TArrowStyle;
    TFixedMeasure measure;
    {
      sequence::TSequenceDiagram d(measure);
      FuzzSeeds::Write(QStringLiteral("empty.jsd"), d.Write());
    }
    sequence::TSequenceDiagram d(measure);
    d.AddLifeline(QStringLiteral("Actor1 | 20"));
    d.AddLifeline(QStringLiteral("Objekt1 | 160"));
    d.AddLifeline(QStringLiteral("Objekt2 | 300"));
    const auto &l = d.LifeLines();
    d.RenameParticipant(l[2], QStringLiteral("Objekt2\r\nzwei"));
    d.InsertMessage(l[0], l[1], TArrowStyle::casSynchron, QStringLiteral("x = 5"));
    d.InsertMessage(l[1], l[1], TArrowStyle::casSynchron, QStringLiteral("selbst"));
    d.InsertMessage(l[1], l[0], TArrowStyle::casReturn, QString());
    d.InsertMessage(l[1], l[2], TArrowStyle::casNew, QStringLiteral("neu"));
    d.InsertMessage(l[0], l[2], TArrowStyle::casAsynchron, QStringLiteral("a"));
    d.InsertMessage(l[0], l[2], TArrowStyle::casClose, QStringLiteral("s"));
    d.CalculateDiagram();
    FuzzSeeds::Write(QStringLiteral("three.jsd"), d.Write());
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  EnsureApplication();
  const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
  TFixedMeasure measure;
  sequence::TSequenceDiagram d(measure);
  try {
    d.Read(bytes);
  } catch (const EFileError &) {
    return 0;
  }
  d.SetFontSize(+3);
  d.NewLayout();
  const QByteArray written = d.Write();
  sequence::TSequenceDiagram again(measure);
  try {
    again.Read(written);
  } catch (const EFileError &) {
  }
  return 0;
}
