#include "structogram/core/TStructogramSettings.h"

#include "config/store/ControlStructureTemplates.h"

QStringList TStructogramSettings::BuiltInTemplate(int tag, int indent) {
  return BuiltInControlStructureTemplate(tag, indent);
}

TStructogramSettings &StructogramSettings() {
  static TStructogramSettings settings;
  return settings;
}
