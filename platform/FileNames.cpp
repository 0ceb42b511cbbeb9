/*
 * Splits byte names into those a QString can carry and those it cannot, using one strict UTF-8
 * scan. IsText and Shown both step through the bytes with sequenceAt, so they agree on what is
 * valid. TextArguments picks the list with the first and words the rejects with the second.
 */
#include "platform/FileNames.h"

#include "platform/MessageTexts.h"

#include <QDir>
#include <QFile>

namespace FileNames {
namespace {

bool continuation(uchar c) { return (c & 0xC0) == 0x80; }

// The length of the valid UTF-8 sequence at data[i], or 0: no overlong forms, no surrogates,
// nothing above U+10FFFF.
qsizetype sequenceAt(QByteArrayView s, qsizetype i) {
  const uchar c = uchar(s[i]);
  if (c < 0x80)
    return 1;
  const qsizetype rest = s.size() - i;
  // Two-byte leads start at C2, since C0 and C1 could only begin overlong forms.
  if (c >= 0xC2 && c <= 0xDF)
    return rest >= 2 && continuation(uchar(s[i + 1])) ? 2 : 0;
  if (c >= 0xE0 && c <= 0xEF) {
    if (rest < 3)
      return 0;
    const uchar d = uchar(s[i + 1]);
    // The second byte's range does the excluding: E0 80 80 (overlong) and ED A0 80 (the surrogate
    // U+D800) both give 0.
    const bool second = c == 0xE0 ? d >= 0xA0 && d <= 0xBF : c == 0xED ? d >= 0x80 && d <= 0x9F : continuation(d);
    return second && continuation(uchar(s[i + 2])) ? 3 : 0;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    if (rest < 4)
      return 0;
    const uchar d = uchar(s[i + 1]);
    const bool second = c == 0xF0 ? d >= 0x90 && d <= 0xBF : c == 0xF4 ? d >= 0x80 && d <= 0x8F : continuation(d);
    return second && continuation(uchar(s[i + 2])) && continuation(uchar(s[i + 3])) ? 4 : 0;
  }
  return 0;
}

} // namespace

bool IsText(QByteArrayView native) {
  for (qsizetype i = 0; i < native.size();) {
    const qsizetype n = sequenceAt(native, i);
    if (n == 0)
      return false;
    i += n;
  }
  return true;
}

QString Shown(QByteArrayView native) {
  QString out;
  out.reserve(native.size());
  qsizetype run = 0; // start of the valid bytes not yet decoded
  const auto flush = [&](qsizetype end) {
    if (end > run)
      out += QString::fromUtf8(native.sliced(run, end - run));
  };
  for (qsizetype i = 0; i < native.size();) {
    const qsizetype n = sequenceAt(native, i);
    if (n > 0) {
      i += n;
      continue;
    }
    // For the bytes 61 FF 62 this decodes "a", appends "\xFF" and restarts the run at 62. Only one
    // byte is skipped, so a valid sequence right after a bad byte is still decoded.
    flush(i);
    out += QStringLiteral("\\x") + QString::number(uchar(native[i]), 16).toUpper().rightJustified(2, u'0');
    run = ++i;
  }
  flush(native.size());
  return out;
}

// A null unnamed is allowed; arguments that are not UTF-8 are then dropped.
QStringList TextArguments(int argc, const char *const *argv, QStringList *unnamed) {
  QStringList texts;
  for (int i = 1; i < argc; ++i) {
    const QByteArrayView native(argv[i]);
    if (IsText(native)) {
      texts << QFile::decodeName(argv[i]);
    } else if (unnamed) {
      const QString shown = Shown(native);
      *unnamed << (shown.startsWith(u'/') ? shown : QDir::currentPath() + u'/' + shown);
    }
  }
  return texts;
}

QString Refusal(const QString &shown) { return MessageTexts::Format("LNGNameNotUTF8", {shown}); }

} // namespace FileNames
