#include "zip/ZipTexts.h"

#include "platform/MessageTexts.h"

#include <cstring>

namespace ZipTexts {

QString Text(const char *key, const QStringList &arguments) { return MessageTexts::Format(key, arguments); }

QString InflateReason(const char *zlibMessage) {
  if (!zlibMessage)
    return Text("LNGZipInflateFailed");
  static const struct {
    const char *zlib, *key;
  } reasons[] = {
      {"invalid block type", "LNGZipInflateBlockType"},
      {"invalid stored block lengths", "LNGZipInflateStoredLengths"},
      {"too many length or distance symbols", "LNGZipInflateTooManySymbols"},
      {"invalid code lengths set", "LNGZipInflateCodeLengths"},
      {"invalid bit length repeat", "LNGZipInflateBitLengthRepeat"},
      {"invalid code -- missing end-of-block", "LNGZipInflateNoEndOfBlock"},
      {"invalid literal/lengths set", "LNGZipInflateLiteralLengths"},
      {"invalid distances set", "LNGZipInflateDistances"},
      {"invalid literal/length code", "LNGZipInflateLiteralCode"},
      {"invalid distance code", "LNGZipInflateDistanceCode"},
      {"invalid distance too far back", "LNGZipInflateTooFarBack"},
  };
  for (const auto &r : reasons)
    if (std::strcmp(zlibMessage, r.zlib) == 0)
      return Text(r.key);
  return QString::fromLatin1(zlibMessage);
}

} // namespace ZipTexts
