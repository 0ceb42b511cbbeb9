#include "kivmodel/Components/DiagramStyle.h"
#include <QGuiApplication>
#include <QPalette>

namespace {

class TLightStyle : public IDiagramStyle {
public:
  bool IsSystemStyle() const override { return true; }
  TColor PanelColor() const override { return clWhite; }
  TColor TabTextInactiveColor() const override { return clBlack; }
};

TLightStyle lightStyle;
IDiagramStyle *currentStyle = nullptr;

QPalette::ColorRole SystemRole(int index) {
  switch (index) {
  case 5: return QPalette::Base;             // clWindow
  case 8: return QPalette::Text;             // clWindowText
  case 13: return QPalette::Highlight;
  case 14: return QPalette::HighlightedText;
  case 15: return QPalette::Button;          // clBtnFace
  case 16: return QPalette::Dark;            // clBtnShadow
  case 17: return QPalette::PlaceholderText; // clGrayText
  case 18: return QPalette::ButtonText;
  case 20: return QPalette::Light;
  case 23: return QPalette::ToolTipText;
  case 24: return QPalette::ToolTipBase;
  default: return QPalette::Window;
  }
}

} // namespace

void SetDiagramStyle(IDiagramStyle *style) { currentStyle = style; }

IDiagramStyle &DiagramStyle() { return currentStyle ? *currentStyle : lightStyle; }

TStyleColors DiagramColors() {
  const IDiagramStyle &s = DiagramStyle();
  if (s.IsSystemStyle())
    return {clWhite, clBlack};
  return {s.PanelColor(), s.TabTextInactiveColor()};
}

TUMLSettings &UMLSettings() {
  static TUMLSettings settings;
  return settings;
}

QColor ToQColor(TColor c) {
  if (c < 0) {
    QPalette pal = qGuiApp ? QGuiApplication::palette() : QPalette();
    return pal.color(SystemRole(c & 0xFF));
  }
  if (c == clNone)
    return QColor();
  return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

TColor FromQColor(const QColor &c) {
  if (!c.isValid())
    return clNone;
  return c.red() | (c.green() << 8) | (c.blue() << 16);
}
