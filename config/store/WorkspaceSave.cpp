// The workspace save at exit: what the program keeps of the running session that is not a
// dialog setting.
#include "config/store/SettingsCatalogue.h"
#include "util/SilentLog.h"

#include <cstring>

namespace {

// Writes a row of the catalogue with its own typed write.
void writeRow(TSettingsModel &m, const char *section, const char *key) {
  for (const TSettingDescriptor &d : SettingsCatalogue())
    if (d.Section && std::strcmp(d.Section, section) == 0 && std::strcmp(d.Key, key) == 0) {
      WriteSetting(m, d);
      return;
    }
}

// A store error in one step is logged and the save goes on with the next.
template <class Step> void guarded(const char *place, Step step) {
  try {
    step();
  } catch (const std::exception &e) {
    LogExceptionSilent(e, QStringLiteral("TFKonfiguration.SaveWindow ") + QLatin1String(place));
  }
}

} // namespace

bool TSettingsModel::SaveWindow() {
  BeginUserBatch();
  struct Batch {
    TSettingsModel *m;
    ~Batch() { m->EndUserBatch(); }
  } batch{this};

  guarded("fonts", [this] {
    writeRow(*this, "Font", "Name");
    writeRow(*this, "UML", "Name");
    for (const char *key : {"ShowParameter", "Visibility", "SortOrder", "ShowIcons"})
      writeRow(*this, "UML", key);
    writeRow(*this, "Structogram", "Name");
    writeRow(*this, "SequenceDiagram", "Name");
  });

  // Building the records may save documents that still have a default name.
  const TWindowRecords records = Hooks.WindowRecords ? Hooks.WindowRecords() : TWindowRecords();
  if (records.Cancelled)
    return false;
  guarded("records", [&] {
    const QString window = QStringLiteral("Window");
    const auto text = [this](const TWindowRecord &r) { return r.StateAndTag + UnPortApp(r.Path); };
    WriteStringU(window, QStringLiteral("Current"), records.HasCurrent ? text(records.Current) : QString());
    for (int i = 0; i < records.Records.size(); ++i)
      WriteStringU(window, QStringLiteral("Win") + QString::number(i + 1), text(records.Records[i]));
    WriteIntegerU(window, QStringLiteral("Wins"), int(records.Records.size()));
  });

  const QString program = QStringLiteral("Program");
  guarded("Sourcepath", [&] { WriteStringU(program, QStringLiteral("Sourcepath"), UnPortApp(Sourcepath)); });
  if (Hooks.MainWindowPlace)
    guarded("place", [&] {
      const TMainWindowPlace place = Hooks.MainWindowPlace();
      WriteIntegerU(program, QStringLiteral("Left"), place.Left);
      WriteIntegerU(program, QStringLiteral("Top"), place.Top);
      WriteIntegerU(program, QStringLiteral("Width"), place.Width);
      WriteIntegerU(program, QStringLiteral("Height"), place.Height);
      WriteStringU(program, QStringLiteral("WindowState"), QString::number(place.WindowState));
      WriteIntegerU(program, QStringLiteral("FileFilter"), place.FileFilter);
      writeRow(*this, "Program", "WindowStateMaximized");
      if (place.HasToolbar)
        WriteBoolU(program, QStringLiteral("Toolbar"), place.ToolbarVisible);
    });
  else
    guarded("WindowStateMaximized", [this] { writeRow(*this, "Program", "WindowStateMaximized"); });
  return true;
}
