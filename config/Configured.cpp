#include "config/Configured.h"

#include "config/TFKonfiguration.h"

namespace Configured {

bool IsDark() { return FKonfiguration && FKonfiguration->isDark(); }

void SetLanguageInForm(const QString &section, QWidget *form) {
  if (FKonfiguration)
    FKonfiguration->SetLanguageInForm(section, form);
}

void SetVistaFonts(QWidget *form) {
  if (FKonfiguration)
    FKonfiguration->SetVistaFonts(form);
}

bool SystemStyle() {
  return TFKonfiguration::ActiveStyleName() == QLatin1String("Windows") || TFKonfiguration::StylePanelColor() == clNone;
}

} // namespace Configured
