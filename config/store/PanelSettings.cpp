/*
 * Supplies the catalogue rows for the sizes of the two docked panels, taking each default from a
 * freshly constructed TPanelSettings.
 */
#include "config/store/PanelSettings.h"

#include "config/store/SettingsCatalogue.h"

QList<TSettingDescriptor> PanelSettingRows() {
  using F = TSettingsFields;
  using SettingRow::I;
  constexpr unsigned W = sfWritten;
  const TPanelSettings d;
  return {
      I("Panel", "RightDockPanelWidth", &F::RightDockPanelWidth, d.RightDockPanelWidth, W),
      I("Panel", "BottomDockPanelHeight", &F::BottomDockPanelHeight, d.BottomDockPanelHeight, W),
  };
}
