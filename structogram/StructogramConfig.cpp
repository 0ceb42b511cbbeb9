#include "structogram/StructogramConfig.h"

#include "config/TFKonfiguration.h"
#include "config/store/SettingsCatalogue.h"
#include "document/TDocumentKinds.h"
#include "document/TFFormular.h"
#include "platform/StringList.h"
#include "structogram/core/TStructogramSettings.h"

namespace StructogramConfig {

void Sync() {
  if (!FKonfiguration)
    return;
  const TFKonfiguration &k = *FKonfiguration;
  TStructogramSettings &s = StructogramSettings();
  if (!k.LNGInvalidFileFormat.isEmpty())
    s.LNGInvalidFileFormat = k.LNGInvalidFileFormat;
  if (!k.LNGTooManyDiagrams.isEmpty())
    s.LNGTooManyDiagrams = k.LNGTooManyDiagrams;
  if (!k.LNGTooDeep.isEmpty())
    s.LNGTooDeep = k.LNGTooDeep;
  if (!k.LNGUnknownWords.isEmpty())
    s.LNGUnknownWords = k.LNGUnknownWords;
  s.LanguageWords = {LanguageWords(k, &TConfigTexts::LNGAlgorithm), LanguageWords(k, &TConfigTexts::LNGInput),
                     LanguageWords(k, &TConfigTexts::LNGOutput),    LanguageWords(k, &TConfigTexts::LNGWhile),
                     LanguageWords(k, &TConfigTexts::LNGRepeat),    LanguageWords(k, &TConfigTexts::LNGFor)};
  // The configuration rebuilds its table at every settings read, from the user's file.
  s.ControlStructureTemplates = k.ControlStructureTemplates;
  s.ProgramTemplate = [](const QString &name) { return DocumentKinds().CodeTemplate(TFFormular::TagEditor, name, 1); };
}

QFont StructogramFont() {
  if (FKonfiguration && !FKonfiguration->StructogramFont.family().isEmpty())
    return FKonfiguration->StructogramFont;
  return QFont(QStringLiteral("Segoe UI"), 12);
}

void SetStructogramFont(const QFont &font) {
  if (FKonfiguration)
    FKonfiguration->StructogramFont = font;
}

bool LockedStructogram() { return FKonfiguration && FKonfiguration->LockedStructogram; }

bool SwitchWithCaseLine() { return StoredStructogramSettings().SwitchWithCaseLine; }

int ShadowWidth() { return std::max(0, StoredStructogramSettings().StructogramShadowWidth); }

void SetGeneratePascalAsProgram(int value) { StoredStructogramSettings().GeneratePascalAsProgram = value; }

QString StructoDatatype() { return StoredStructogramSettings().StructoDatatype; }

void SetStructoDatatype(const QString &value) { StoredStructogramSettings().StructoDatatype = value; }

QString Sourcepath() { return FKonfiguration ? FKonfiguration->Sourcepath : QString(); }

void SetSourcepath(const QString &folder) {
  if (FKonfiguration)
    FKonfiguration->Sourcepath = folder;
}

QString LNGStructogram() {
  if (FKonfiguration && !FKonfiguration->LNGStructogram.isEmpty())
    return FKonfiguration->LNGStructogram;
  return QStringLiteral("Struktogramm");
}

QString LNGFileAlreadyExists() {
  if (FKonfiguration && !FKonfiguration->LNGFileAlreadyExists.isEmpty())
    return FKonfiguration->LNGFileAlreadyExists;
  return QStringLiteral("%s existiert schon. Überschreiben?");
}

TColor PenColor() {
  if (Configured::SystemStyle() || !FKonfiguration)
    return clBlack;
  return FKonfiguration->DarkTextColor();
}

TColor BrushColor() { return Configured::SystemStyle() ? clWhite : TFKonfiguration::StylePanelColor(); }

const StringList &LanguageTexts() {
  static const StringList none;
  return FKonfiguration ? FKonfiguration->LNGSprache : none;
}

void ShowConfiguration() {
  if (FKonfiguration)
    FKonfiguration->ShowModalAt(4); // the structogram page
}

} // namespace StructogramConfig
