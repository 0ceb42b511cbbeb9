/*
 * Provides the one settings object, built at the first call of StructogramSettings and shared by
 * reference, so that a change reaches later readers; indents and built-in templates come from the
 * configuration store.
 */
#include "structogram/core/TStructogramSettings.h"

#include "config/store/ControlStructureTemplates.h"
#include "config/store/EditorSettings.h"
#include "config/store/Settings.h"

QStringList TStructogramSettings::BuiltInTemplate(int tag, int indent) {
  return BuiltInControlStructureTemplate(tag, indent);
}

QString TStructogramSettings::Einrueck() { return QString(EditorSettings().Indent, QLatin1Char(' ')); }
QString TStructogramSettings::Einrueck2() { return QString(2 * EditorSettings().Indent, QLatin1Char(' ')); }

// Comparison is case-sensitive, so "While" and "while" both stay; blank entries are dropped.
QStringList TStructogramSettings::WordsOf(const QString &inUse, const QStringList &languages) {
  QStringList out;
  for (const QString &w : QStringList{inUse} + languages)
    if (!w.trimmed().isEmpty() && !out.contains(w))
      out << w;
  return out;
}

TStructogramSettings &StructogramSettings() {
  static TStructogramSettings settings;
  return settings;
}
