/*
 * Supplies the catalogue row of the exceptions' log file, whose own read and write functions stand
 * in for a field pointer.
 */
#include "config/store/LogfileSettings.h"

#include "config/store/SettingsCatalogue.h"

namespace {
void readLogfile(TSettingsModel &m, const TSettingDescriptor &) { m.ReadLogfile(); }
// Stores the form with the user name, not the absolute path.
void writeLogfile(TSettingsModel &m, const TSettingDescriptor &d) {
  m.WriteStringFile(QString::fromLatin1(d.Section), QString::fromLatin1(d.Key), m.LogfileExceptionsWithUsername);
}
} // namespace

QList<TSettingDescriptor> LogfileSettingRows() {
  using namespace SettingRow;
  return {
      Special(P("Logfiles", "LogfileExceptions", nullptr, "", sfWritten), readLogfile, writeLogfile),
  };
}
