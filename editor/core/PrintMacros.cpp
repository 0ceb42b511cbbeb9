#include "editor/core/PrintMacros.h"

#include "platform/DateTime.h"

#include <QFileInfo>

namespace PrintMacros {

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

void ReplaceFirst(QString &text, const QString &macro, const QString &by) {
  if (macro.isEmpty())
    return;
  const int pos = text.toUpper().indexOf(macro.toUpper());
  if (pos >= 0)
    text.replace(pos, macro.size(), by);
}

} // namespace

QString Expand(const QString &text, const TMacroNames &names, const QString &pathname) {
  QString s = text;
  ReplaceFirst(s, names.File, QFileInfo(pathname).fileName());
  ReplaceFirst(s, names.Path, pathname);
  ReplaceFirst(s, names.Date, QStringLiteral("$DATE$"));
  ReplaceFirst(s, names.Time, QStringLiteral("$TIME$"));
  ReplaceFirst(s, names.PageCount, QStringLiteral("$PAGECOUNT$"));
  ReplaceFirst(s, names.PageNum, QStringLiteral("$PAGENUM$"));
  return s;
}

QString FillEngineMacros(const QString &text, const QDate &date, const QTime &time, int pageCount,
                         int pageNum) {
  QString s = text;
  s.replace(QLatin1String("$DATE$"), DateToStr(date));
  s.replace(QLatin1String("$TIME$"), FormatDateTime(QStringLiteral("hh:nn:ss"), QDateTime(date, time)));
  s.replace(QLatin1String("$PAGECOUNT$"), QString::number(pageCount));
  s.replace(QLatin1String("$PAGENUM$"), QString::number(pageNum));
  return s;
}

} // namespace PrintMacros
