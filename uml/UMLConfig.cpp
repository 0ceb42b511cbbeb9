#include "uml/UMLConfig.h"

#include "config/TFKonfiguration.h"
#include "config/store/Settings.h"
#include "config/store/TSettingsFields.h"
#include "kivmodel/Components/DiagramStyle.h"
#include "platform/StringList.h"
#include "util/Paths.h"

#include <QFileInfo>

namespace {
// The diagrams' view of the active GUI style.
class TConfiguredDiagramStyle : public IDiagramStyle {
public:
  bool IsSystemStyle() const override { return Configured::SystemStyle(); }
  TColor PanelColor() const override { return TFKonfiguration::StylePanelColor(); }
  TColor TabTextInactiveColor() const override { return FKonfiguration ? FKonfiguration->DarkTextColor() : clBlack; }
};
} // namespace

namespace UMLConfig {

void InstallDiagramStyle() {
  static TConfiguredDiagramStyle style;
  SetDiagramStyle(&style);
}

bool Exists() { return FKonfiguration != nullptr; }

QString TempDir() {
  const QString folder = ProgramSettings().Fields().TempDir;
  return folder.isEmpty() ? GetTempDir() : WithTrailingDelimiter(folder);
}

QString JavaCache() { return WithoutTrailingDelimiter(ProgramSettings().Fields().JavaCache); }

QString PortApp(const QString &stored) { return FKonfiguration ? FKonfiguration->PortApp(stored) : stored; }

QString UnPortApp(const QString &path) { return FKonfiguration ? FKonfiguration->UnPortApp(path) : path; }

QFont UMLFont() { return UMLSettings().UMLFont; }

void SetUMLFont(const QFont &font) { UMLSettings().UMLFont = font; }

void SetShowAlways(bool on) { UMLSettings().ShowAlways = on; }

const StringList &LanguageTexts() {
  static const StringList none;
  return FKonfiguration ? FKonfiguration->LNGSprache : none;
}

QString InvalidFileFormat() {
  return FKonfiguration ? FKonfiguration->LNGInvalidFileFormat : TConfigTexts().LNGInvalidFileFormat;
}

QString AllFiles() { return FKonfiguration ? FKonfiguration->LNGAllFiles : TConfigTexts().LNGAllFiles; }

StringList LanguageSection(const QString &section) {
  return FKonfiguration ? FKonfiguration->GibSprache(section) : StringList();
}

QString LanguageText(const QString &section, const QString &key, const QString &german) {
  const QString v = LanguageSection(section).Values(key);
  return v.isEmpty() ? german : v;
}

bool PathForSystemClass(const QString &path) {
  const QString cache = JavaCache();
  return !cache.isEmpty() && !path.isEmpty() && path.startsWith(cache + QLatin1Char('/')) && QFileInfo::exists(path);
}

void ShowConfiguration() {
  if (FKonfiguration)
    FKonfiguration->ShowModalAt(10); // the UML page
}

} // namespace UMLConfig
