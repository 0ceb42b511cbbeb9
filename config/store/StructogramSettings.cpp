/*
 * Builds the rows of the structograms' words and options and corrects some stored values right
 * after their read. The correcting readers let the plain or the word read fill the field first and
 * then adjust it in the model, so later readers and the next write see the corrected value.
 */
#include "config/store/StructogramSettings.h"

#include "config/store/SettingsCatalogue.h"
#include "config/store/Settings.h"

namespace {
// A loop text without its placeholders falls back to the language's text.
void readFor(TSettingsModel &m, const TSettingDescriptor &d) {
  // ReadWord may itself put in the language's text, so the test for "[" has to follow it.
  SettingRow::ReadWord(m, d);
  if (!m.for_.contains(QLatin1Char('[')))
    m.for_ = m.LNGFor;
}

// A stored 2 reads as a console program.
void readGeneratePascal(TSettingsModel &m, const TSettingDescriptor &d) {
  ReadSetting(m, d);
  if (m.GeneratePascalAsProgram == 2)
    m.GeneratePascalAsProgram = 1;
}
void readDatatype(TSettingsModel &m, const TSettingDescriptor &d) {
  ReadSetting(m, d);
  m.StructoDatatype = PascalDatatype(m.StructoDatatype);
}
} // namespace

QString PascalDatatype(const QString &stored) {
  // Trimming serves the comparison only: " INT " gives "integer", but an unmatched text goes back
  // exactly as stored, spaces included.
  const QString t = stored.trimmed();
  if (t.compare(QLatin1String("int"), Qt::CaseInsensitive) == 0)
    return QStringLiteral("integer");
  if (t.compare(QLatin1String("float"), Qt::CaseInsensitive) == 0)
    return QStringLiteral("real");
  return stored;
}

QList<TSettingDescriptor> StructogramSettingRows() {
  using F = TSettingsFields;
  using T = TConfigTexts;
  using namespace SettingRow;
  // K alone does not mark a row as written, hence W | K. The two shadow rows carry only W, so a
  // changed language file does not hold back their write.
  constexpr unsigned W = sfWritten, K = sfKeepLanguage;
  const auto SW = TSectionKind::StructogramWords;
  const TStoredStructogramSettings d;
  return {
      Word(SW, "Algorithm", &F::Algorithm, &T::LNGAlgorithm, W | K),
      Word(SW, "Input", &F::Input, &T::LNGInput, W | K),
      Word(SW, "Output", &F::Output, &T::LNGOutput, W | K),
      Word(SW, "While", &F::While, &T::LNGWhile, W | K),
      Word(SW, "Repeat", &F::Repeat, &T::LNGRepeat, W | K),
      Special(Word(SW, "For", &F::for_, &T::LNGFor, W | K), readFor),
      Word(SW, "Yes", &F::Yes, &T::LNGYes, W | K),
      Word(SW, "No", &F::No, &T::LNGNo, W | K),
      Word(SW, "Other", &F::Other, &T::LNGOther, W | K),
      Special(
          I("Structogram", "GeneratePascalAsProgram", &F::GeneratePascalAsProgram, d.GeneratePascalAsProgram, W | K),
          readGeneratePascal),
      Special(S("Structogram", "Datatype", &F::StructoDatatype, TStoredStructogramSettings::DefaultDatatype, W | K),
              readDatatype),
      B("Structogram", "SwitchWithCaseLine", &F::SwitchWithCaseLine, d.SwitchWithCaseLine, W | K),
      I("Structogram", "CaseCount", &F::CaseCount, d.CaseCount, W | K),
      I("Structogram", "ShadowWidth", &F::StructogramShadowWidth, d.StructogramShadowWidth, W),
      I("Structogram", "ShadowIntensity", &F::StructogramShadowIntensity, d.StructogramShadowIntensity, W),
  };
}

QString StructogramWord(QString TStoredStructogramSettings::*word) {
  // An empty field, as before the first read, is answered from the word's catalogue row and is not
  // filled by this call.
  const QString &stored = StoredStructogramSettings().*word;
  return stored.isEmpty() ? BuiltInWord(word) : stored;
}
