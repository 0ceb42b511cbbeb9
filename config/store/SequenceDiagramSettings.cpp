/*
 * Builds the rows of the sequence diagrams' words, filling colour and switches, and looks up
 * single words for the diagrams. The rows carry a section kind instead of a section name, so the
 * model supplies the name at each read or write.
 */
#include "config/store/SequenceDiagramSettings.h"

#include "config/store/SettingsCatalogue.h"
#include "config/store/Settings.h"

QList<TSettingDescriptor> SequenceDiagramSettingRows() {
  using F = TSettingsFields;
  using T = TConfigTexts;
  using SettingRow::InLanguageSection;
  using SettingRow::Word;
  constexpr unsigned W = sfWritten;
  // The words the dialog showed belong to the language it was opened in.
  constexpr unsigned K = sfWritten | sfKeepLanguage;
  const auto SQ = TSectionKind::SequenceWords;
  const TSequenceDiagramSettings d;
  return {
      Word(SQ, "Object", &F::SDObject, &T::LNGSDObject, K),
      Word(SQ, "New", &F::SDNew, &T::LNGSDNew, K),
      Word(SQ, "Close", &F::SDClose, &T::LNGSDClose, K),
      InLanguageSection(SQ, "Fillingcolor", &F::SDFillingcolor, d.SDFillingcolor, W),
      InLanguageSection(SQ, "NoFilling", &F::SDNoFilling, d.SDNoFilling, W),
      InLanguageSection(SQ, "ShowMainCall", &F::SDShowMainCall, d.SDShowMainCall, W),
      InLanguageSection(SQ, "ShowParameter", &F::SDShowParameter, d.SDShowParameter, W),
      InLanguageSection(SQ, "ShowReturn", &F::SDShowReturn, d.SDShowReturn, W),
  };
}

QString SequenceDiagramWord(QString TSequenceDiagramSettings::*word) {
  // The member pointer picks the field in the settings installed at this moment, so newly
  // installed settings count from the next call.
  const QString &stored = SequenceDiagramSettings().*word;
  return stored.isEmpty() ? BuiltInWord(word) : stored;
}
