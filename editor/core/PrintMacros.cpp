/*
 * Prepares header and footer texts for printing. Split cuts a text into its three parts, and
 * Expand puts in the file and path at once but turns the date, time and page macros into "$...$"
 * marks. FillEngineMacros later replaces those marks with the values of one page, so an expanded
 * text can serve for every page.
 */
#include "editor/core/PrintMacros.h"

#include "platform/DateTime.h"

#include <QFileInfo>

namespace PrintMacros {

// "##- %PAGE% -" gives an empty left and centre and "- %PAGE% -" on the right. Only the first two
// "#" separate; a later one stays in the right part.
THeaderFooterParts Split(const QString &text) {
  THeaderFooterParts parts;
  const int first = text.indexOf(u'#');
  if (first < 0) {
    parts.Left = text;
    return parts;
  }
  parts.Left = text.left(first);
  const int second = text.indexOf(u'#', first + 1);
  if (second < 0) {
    parts.Center = text.mid(first + 1);
    return parts;
  }
  parts.Center = text.mid(first + 1, second - first - 1);
  parts.Right = text.mid(second + 1);
  return parts;
}

namespace {

// The first occurrence of the macro or, when the language's name is not there, of the name the
// stored defaults use. Compared without case in place: an upper-cased copy can be longer ("ß"
// becomes "SS") and would shift every later position.
void ReplaceFirst(QString &text, const QString &macro, const QString &defaultName, const QString &by) {
  qsizetype pos = -1, size = 0;
  // Whichever of the two names stands earlier in the text wins, and only that one is replaced. An
  // empty name must be skipped, since it would match at position 0 and the value would be inserted
  // there.
  for (const QString &name : {macro, defaultName}) {
    if (name.isEmpty())
      continue;
    const qsizetype at = text.indexOf(name, 0, Qt::CaseInsensitive);
    if (at >= 0 && (pos < 0 || at < pos)) {
      pos = at;
      size = name.size();
    }
  }
  if (pos >= 0)
    text.replace(pos, size, by);
}

} // namespace

const TMacroNames &DefaultNames() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid.
  static const TMacroNames names{QStringLiteral("%FILE%"), QStringLiteral("%PATH%"),      QStringLiteral("%DATE%"),
                                 QStringLiteral("%TIME%"), QStringLiteral("%PAGECOUNT%"), QStringLiteral("%PAGE%")};
  return names;
}

QString Expand(const QString &text, const TMacroNames &names, const QString &pathname) {
  const TMacroNames &d = DefaultNames();
  QString s = text;
  // fileName() takes the part after the last slash from the string; the file need not exist.
  ReplaceFirst(s, names.File, d.File, QFileInfo(pathname).fileName());
  ReplaceFirst(s, names.Path, d.Path, pathname);
  ReplaceFirst(s, names.Date, d.Date, QStringLiteral("$DATE$"));
  ReplaceFirst(s, names.Time, d.Time, QStringLiteral("$TIME$"));
  ReplaceFirst(s, names.PageCount, d.PageCount, QStringLiteral("$PAGECOUNT$"));
  ReplaceFirst(s, names.PageNum, d.PageNum, QStringLiteral("$PAGENUM$"));
  return s;
}

QString FillEngineMacros(const QString &text, const QDate &date, const QTime &time, int pageCount, int pageNum) {
  QString s = text;
  // Unlike Expand, these calls replace every occurrence and compare case, which fits the marks
  // exactly as Expand writes them.
  s.replace(QLatin1String("$DATE$"), DateToStr(date));
  s.replace(QLatin1String("$TIME$"), FormatDateTime(QStringLiteral("hh:nn:ss"), QDateTime(date, time)));
  s.replace(QLatin1String("$PAGECOUNT$"), QString::number(pageCount));
  s.replace(QLatin1String("$PAGENUM$"), QString::number(pageNum));
  return s;
}

} // namespace PrintMacros
