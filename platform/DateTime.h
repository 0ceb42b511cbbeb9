#pragma once
// The class library's TDateTime: days since 1899-12-30 with the time of day as the fraction;
// date and time formatting with its format letters; the user's short date format taken from the
// system locale and settable in tests.
#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>

using TDateTime = double;

int DayNumber(const QDate &date); // QDate::toJulianDay() - 2415019: 1899-12-30 is day 0
QDate DateFromDayNumber(int day);
TDateTime ToTDateTime(const QDateTime &dt);
QDateTime FromTDateTime(TDateTime value);
TDateTime Now();

// The short date format in the class library's letters ("dd.MM.yyyy" becomes "dd.mm.yyyy"), from
// the default locale (the system's unless a test sets another).
QString ShortDateFormat();
void SetShortDateFormat(const QString &format); // an empty format returns to the locale's
QString DateToStr(const QDate &date);
// The date as a language writes it: the user's short date format when the default locale
// speaks that language, else the language's own short format with a four-digit year.
QString DateToStr(const QDate &date, const QLocale &language);
// Format letters: d dd ddd dddd ddddd(short date) dddddd(long date) m mm mmm mmmm yy yyyy h hh n nn
// s ss z zzz t tt c am/pm a/p ampm, quoted literals "..." and '...', letters in either case.
// "m" right after "h"/"hh" is minutes. "/" and ":" stand for themselves (the short date format
// already carries the locale's separators).
QString FormatDateTime(const QString &format, const QDateTime &dt);
QString FormatDateTime(const QString &format, TDateTime value);
