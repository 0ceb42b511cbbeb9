#include "config/store/FontSettings.h"

#include "config/store/SettingsCatalogue.h"

namespace {
using F = TSettingsFields;
using D = TSettingDescriptor;

D font(const char *sec, QFont F::*f, const char *name) {
  return D{sec, TSectionKind::Fixed, "Name", TSettingType::Font, sfWorkspace, f, name, TFontSettings::DefaultFontSize};
}

// Older structograms were drawn in Arial; they take the diagram font now.
void readStructogramFont(TSettingsModel &m, const D &d) {
  ReadSetting(m, d);
  if (m.StructogramFont.family() == QLatin1String("Arial"))
    m.StructogramFont.setFamily(QString::fromLatin1(TFontSettings::DefaultDiagramFontName));
}
} // namespace

QList<TSettingDescriptor> FontSettingRows() {
  using S = TFontSettings;
  return {
      font("Font", &F::EditFont, S::DefaultEditFontName),
      font("UML", &F::UMLFont, S::DefaultDiagramFontName),
      SettingRow::Special(font("Structogram", &F::StructogramFont, S::DefaultDiagramFontName), readStructogramFont),
      font("SequenceDiagram", &F::SequenceFont, S::DefaultDiagramFontName),
  };
}
