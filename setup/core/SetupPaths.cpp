/*
 * Works on the text of paths and arguments; only DefaultLanguageFileIn looks at the disk, to
 * choose between two Spanish files. The path helpers treat "/" and "\" alike and add "/" where a
 * separator is missing. Splitting rests on LastDelimiter, whose -1 for no separator makes the
 * folder part empty and the name the whole text.
 */
#include "setup/core/SetupPaths.h"

#include <QFileInfo>

#include <algorithm>

namespace vsetup {

QString QuoteIfSpaces(const QString &text) {
  if (!text.contains(QLatin1Char(' ')) || text.startsWith(QLatin1Char('"')))
    return text;
  return QLatin1Char('"') + text + QLatin1Char('"');
}

QString Unquote(const QString &text) {
  if (!text.startsWith(QLatin1Char('"')))
    return text;
  return text.mid(1, text.size() - 2);
}

QString UnquoteArgument(const QString &text) {
  // The size check leaves a lone quote as it is; without it that one character would count as both
  // the opening and the closing quote.
  if (text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"')))
    return text.mid(1, text.size() - 2);
  return text;
}

QString DecodeQuot(const QString &text) {
  return QString(text).replace(QStringLiteral("&quot;"), QStringLiteral("\""));
}

QString SafeVersionText(const QString &version) {
  if (version.size() > 32 || version.contains(QLatin1String("..")))
    return QString();
  // A slash of either kind fails this test, so "1.2/x" gives an empty text while "2.10-rc_1"
  // passes.
  for (const QChar c : version)
    if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('.') && c != QLatin1Char('-') &&
        c != QLatin1Char('_'))
      return QString();
  return version;
}

qsizetype LastDelimiter(const QString &path) {
  return std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
}

QString ExtractFilePath(const QString &path) { return path.left(LastDelimiter(path) + 1); }

QString ExtractFileName(const QString &path) { return path.mid(LastDelimiter(path) + 1); }

QString IncludeTrailingDelimiter(const QString &path) {
  if (path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\')))
    return path;
  return path + QLatin1Char('/');
}

QString WithoutTrailingDelimiter(const QString &path) {
  QString p = path;
  // Stops at one character so that the root "/" survives; "/opt//" becomes "/opt".
  while (p.size() > 1 && (p.endsWith(QLatin1Char('/')) || p.endsWith(QLatin1Char('\\'))))
    p.chop(1);
  return p;
}

QString DefaultLanguageFileIn(const QString &languagesFolder, const QString &language) {
  const QString folder = IncludeTrailingDelimiter(languagesFolder);
  // Two letters decide, so "pt_BR" and "PT" both lead to "pt-br.ini".
  const QString lang = language.left(2).toLower();
  if (lang == QLatin1String("de"))
    return folder;
  if (lang == QLatin1String("es")) {
    // The program's own Spanish file is named after the language in English.
    if (!QFileInfo::exists(folder + QStringLiteral("espanol.ini")) &&
        QFileInfo::exists(folder + QStringLiteral("spanish.ini")))
      return folder + QStringLiteral("spanish.ini");
    return folder + QStringLiteral("espanol.ini");
  }
  if (lang == QLatin1String("nl"))
    return folder + QStringLiteral("dutch.ini");
  if (lang == QLatin1String("pt"))
    return folder + QStringLiteral("pt-br.ini");
  return folder + QStringLiteral("english.ini");
}

} // namespace vsetup
