#pragma once
// The machine-wide locks, section "Pascal", each with its default; the catalogue rows stand
// beside the struct (PascalSettings.cpp) and take their defaults from it. The locked paths are
// the store's own (TSettingsStore::LockedPaths): they decide how paths are read.
#include <QList>

struct TSettingDescriptor;

struct TPascalSettings {
  bool BlockedInternet = false;
  bool LockedStructogram = false;
};

// The catalogue rows of the section, in the order of the read.
QList<TSettingDescriptor> PascalSettingRows();
