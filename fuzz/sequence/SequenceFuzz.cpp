// Feeds arbitrary bytes to the sequence diagram reader, lays out what it read (also at other
// font sizes, with new gaps between the lifelines), writes it and reads that again. The reader's
// refusal of nonsense is expected; anything else is a finding. (Names holding "|" or line breaks
// in texts cannot be stored faithfully, so the second read may differ from the first.)
#include "platform/Exception.h"
#include "sequence/core/TSequenceDiagram.h"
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
