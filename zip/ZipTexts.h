#pragma once
// The archive component's messages, kept in the table of the lower floors' messages
// (platform/MessageTexts.h): German built in, replaced by the language file's [Common] keys of the
// same names. Each "%s" takes the next argument.
#include <QString>
#include <QStringList>

namespace ZipTexts {

// The message of the key ("LNGZipCrcError"...) with its arguments filled in.
QString Text(const char *key, const QStringList &arguments = {});
// Why zlib stopped, in the language in use: its message for a damaged deflate stream by its own
// key, any other as zlib words it.
QString InflateReason(const char *zlibMessage);

} // namespace ZipTexts
