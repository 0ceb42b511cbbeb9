#pragma once
// A measure with fixed sizes (7 pixels a character, 16 a line), so positions do not depend on
// the fonts of the machine, and a diagram built on it.
#include "sequence/core/TSequenceDiagram.h"

class TFixedMeasure : public sequence::ITextMeasure {
public:
  void SetFont(const QFont &) override {}
  int TextWidth(const QString &text) const override { return 7 * int(text.size()); }
  int TextHeight(const QString &) const override { return 16; }
};

struct TDiagramFixture {
  TFixedMeasure measure;
  sequence::TSequenceDiagram diagram{measure};
  TDiagramFixture() {
    QFont f(QStringLiteral("Segoe UI"));
    f.setPointSize(12);
    diagram.SetFont(f);
  }
};
