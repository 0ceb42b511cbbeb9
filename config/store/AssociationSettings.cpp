#include "config/store/AssociationSettings.h"

#include "config/store/SettingsCatalogue.h"

QList<TSettingDescriptor> AssociationSettingRows() {
  using F = TSettingsFields;
  return {
      // the struct's default is empty too
      SettingRow::S("Associations", "Additional", &F::AdditionalAssociations, "", sfWritten),
  };
}
