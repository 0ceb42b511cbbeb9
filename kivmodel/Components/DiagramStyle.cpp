/*
 * Answers the drawing's questions about colours from one installed style pointer, falling back to
 * a static light style while that pointer is null.
 */
#include "kivmodel/Components/DiagramStyle.h"

namespace {

class TLightStyle : public IDiagramStyle {
public:
  bool IsSystemStyle() const override { return true; }
  TColor PanelColor() const override { return clWhite; }
  TColor TabTextInactiveColor() const override { return clBlack; }
};

TLightStyle lightStyle;
IDiagramStyle *currentStyle = nullptr;

} // namespace

void SetDiagramStyle(IDiagramStyle *style) { currentStyle = style; }

IDiagramStyle &DiagramStyle() { return currentStyle ? *currentStyle : lightStyle; }

TStyleColors DiagramColors() {
  const IDiagramStyle &s = DiagramStyle();
  // The system style's own colour methods are not asked here.
  if (s.IsSystemStyle())
    return {clWhite, clBlack};
  return {s.PanelColor(), s.TabTextInactiveColor()};
}
