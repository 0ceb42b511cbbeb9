/*
 * Hands message lookups and language changes on to MessageTexts, keeping no texts of its own.
 */
#include "parsers/ParserTexts.h"

#include "platform/MessageTexts.h"

namespace ParserTexts {

QString Text(const char *key, const QStringList &arguments) { return MessageTexts::Format(key, arguments); }

void SetFrom(const StringList &common) { MessageTexts::SetFrom(common); }

} // namespace ParserTexts
