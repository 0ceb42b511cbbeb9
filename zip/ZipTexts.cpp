/*
 * Turns the extraction core's fault and refusal codes into message keys, then looks the keys up in
 * the shared table through Text.
 */
#include "zip/ZipTexts.h"

#include "platform/MessageTexts.h"
#include "zip/core/ZipMessages.h"

namespace ZipTexts {

QString Text(const char *key, const QStringList &arguments) { return MessageTexts::Format(key, arguments); }

QString Reason(ZipCore::Fault fault, const std::string &zlibReason, quint16 method) {
  if (fault == ZipCore::Fault::UnknownMethod)
    return Text("LNGZipUnknownMethod", {QString::number(method)});
  if (fault != ZipCore::Fault::DataError)
    return Text(ZipCore::KeyOf(fault));
  // The reason fills the message's argument; a null key falls back to zlibReason read as Latin-1.
  const char *key = ZipCore::InflateReasonKey(zlibReason.c_str());
  return Text("LNGZipDataError",
              {key ? Text(key) : QString::fromLatin1(zlibReason.data(), qsizetype(zlibReason.size()))});
}

QString Reason(ZipCore::Refusal refusal) { return Text(ZipCore::KeyOf(refusal)); }

} // namespace ZipTexts
