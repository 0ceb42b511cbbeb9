#pragma once
// What the sequence window takes from the configuration, in one place. Without a configuration
// object (tests, tools) every value is its default: the German words, yellow filling, the
// light system look.
#include "config/Configured.h"
#include "platform/Colors.h"

#include <QFont>
#include <QString>

class QWidget;
namespace SequenceConfig {
// The font of new windows; every font change of a window is copied back into it.
QFont SequenceFont();
void SetSequenceFont(const QFont &font);
// The fill of heads and activation bars: the configured colour, or the background.
TColor FillingColor(TColor background);
// Background and foreground of the diagram under the active style.
void Colors(TColor &background, TColor &foreground);
// The canvas colour: white under the system style, else the style's panel colour.
TColor CanvasColor();
using Configured::IsDark;
// The UML shadow width, which widens the area a moved lifeline repaints.
int ShadowWidth();
using Configured::SetLanguageInForm;
// "Ungültiges Dateiformat!" in the configuration's language.
QString InvalidFileFormat();
// "%s existiert schon. Überschreiben?" in the configuration's language.
QString FileAlreadyExists();
// The name of the kind in file-type lists, "Sequenzdiagramm".
QString SequenceDiagramName();
using Configured::SetVistaFonts;
// The configuration dialog, shown modally unless it is open already.
void ShowConfiguration();
} // namespace SequenceConfig
