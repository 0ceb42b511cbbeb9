/*
 * Builds the Code section's catalogue row, taking its default from a default-constructed
 * TCodeSettings.
 */
#include "config/store/CodeSettings.h"

#include "config/store/SettingsCatalogue.h"

QList<TSettingDescriptor> CodeSettingRows() {
  using F = TSettingsFields;
  const TCodeSettings d;
  return {
      SettingRow::B("Code", "TooltipWithKey", &F::TooltipWithKey, d.TooltipWithKey, sfWritten),
  };
}
