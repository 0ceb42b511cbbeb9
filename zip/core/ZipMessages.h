#pragma once
// The archive's messages in the built-in language, for the tools that read archives without the
// program's language files; the component takes the same keys from the language in use.
#include "zip/core/ZipInflate.h"
#include "zip/core/ZipNames.h"
#include <initializer_list>
#include <string>

namespace ZipCore {

struct Message {
  const char *Key;
  const char *German;
};
// Every key of the messages the reading of an archive gives.
const Message *Messages(int *count);

// The key's text, each "%s" taken by the next argument (an argument's own "%s" stays).
std::string Text(const char *key, std::initializer_list<std::string> arguments = {});
// The key of a fault's or a refusal's reason.
const char *KeyOf(Fault fault);
const char *KeyOf(Refusal refusal);
// The key of zlib's message for a damaged deflate stream, null for a message without one.
const char *InflateReasonKey(const char *zlibMessage);
// A fault's reason as the component words it (method: the entry's compression method): zlib's
// reason in its own words where it has no key.
std::string Reason(Fault fault, const std::string &zlibReason, uint16_t method);

} // namespace ZipCore
