#pragma once
// The messages of the floors below the configuration (file access, downloads, the update's
// checks, the diagram files, the Pascal parser): German built in, replaced by the keys of the same names in the
// language file's [Common], which the configuration hands over whenever it reads the language.
// Every "%s" of a text takes the next argument, as in the language files.
#include <QString>
#include <QStringList>

class StringList;

namespace MessageTexts {

struct Entry {
  const char *Key;
  const char *German;
};
// Every key with its German text.
const Entry *Entries(int *count);

// The text of the key in the language in use; empty for an unknown key.
QString Text(const char *key);
// The text with its "%s" filled in order.
QString Format(const char *key, const QStringList &arguments);
// Each "%s" of the text replaced by the next argument; an argument's own "%s" stays as it is.
QString FillIn(QString text, const QStringList &arguments);
// The texts of a language (its [Common] lines); keys it lacks, or leaves empty, are German again.
void SetFrom(const StringList &common);

} // namespace MessageTexts
