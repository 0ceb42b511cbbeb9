#include "zip/ZipTexts.h"

#include "platform/MessageTexts.h"

namespace ZipTexts {

QString Text(const char *key, const QStringList &arguments) { return MessageTexts::Format(key, arguments); }

} // namespace ZipTexts
