#pragma once
// Settings held in memory with their defaults, for tests and for a run without a configuration.
#include "config/store/Settings.h"
#include "config/store/TSettingsFields.h"

class TMemorySettings : public ISettings {
public:
  TSettingsFields Values;
  TSettingsFields &Fields() override { return Values; }
};

// Installs in-memory settings for its lifetime and returns to the previous ones afterwards.
class TScopedMemorySettings : public TMemorySettings {
public:
  TScopedMemorySettings() : previous_(InstalledProgramSettings()) { SetProgramSettings(this); }
  ~TScopedMemorySettings() override { SetProgramSettings(previous_); }
  TScopedMemorySettings(const TScopedMemorySettings &) = delete;
  TScopedMemorySettings &operator=(const TScopedMemorySettings &) = delete;

private:
  ISettings *previous_;
};
