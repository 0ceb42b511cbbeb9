#pragma once
// What every window asks of the configuration object, answered as a program without one would
// (tests, tools): not dark, the form's texts and fonts as it was built, the system's colours.
#include <QString>

class QWidget;

namespace Configured {

bool IsDark();
// Translates the form from its language section.
void SetLanguageInForm(const QString &section, QWidget *form);
// The configured fonts for a dialog of the program.
void SetVistaFonts(QWidget *form);
// The active GUI style paints in the system's colours: the "Windows" style, or one without a
// panel colour.
bool SystemStyle();

} // namespace Configured
