#pragma once
// The archive component's messages, kept in the table of the lower floors' messages
// (platform/MessageTexts.h): German built in, replaced by the language file's [Common] keys of the
// same names. Each "%s" takes the next argument.
#include "zip/core/ZipInflate.h"
#include "zip/core/ZipNames.h"
#include <QString>
#include <QStringList>
#include <string>

namespace ZipTexts {

// The message of the key ("LNGZipCrcError"...) with its arguments filled in.
QString Text(const char *key, const QStringList &arguments = {});
// Why an entry could not be read, in the language in use (method: the entry's compression
// method); for damaged deflate data zlib's reason by its own key, any other as zlib words it.
QString Reason(ZipCore::Fault fault, const std::string &zlibReason, quint16 method);
// Why a name may not be extracted below a folder.
QString Reason(ZipCore::Refusal refusal);

} // namespace ZipTexts
