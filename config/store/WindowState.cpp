/*
 * Passes a window's reads and writes on to the per-user calls of the installed settings' store.
 * Each function fetches the store anew and tests it for null first, so nothing is kept here
 * between calls and no order of calls is needed.
 */
#include "config/store/WindowState.h"

#include "config/store/Settings.h"
#include "config/store/TSettingsStore.h"

namespace WindowState {

namespace {
TSettingsStore *Store() { return ProgramSettings().Store(); }
} // namespace

QString ReadString(const QString &section, const QString &key, const QString &def) {
  const TSettingsStore *s = Store();
  return s ? s->ReadStringU(section, key, def) : def;
}

// In INI mode an entry in the machine INI wins at the next read, so the value written here may not
// be the one read back.
void WriteString(const QString &section, const QString &key, const QString &value) {
  if (TSettingsStore *s = Store())
    s->WriteStringU(section, key, value);
}

int ReadInteger(const QString &section, const QString &key, int def) {
  const TSettingsStore *s = Store();
  return s ? s->ReadIntegerU(section, key, def) : def;
}

void WriteInteger(const QString &section, const QString &key, int value) {
  if (TSettingsStore *s = Store())
    s->WriteIntegerU(section, key, value);
}

bool ReadBool(const QString &section, const QString &key, bool def) {
  const TSettingsStore *s = Store();
  return s ? s->ReadBoolU(section, key, def) : def;
}

void WriteBool(const QString &section, const QString &key, bool value) {
  if (TSettingsStore *s = Store())
    s->WriteBoolU(section, key, value);
}

// Without a store, values keeps what the caller put in it, so any defaults belong there before the
// call.
void ReadStrings(const QString &section, const QString &key, StringList &values) {
  if (const TSettingsStore *s = Store())
    s->ReadStrings(section, key, values);
}

void SaveStrings(const QString &section, const QString &key, const StringList &values) {
  if (TSettingsStore *s = Store())
    s->SaveStrings(section, key, values);
}

} // namespace WindowState
