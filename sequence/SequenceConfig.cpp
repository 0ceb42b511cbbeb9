/*
 * Gives the sequence window its font, colours, texts and shadow width out of the program's
 * configuration. The font and colour functions first ask whether settings are stored or a
 * configuration exists and otherwise fall back to fixed values. A font set without stored settings
 * goes into a function-local static, so it lasts for the rest of the run and is what the next
 * window starts with.
 */
#include "sequence/SequenceConfig.h"

#include "config/store/Settings.h"
#include "config/store/TSettingsFields.h"
#include "config/store/TSettingsModel.h"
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
  if (!SettingsAreStored())
    return DefaultFont();
  QFont f = ProgramSettings().Fields().SequenceFont;
  // Sizes below 5 become 4, and so does the -1 that QFont reports for a font sized in pixels; 5
  // and above stay as stored.
  if (f.pointSize() < 5)
    f.setPointSize(4);
  return f;
}

void SetSequenceFont(const QFont &font) {
  if (SettingsAreStored())
    ProgramSettings().Fields().SequenceFont = font;
  else
    DefaultFont() = font;
}

TColor FillingColor(TColor background) {
  if (!SettingsAreStored())
    return 65535;
  const TSequenceDiagramSettings &s = SequenceDiagramSettings();
  return s.SDNoFilling ? background : s.SDFillingcolor;
}

void Colors(TColor &background, TColor &foreground) {
  if (!Configured::Exists() || Configured::SystemStyle()) {
    background = clWhite;
    foreground = clBlack;
    return;
  }
  background = Configured::PanelColor();
  foreground = Configured::DarkTextColor(clBlack);
}

TColor CanvasColor() { return !Configured::Exists() || Configured::SystemStyle() ? clWhite : Configured::PanelColor(); }

int ShadowWidth() { return ProgramSettings().Fields().ShadowWidth; }

void ShowConfiguration() { Configured::ShowConfigurationPage(5); } // the sequence-diagram page

QString InvalidFileFormat() { return Configured::Texts().LNGInvalidFileFormat; }

QString SequenceDiagramName() {
  const QString &text = Configured::Texts().LNGSequenceDiagram;
  // An empty text counts as missing, so the file-type list still gets a name.
  return Configured::Exists() && !text.isEmpty() ? text : QStringLiteral("Sequenzdiagramm");
}

QString FileAlreadyExists() { return Configured::Texts().LNGFileAlreadyExists; }

} // namespace SequenceConfig
