#pragma once
// The Pascal parser's messages, kept in the table of the lower floors' messages
// (platform/MessageTexts.h): German built in, replaced by the language file's [Common] keys of
// the same names. Each "%s" takes the next argument.
#include <QString>
#include <QStringList>

class StringList;

namespace ParserTexts {

// The message of the key ("LNGBadAttribute"...) with its arguments filled in.
QString Text(const char *key, const QStringList &arguments = {});
// The texts of a language ([Common]); keys it lacks go back to German. The other messages of the
// table take theirs too.
void SetFrom(const StringList &common);

} // namespace ParserTexts
