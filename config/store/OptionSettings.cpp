/*
 * Supplies the catalogue rows of the program's options. Most rows bind a key directly to a
 * settings field, while the language has its own pair of functions, because reading it also loads
 * texts and writing it converts a path.
 */
#include "config/store/OptionSettings.h"

#include "config/store/SettingsCatalogue.h"

namespace {
// The language's texts come first: they are the defaults of the words read after them.
void readLanguage(TSettingsModel &m, const TSettingDescriptor &) {
  m.Languagefile = m.getLanguagefile();
  m.ReadLanguageTexts();
}
void writeLanguage(TSettingsModel &m, const TSettingDescriptor &d) {
  const QString section = QString::fromLatin1(d.Section), key = QString::fromLatin1(d.Key);
  // In portable mode UnPortApp makes a path on the program's volume relative to the program
  // folder.
  m.WriteStringU(section, key, m.UnPortApp(m.PathAsStored(section, key, m.Languagefile)));
}
} // namespace

QList<TSettingDescriptor> OptionSettingRows() {
  using F = TSettingsFields;
  using namespace SettingRow;
  constexpr unsigned W = sfWritten;
  // A default-constructed struct supplies the defaults, so changing one in the header changes its
  // row too.
  const TOptionSettings d;
  // Fontsize is the one row without sfWritten.
  return {
      B("Options", "BAKFiles", &F::BAKDateienAnlegen, d.BAKDateienAnlegen, W),
      B("Options", "LoadFiles", &F::DateienLaden, d.DateienLaden, W),
      B("Options", "AcceptDefaultname", &F::AcceptDefaultname, d.AcceptDefaultname, W),
      B("Options", "CheckAge", &F::CheckAge, d.CheckAge, W),
      S("Options", "FileFilter", &F::FileFilter, "", W), // the struct's default is empty too
      I("Options", "Fontsize", &F::Schriftgroesse, d.Schriftgroesse, 0),
      I("Options", "MaxFileHistory", &F::MaxFileHistory, d.MaxFileHistory, W),
      Special(S("Options", "Language", nullptr, "", W), readLanguage, writeLanguage),
  };
}
