/*
 * Carries values between the program's settings and the structogram code. Sync pushes texts,
 * language words, templates and a template lookup into the settings object of the structogram
 * core, while the other functions go to the configuration at the moment they are called and keep
 * no copy. Several readers answer with a fixed default when nothing is configured or the stored
 * value is empty. Because the core works on copied values, Sync has to run again after the options
 * or the language change.
 */
#include "structogram/StructogramConfig.h"

#include "config/store/Settings.h"
#include "config/store/SettingsCatalogue.h"
#include "config/store/TSettingsFields.h"
#include "config/store/TSettingsModel.h"
#include "document/TDocumentKinds.h"
#include "document/TFFormular.h"
#include "platform/StringList.h"
#include "structogram/core/TStructogramSettings.h"
#include "editor/core/EditorTag.h"

namespace StructogramConfig {

void Sync() {
  const TSettingsStore *store = ProgramSettings().Store();
  // Without a configuration or a store the core's settings stay exactly as they are.
  if (!Configured::Exists() || !store)
    return;
  const TConfigTexts &k = Configured::Texts();
  const TSettingsFields &f = ProgramSettings().Fields();
  TStructogramSettings &s = StructogramSettings();
  // An empty text leaves the core's current wording in place, so a missing translation does not
  // blank a message.
  if (!k.LNGInvalidFileFormat.isEmpty())
    s.LNGInvalidFileFormat = k.LNGInvalidFileFormat;
  if (!k.LNGTooManyDiagrams.isEmpty())
    s.LNGTooManyDiagrams = k.LNGTooManyDiagrams;
  if (!k.LNGTooDeep.isEmpty())
    s.LNGTooDeep = k.LNGTooDeep;
  if (!k.LNGUnknownWords.isEmpty())
    s.LNGUnknownWords = k.LNGUnknownWords;
  // Takes a pointer to a member of TConfigTexts, so one lambda fetches the words for any of the
  // texts below.
  const auto words = [&](QString TConfigTexts::*text) {
    return LanguageWords(store->EditorFolder, f.Languagefile, text);
  };
  // The braces fill the target by position, so the order of the six entries matters.
  s.LanguageWords = {words(&TConfigTexts::LNGAlgorithm), words(&TConfigTexts::LNGInput),
                     words(&TConfigTexts::LNGOutput),    words(&TConfigTexts::LNGWhile),
                     words(&TConfigTexts::LNGRepeat),    words(&TConfigTexts::LNGFor)};
  // The configuration rebuilds its table at every settings read, from the user's file.
  s.ControlStructureTemplates = f.ControlStructureTemplates;
  // The lambda captures nothing and asks for the template when it is called, so it stays usable
  // after Sync has returned.
  s.ProgramTemplate = [](const QString &name) { return DocumentKinds().CodeTemplate(TagEditor, name, 1); };
}

QFont StructogramFont() {
  const QFont &font = ProgramSettings().Fields().StructogramFont;
  // A font without a family name counts as not set.
  if (SettingsAreStored() && !font.family().isEmpty())
    return font;
  return QFont(QStringLiteral("Segoe UI"), 12);
}

void SetStructogramFont(const QFont &font) {
  if (SettingsAreStored())
    ProgramSettings().Fields().StructogramFont = font;
}

bool LockedStructogram() { return ProgramSettings().Fields().LockedStructogram; }

bool SwitchWithCaseLine() { return StoredStructogramSettings().SwitchWithCaseLine; }

// A negative stored width becomes 0: -3 gives 0, 4 stays 4.
int ShadowWidth() { return std::max(0, StoredStructogramSettings().StructogramShadowWidth); }

void SetGeneratePascalAsProgram(int value) { StoredStructogramSettings().GeneratePascalAsProgram = value; }

QString StructoDatatype() { return StoredStructogramSettings().StructoDatatype; }

void SetStructoDatatype(const QString &value) { StoredStructogramSettings().StructoDatatype = value; }

QString Sourcepath() { return SettingsAreStored() ? ProgramSettings().Fields().Sourcepath : QString(); }

void SetSourcepath(const QString &folder) {
  if (SettingsAreStored())
    ProgramSettings().Fields().Sourcepath = folder;
}

QString LNGStructogram() {
  const QString &text = Configured::Texts().LNGStructogram;
  return Configured::Exists() && !text.isEmpty() ? text : QStringLiteral("Struktogramm");
}

QString LNGFileAlreadyExists() {
  const QString &text = Configured::Texts().LNGFileAlreadyExists;
  return Configured::Exists() && !text.isEmpty() ? text : QStringLiteral("%s existiert schon. Überschreiben?");
}

TColor PenColor() {
  // Both the system style and a missing configuration give black; DarkTextColor is asked only when
  // neither applies.
  if (Configured::SystemStyle() || !Configured::Exists())
    return clBlack;
  return Configured::DarkTextColor(clBlack);
}

TColor BrushColor() { return Configured::SystemStyle() ? clWhite : Configured::PanelColor(); }

const StringList &LanguageTexts() { return Configured::LanguageTexts(); }

void ShowConfiguration() { Configured::ShowConfigurationPage(4); } // the structogram page

} // namespace StructogramConfig
