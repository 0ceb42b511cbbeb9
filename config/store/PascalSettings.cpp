/*
 * Supplies the catalogue rows of the locks, each flagged both sfMachine and sfWritten. Two bind
 * directly to settings fields, and LockedPaths goes through functions of its own.
 */
#include "config/store/PascalSettings.h"

#include "config/store/SettingsCatalogue.h"

namespace {
// LockedPaths belongs to the model, not to TPascalSettings, so its row carries no field pointer
// and the default false is given here.
void readLockedPaths(TSettingsModel &m, const TSettingDescriptor &d) {
  m.LockedPaths = m.ReadBoolM(QString::fromLatin1(d.Section), QString::fromLatin1(d.Key), false);
}
void writeLockedPaths(TSettingsModel &m, const TSettingDescriptor &d) {
  m.WriteBoolM(QString::fromLatin1(d.Section), QString::fromLatin1(d.Key), m.LockedPaths);
}
} // namespace

QList<TSettingDescriptor> PascalSettingRows() {
  using F = TSettingsFields;
  using namespace SettingRow;
  constexpr unsigned MW = sfMachine | sfWritten;
  const TPascalSettings d;
  return {
      B("Pascal", "BlockedInternet", &F::BlockedInternet, d.BlockedInternet, MW),
      Special(B("Pascal", "LockedPaths", nullptr, false, MW), readLockedPaths, writeLockedPaths),
      B("Pascal", "LockedStructogram", &F::LockedStructogram, d.LockedStructogram, MW),
  };
}
