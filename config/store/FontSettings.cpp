/*
 * Builds the font rows for the editor and the diagrams and picks the editor's default font from
 * what the system offers. All rows share one shape, made by font(); the structogram's row adds a
 * step after its read that replaces an old family.
 */
#include "config/store/FontSettings.h"

#include "config/store/SettingsCatalogue.h"

#include <QFontDatabase>
#include <QGuiApplication>

namespace {
using F = TSettingsFields;
using D = TSettingDescriptor;

D font(const char *sec, QFont F::*f, const char *name) {
  return D{sec, TSectionKind::Fixed, "Name", TSettingType::Font, sfWorkspace, f, name, TFontSettings::DefaultFontSize};
}

// Older structograms were drawn in Arial; they take the diagram font now.
void readStructogramFont(TSettingsModel &m, const D &d) {
  // The family can be tested only after the read. Just the family is replaced, so a stored Arial
  // in size 10 becomes Segoe UI in size 10.
  ReadSetting(m, d);
  if (m.StructogramFont.family() == QLatin1String("Arial"))
    m.StructogramFont.setFamily(QString::fromLatin1(TFontSettings::DefaultDiagramFontName));
}
} // namespace

const char *TFontSettings::DefaultEditFontName() {
  static const char *const preferred[] = {"Consolas",    "DejaVu Sans Mono", "Liberation Mono", "Noto Sans Mono",
                                          "Ubuntu Mono", "Cascadia Mono",    "Courier New",     "Menlo",
                                          "Monaco"};
  // Without a window system there is no font to ask about; the first name stands.
  if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
    return preferred[0];
  // The search runs once, and the static array keeps the returned pointer valid after the call. It
  // stands behind the application test, so a call made before the QGuiApplication exists doesn't
  // fix the choice for later ones.
  static const QByteArray chosen = [] {
    const QStringList families = QFontDatabase::families();
    for (const char *name : preferred) {
      const QString family = QString::fromLatin1(name);
      // The family must be installed and also be reported as fixed-pitch; the order of the list
      // decides among several.
      if (families.contains(family) && QFontDatabase::isFixedPitch(family))
        return QByteArray(name);
    }
    return QFontDatabase::systemFont(QFontDatabase::FixedFont).family().toUtf8();
  }();
  return chosen.constData();
}

QList<TSettingDescriptor> FontSettingRows() {
  using S = TFontSettings;
  return {
      font("Font", &F::EditFont, S::DefaultEditFontName()),
      font("UML", &F::UMLFont, S::DefaultDiagramFontName),
      SettingRow::Special(font("Structogram", &F::StructogramFont, S::DefaultDiagramFontName), readStructogramFont),
      font("SequenceDiagram", &F::SequenceFont, S::DefaultDiagramFontName),
  };
}
