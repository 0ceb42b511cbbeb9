#pragma once
// Header and footer texts of printed source: up to three parts separated by "#" (left, centre,
// right) and the macros that stand for file, path, date, time, page count and page number.
#include <QDate>
#include <QString>
#include <QTime>

namespace PrintMacros {

struct THeaderFooterParts {
  QString Left, Center, Right;
};
// The text up to the first "#", up to the next "#", and the rest.
THeaderFooterParts Split(const QString &text);

// The macro texts as the configuration holds them ("%DATEI%", "%PFAD%" ...).
struct TMacroNames {
  QString File, Path, Date, Time, PageCount, PageNum;
};

// The macro names of the stored header and footer defaults ("#%PATH%#", "##- %PAGE% -"), which
// every interface language understands besides its own.
const TMacroNames &DefaultNames();

// Each macro's first occurrence replaced (the language's name or the default's): file and path
// by the parts of pathname, date, time, page count and page number by the print engine's
// "$DATE$", "$TIME$", "$PAGECOUNT$", "$PAGENUM$". Text and macros are compared without case, so
// a macro written in lower case in the settings still works.
QString Expand(const QString &text, const TMacroNames &names, const QString &pathname);

// The print engine's macros filled for one page.
QString FillEngineMacros(const QString &text, const QDate &date, const QTime &time, int pageCount, int pageNum);

} // namespace PrintMacros
