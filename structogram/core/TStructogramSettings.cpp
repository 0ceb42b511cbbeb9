#include "structogram/core/TStructogramSettings.h"

#include "config/store/ControlStructureTemplates.h"
#include "config/store/EditorSettings.h"
#include "config/store/Settings.h"

QStringList TStructogramSettings::BuiltInTemplate(int tag, int indent) {
  return BuiltInControlStructureTemplate(tag, indent);
}

QString TStructogramSettings::Einrueck() { return QString(EditorSettings().Indent, QLatin1Char(' ')); }
QString TStructogramSettings::Einrueck2() { return QString(2 * EditorSettings().Indent, QLatin1Char(' ')); }

TStructogramSettings &StructogramSettings() {
  static TStructogramSettings settings;
  return settings;
}
