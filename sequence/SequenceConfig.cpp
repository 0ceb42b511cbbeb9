#include "sequence/SequenceConfig.h"

#include "config/TFKonfiguration.h"
#include "sequence/core/TSequenceDiagram.h"

namespace SequenceConfig {

namespace {
// The font of new windows when there is no configuration.
QFont &DefaultFont() {
  static QFont f = [] {
    QFont font(QStringLiteral("Segoe UI"));
    font.setPointSize(12);
    return font;
  }();
  return f;
}
} // namespace

QFont SequenceFont() {
  if (!FKonfiguration)
    return DefaultFont();
  QFont f = FKonfiguration->SequenceFont;
  if (f.pointSize() < 5)
    f.setPointSize(4);
  return f;
}

void SetSequenceFont(const QFont &font) {
  if (FKonfiguration)
    FKonfiguration->SequenceFont = font;
  else
    DefaultFont() = font;
}

TColor FillingColor(TColor background) {
  if (!FKonfiguration)
    return 65535;
  return FKonfiguration->SDNoFilling ? background : FKonfiguration->SDFillingcolor;
}

void Colors(TColor &background, TColor &foreground) {
  if (!FKonfiguration || Configured::SystemStyle()) {
    background = clWhite;
    foreground = clBlack;
    return;
  }
  background = TFKonfiguration::StylePanelColor();
  foreground = FKonfiguration->DarkTextColor();
}

TColor CanvasColor() {
  return !FKonfiguration || Configured::SystemStyle() ? clWhite : TFKonfiguration::StylePanelColor();
}

int ShadowWidth() { return FKonfiguration ? FKonfiguration->ShadowWidth : 3; }

void ShowConfiguration() {
  if (FKonfiguration)
    FKonfiguration->ShowModalAt(5); // the sequence-diagram page
}

QString InvalidFileFormat() {
  return FKonfiguration ? FKonfiguration->LNGInvalidFileFormat : TConfigTexts().LNGInvalidFileFormat;
}

QString SequenceDiagramName() {
  if (FKonfiguration && !FKonfiguration->LNGSequenceDiagram.isEmpty())
    return FKonfiguration->LNGSequenceDiagram;
  return QStringLiteral("Sequenzdiagramm");
}

QString FileAlreadyExists() {
  return FKonfiguration ? FKonfiguration->LNGFileAlreadyExists : TConfigTexts().LNGFileAlreadyExists;
}

} // namespace SequenceConfig
