/*
 * Builds the rows of section "Program", where several settings have no field behind them. Such a
 * row carries a null field, for which the plain typed read and write do nothing, so its own
 * functions pass the value to a model method, to a window hook or to a field they compute
 * themselves. SourceFolder works apart from the rows and decides at each call.
 */
#include "config/store/ProgramSectionSettings.h"

#include "config/store/SettingsCatalogue.h"
#include "util/Paths.h"

QString TProgramSectionSettings::SourceFolder() const {
  return Sourcepath.isEmpty() ? GetDocumentsFolder() : Sourcepath;
}

namespace {
void readSourcepath(TSettingsModel &m, const TSettingDescriptor &d) {
  // EditorFolder has to end in "/" here: "C:/Edit/" gives "C:/Edit/Pascal/".
  const QString def = m.PortableApplication ? m.EditorFolder + QStringLiteral("Pascal/") : GetDocumentsFolder();
  // A default goes through the same two steps as a stored text: PortApp first, then ExpandUserName
  // on its result.
  m.Sourcepath =
      ExpandUserName(m.PortApp(m.ReadStringU(QString::fromLatin1(d.Section), QString::fromLatin1(d.Key), def)));
}

void readToolbar(TSettingsModel &m, const TSettingDescriptor &d) {
  const bool visible = m.ReadBoolU(QString::fromLatin1(d.Section), QString::fromLatin1(d.Key), true);
  if (m.Hooks.SetToolbarVisible)
    m.Hooks.SetToolbarVisible(visible);
}

void readFileFilterIndex(TSettingsModel &m, const TSettingDescriptor &d) {
  const int index = m.ReadIntegerU(QString::fromLatin1(d.Section), QString::fromLatin1(d.Key), 0);
  if (m.Hooks.SetOpenDialogFilterIndex)
    m.Hooks.SetOpenDialogFilterIndex(index);
}

void readTempDir(TSettingsModel &m, const TSettingDescriptor &) { m.ReadTempDir(); }
void writeTempDir(TSettingsModel &m, const TSettingDescriptor &d) {
  // The text with its placeholder is stored, not the absolute TempDir, so that "%USERNAME%"
  // survives the write.
  m.WriteStringU(QString::fromLatin1(d.Section), QString::fromLatin1(d.Key), m.UnPortApp(m.TempDirWithUsername));
}

// The update dialog owns the schedule; the key is rewritten so that it exists.
void writeOwnValue(TSettingsModel &m, const TSettingDescriptor &d) {
  const QString s = QString::fromLatin1(d.Section), k = QString::fromLatin1(d.Key);
  // A number already stored is written back unchanged; a missing key gets the row's default, 0.
  m.WriteIntegerU(s, k, m.ReadIntegerU(s, k, d.DefInt));
}
} // namespace

QList<TSettingDescriptor> ProgramSectionSettingRows() {
  using F = TSettingsFields;
  using namespace SettingRow;
  constexpr unsigned W = sfWritten, SW = sfWorkspace;
  const TProgramSectionSettings d;
  return {
      Special(S("Program", "Sourcepath", nullptr, "", SW), readSourcepath),
      Special(B("Program", "Toolbar", nullptr, true, SW), readToolbar),
      Special(I("Program", "FileFilter", nullptr, 0, SW), readFileFilterIndex),
      B("Program", "WindowStateMaximized", &F::WindowStateMaximized, d.WindowStateMaximized, SW),
      Special(S("Program", "TempDir", nullptr, "", W), readTempDir, writeTempDir),
      Special(I("Program", "Update", nullptr, 0, W), ReadNothing, writeOwnValue),
  };
}
