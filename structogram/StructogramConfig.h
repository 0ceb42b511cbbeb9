#pragma once
// What the structogram window takes from the configuration, in one place. Without a
// configuration object (tests of a single window, tools) every value keeps its built-in default.
#include "config/Configured.h"
#include "platform/Colors.h"

#include <QFont>
#include <QString>

class QWidget;
class StringList;

namespace StructogramConfig {
// Copies the structogram words and options into the settings the structogram core reads.
void Sync();
QFont StructogramFont();
void SetStructogramFont(const QFont &font);
bool LockedStructogram();
bool SwitchWithCaseLine();
int ShadowWidth();
void SetGeneratePascalAsProgram(int value);
QString StructoDatatype();
void SetStructoDatatype(const QString &value);
QString Sourcepath();
void SetSourcepath(const QString &folder);
// "%s existiert schon. Überschreiben?"
QString LNGFileAlreadyExists();
// The name of the kind in file-type lists, "Struktogramm".
QString LNGStructogram();
using Configured::IsDark;
// Pen and background of diagrams under the active GUI style: black on white under the system
// style, else the style's inactive tab text on its panel colour.
TColor PenColor();
TColor BrushColor();
// Translates the form from its language section; afterwards LanguageTexts() holds that section.
using Configured::SetLanguageInForm;
const StringList &LanguageTexts();
// The configuration dialog on its structogram page, shown modally unless it is open already.
void ShowConfiguration();
} // namespace StructogramConfig
