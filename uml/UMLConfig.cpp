/*
 * Forwards the class diagram's questions about the configuration to the settings objects and fills
 * gaps with a default: a temporary folder, the unchanged path or the German text.
 */
#include "uml/UMLConfig.h"

#include "config/store/Settings.h"
#include "config/store/TSettingsFields.h"
#include "config/store/TSettingsModel.h"
#include "kivmodel/Components/DiagramStyle.h"
#include "platform/StringList.h"
#include "util/Paths.h"

#include <QFileInfo>

namespace {
// The diagrams' view of the active GUI style.
class TConfiguredDiagramStyle : public IDiagramStyle {
public:
  bool IsSystemStyle() const override { return Configured::SystemStyle(); }
  TColor PanelColor() const override { return Configured::PanelColor(); }
  TColor TabTextInactiveColor() const override { return Configured::DarkTextColor(clBlack); }
};
} // namespace

namespace UMLConfig {

void InstallDiagramStyle() {
  // The object is static because SetDiagramStyle gets its address; a second call passes the same
  // object again.
  static TConfiguredDiagramStyle style;
  SetDiagramStyle(&style);
}

bool Exists() { return Configured::Exists(); }

QString TempDir() {
  const QString folder = ProgramSettings().Fields().TempDir;
  return folder.isEmpty() ? GetTempDir() : WithTrailingDelimiter(folder);
}

QString JavaCache() { return WithoutTrailingDelimiter(ProgramSettings().Fields().JavaCache); }

QString PortApp(const QString &stored) {
  const TSettingsStore *store = ProgramSettings().Store();
  // Without a store the path goes through unchanged, in both directions.
  return store ? store->PortApp(stored) : stored;
}

QString UnPortApp(const QString &path) {
  const TSettingsStore *store = ProgramSettings().Store();
  return store ? store->UnPortApp(path) : path;
}

QFont UMLFont() { return UMLSettings().UMLFont; }

void SetUMLFont(const QFont &font) { UMLSettings().UMLFont = font; }

void SetShowAlways(bool on) { UMLSettings().ShowAlways = on; }

const StringList &LanguageTexts() { return Configured::LanguageTexts(); }

QString InvalidFileFormat() { return Configured::Texts().LNGInvalidFileFormat; }

QString AllFiles() { return Configured::Texts().LNGAllFiles; }

StringList LanguageSection(const QString &section) { return Configured::LanguageSection(section); }

QString LanguageText(const QString &section, const QString &key, const QString &german) {
  // A missing key and a key with an empty text are treated alike: both give the German text.
  const QString v = LanguageSection(section).Values(key);
  return v.isEmpty() ? german : v;
}

bool PathForSystemClass(const QString &path) {
  const QString cache = JavaCache();
  // The slash is part of the comparison so that a sibling folder does not match: with the cache
  // "/c/cache", the path "/c/cache2/A.java" is refused. An unknown cache folder matches nothing.
  return !cache.isEmpty() && !path.isEmpty() && path.startsWith(cache + QLatin1Char('/')) && QFileInfo::exists(path);
}

void ShowConfiguration() { Configured::ShowConfigurationPage(10); } // the UML page

} // namespace UMLConfig
