#pragma once
// What a window keeps of its own state between runs (a dialog's last choices, a panel shown or
// hidden, a list of favourites), per user, under the window's section of the settings store of
// the installed settings. Settings held in memory have no store: every read gives its default
// and a write keeps nothing.
#include <QString>

class StringList;

namespace WindowState {

QString ReadString(const QString &section, const QString &key, const QString &def);
void WriteString(const QString &section, const QString &key, const QString &value);
int ReadInteger(const QString &section, const QString &key, int def);
void WriteInteger(const QString &section, const QString &key, int value);
bool ReadBool(const QString &section, const QString &key, bool def);
void WriteBool(const QString &section, const QString &key, bool value);
// A list, items joined as the store joins string lists; an absent key leaves values as it is.
void ReadStrings(const QString &section, const QString &key, StringList &values);
void SaveStrings(const QString &section, const QString &key, const StringList &values);

} // namespace WindowState
