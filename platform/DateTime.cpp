/*
 * Converts between QDateTime and day counts held in a double, and writes dates and times from
 * format letters. Formats that come from the locale are first translated from Qt's letters, then
 * read by one formatter, which calls itself for letters that stand for a whole date or time
 * format. The short date format can be overridden for the whole process; the other formats are
 * asked from the default locale at each use.
 */
#include "platform/DateTime.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace {

constexpr qint64 kJulianDayZero = 2415019; // 1899-12-30
constexpr qint64 kMsPerDay = 86400000;

// A reference to the one shared string, built at first use, through which the setter writes and
// ShortDateFormat reads. Empty means no override.
QString &shortDateOverride() {
  static QString format;
  return format;
}

// A date or time format of Qt's letters in the class library's letters: months stay "m", minutes
// become "n", the 24-hour "H" becomes "h", "AP" becomes "ampm", the time zone is dropped.
QString fromQtFormat(const QString &qt) {
  QString r;
  const int n = qt.size();
  // The loop has no step of its own: a literal sets i past its closing quote, and a run of equal
  // letters advances it by count.
  for (int i = 0; i < n;) {
    const QChar c = qt.at(i);
    if (c == QLatin1Char('\'')) {
      // 'text' is a literal, '' a single quote.
      int j = i + 1;
      QString lit;
      while (j < n) {
        if (qt.at(j) == QLatin1Char('\'')) {
          if (j + 1 < n && qt.at(j + 1) == QLatin1Char('\'')) {
            lit += QLatin1Char('\'');
            j += 2;
            continue;
          }
          break;
        }
        lit += qt.at(j++);
      }
      // Two quotes outside a literal mean one quote character. The first opens, the second closes
      // at once, and j == i + 1 shows that nothing was in between.
      if (lit.isEmpty() && j == i + 1)
        lit = QStringLiteral("'");
      // Double quotes make the formatter copy the text as it stands: d 'de' MMMM becomes d "de"
      // mmmm, where a bare "de" would be read as a day and an unknown letter.
      r += QLatin1Char('"') + lit + QLatin1Char('"');
      i = j + 1;
      continue;
    }
    int count = 1;
    while (i + count < n && qt.at(i + count) == c)
      ++count;
    switch (c.unicode()) {
    case 'd':
      r += QString(count, QLatin1Char('d'));
      break;
    case 'M':
      r += QString(count, QLatin1Char('m'));
      break;
    case 'y':
      r += count <= 2 ? QStringLiteral("yy") : QStringLiteral("yyyy");
      break;
    case 'h':
    case 'H':
      // Both hour letters end up the same; whether the clock runs to 12 or 24 is decided later by
      // the presence of an am/pm marker in the translated format.
      r += QString(qMin(count, 2), QLatin1Char('h'));
      break;
    case 'm':
      r += QString(qMin(count, 2), QLatin1Char('n'));
      break;
    case 's':
      r += QString(qMin(count, 2), QLatin1Char('s'));
      break;
    case 'z':
      r += QStringLiteral("zzz");
      break;
    case 'A':
    case 'a':
      if (i + 1 < n && (qt.at(i + 1) == QLatin1Char('P') || qt.at(i + 1) == QLatin1Char('p'))) {
        r += QStringLiteral("ampm");
        count = 2;
      } else {
        r += QString(count, c);
      }
      break;
    case 't': // the time zone has no letter of its own
      // The spaces before the zone go with it: "HH:mm:ss t" becomes "hh:nn:ss".
      while (!r.isEmpty() && r.endsWith(QLatin1Char(' ')))
        r.chop(1);
      break;
    default:
      r += QString(count, c);
      break;
    }
    i += count;
  }
  return r.trimmed();
}

QString longDateFormat() { return fromQtFormat(QLocale().dateFormat(QLocale::LongFormat)); }
QString shortTimeFormat() { return fromQtFormat(QLocale().timeFormat(QLocale::ShortFormat)); }
QString longTimeFormat() { return fromQtFormat(QLocale().timeFormat(QLocale::LongFormat)); }

QString pad(int v, int width) { return QStringLiteral("%1").arg(v, width, 10, QLatin1Char('0')); }

// Near the end of s the slice is shorter than the word and simply compares unequal, so callers
// need no length check.
bool startsWithCI(const QString &s, int pos, const char *word) {
  return s.mid(pos, int(qstrlen(word))).compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

// Appends to out. depth limits the expansion of ddddd, dddddd, t and c: these expand at depth 0
// and 1 and write nothing at 2, so a short date format that itself contains "ddddd" cannot recurse
// without end.
void format(const QString &fmt, const QDateTime &dt, QString &out, int depth) {
  const QDate date = dt.date();
  const QTime time = dt.time();
  const QLocale loc;
  // The marker normally follows the hour, so the whole format is searched before anything is
  // written. In "h:nn a/p", 13:05 gives "1:05 p".
  bool twelveHour = false;
  for (int i = 0; i < fmt.size(); ++i)
    if (startsWithCI(fmt, i, "am/pm") || startsWithCI(fmt, i, "a/p") || startsWithCI(fmt, i, "ampm"))
      twelveHour = true;

  // Only letters change this, so separators and quoted text between hour and minute do not matter:
  // in "hh:mm" the "mm" is minutes. Once taken as minutes it is stored as N, and a later "mm" is
  // the month again.
  QChar lastToken;
  const int n = fmt.size();
  int i = 0;
  while (i < n) {
    const QChar c = fmt.at(i);
    if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
      // A quote without a partner takes the rest of the format as literal text.
      const int end = fmt.indexOf(c, i + 1);
      out += fmt.mid(i + 1, (end < 0 ? n : end) - i - 1);
      i = end < 0 ? n : end + 1;
      continue;
    }
    QChar token = c.toUpper();
    if (!(token >= QLatin1Char('A') && token <= QLatin1Char('Z'))) {
      out += c;
      ++i;
      continue;
    }
    // "m" right after an hour means minutes.
    if (token == QLatin1Char('M') && lastToken == QLatin1Char('H'))
      token = QLatin1Char('N');
    lastToken = token;
    int count = 1;
    // Compares with c, not token, because an "m" read as minutes has already had its token changed
    // to N.
    while (i + count < n && fmt.at(i + count).toUpper() == c.toUpper())
      ++count;
    switch (token.unicode()) {
    case 'Y':
      out += count <= 2 ? pad(date.year() % 100, 2) : pad(date.year(), 4);
      break;
    case 'M':
      if (count == 1)
        out += QString::number(date.month());
      else if (count == 2)
        out += pad(date.month(), 2);
      else if (count == 3)
        out += loc.monthName(date.month(), QLocale::ShortFormat);
      else
        out += loc.monthName(date.month(), QLocale::LongFormat);
      break;
    case 'D':
      if (count == 1)
        out += QString::number(date.day());
      else if (count == 2)
        out += pad(date.day(), 2);
      else if (count == 3)
        out += loc.dayName(date.dayOfWeek(), QLocale::ShortFormat);
      else if (count == 4)
        out += loc.dayName(date.dayOfWeek(), QLocale::LongFormat);
      else if (depth < 2)
        format(count == 5 ? ShortDateFormat() : longDateFormat(), dt, out, depth + 1);
      break;
    case 'H': {
      int h = time.hour();
      // Hour 0 is written as 12 and 13 as 1; the 12-hour clock has no zero.
      if (twelveHour) {
        h %= 12;
        if (h == 0)
          h = 12;
      }
      out += count == 1 ? QString::number(h) : pad(h, 2);
      break;
    }
    case 'N':
      out += count == 1 ? QString::number(time.minute()) : pad(time.minute(), 2);
      break;
    case 'S':
      out += count == 1 ? QString::number(time.second()) : pad(time.second(), 2);
      break;
    case 'Z':
      out += count == 1 ? QString::number(time.msec()) : pad(time.msec(), 3);
      break;
    case 'T':
      if (depth < 2)
        format(count == 1 ? shortTimeFormat() : longTimeFormat(), dt, out, depth + 1);
      break;
    case 'C':
      if (depth < 2) {
        format(ShortDateFormat(), dt, out, depth + 1);
        // At exactly midnight the date stands alone, without a time.
        if (time != QTime(0, 0)) {
          out += QLatin1Char(' ');
          format(longTimeFormat(), dt, out, depth + 1);
        }
      }
      // Takes one letter at a time, so "cc" writes the date and time twice.
      count = 1;
      break;
    case 'A': {
      const bool pm = time.hour() >= 12;
      if (startsWithCI(fmt, i, "am/pm")) {
        // The marker is copied from the format, which keeps its case: "AM/PM" writes "PM" from
        // offset 3, "am/pm" writes "pm". Only "ampm" asks the locale for its words.
        const QString word = fmt.mid(pm ? i + 3 : i, 2);
        out += word;
        count = 5;
      } else if (startsWithCI(fmt, i, "a/p")) {
        out += fmt.at(pm ? i + 2 : i);
        count = 3;
      } else if (startsWithCI(fmt, i, "ampm")) {
        out += pm ? loc.pmText() : loc.amText();
        count = 4;
      } else {
        out += c;
        count = 1;
      }
      break;
    }
    default:
      out += fmt.mid(i, count);
      break;
    }
    i += count;
  }
}

} // namespace

int DayNumber(const QDate &date) { return int(date.toJulianDay() - kJulianDayZero); }

QDate DateFromDayNumber(int day) { return QDate::fromJulianDay(qint64(day) + kJulianDayZero); }

// Noon on 1899-12-31 is 1.5. For negative days the fraction is subtracted, so the whole part still
// names the day.
TDateTime ToTDateTime(const QDateTime &dt) {
  const int day = DayNumber(dt.date());
  const double frac = double(dt.time().msecsSinceStartOfDay()) / double(kMsPerDay);
  // Before day 0 the time still counts forward from midnight: -1.25 is 1899-12-29 06:00.
  return day >= 0 ? day + frac : day - frac;
}

namespace {

QDateTime fromTDateTime(TDateTime value, Qt::TimeSpec spec) {
  double whole = 0;
  // modf cuts toward zero and gives both parts the sign of value; fabs makes the fraction a time
  // counted from midnight. -1.25 splits into day -1 and 0.25, which is 06:00.
  const double frac = std::fabs(std::modf(value, &whole));
  qint64 day = qint64(whole);
  qint64 ms = std::llround(frac * double(kMsPerDay));
  // Rounding can reach a full day, which QTime cannot hold: 2.9999999999999 rounds to 86400000 ms
  // and becomes day 3 at 00:00.
  if (ms >= kMsPerDay) {
    ms -= kMsPerDay;
    day += value >= 0 ? 1 : -1;
  }
  return QDateTime(QDate::fromJulianDay(day + kJulianDayZero), QTime::fromMSecsSinceStartOfDay(int(ms)), spec);
}

} // namespace

QDateTime FromTDateTime(TDateTime value) { return fromTDateTime(value, Qt::LocalTime); }

TDateTime Now() { return ToTDateTime(QDateTime::currentDateTime()); }

QString ShortDateFormat() {
  const QString &set = shortDateOverride();
  return set.isEmpty() ? fromQtFormat(QLocale().dateFormat(QLocale::ShortFormat)) : set;
}

void SetShortDateFormat(const QString &format) { shortDateOverride() = format; }

// Formatting only looks at the fields: UTC keeps a local clock change from moving them.
QString DateToStr(const QDate &date) {
  return FormatDateTime(QStringLiteral("ddddd"), QDateTime(date, QTime(0, 0), Qt::UTC));
}

// Only the language is compared, not the territory: with an en_US default, an en_GB request gets
// the user's own format. The other path keeps Qt's letters throughout, as QLocale does the
// formatting.
QString DateToStr(const QDate &date, const QLocale &language) {
  if (language.language() == QLocale().language())
    return DateToStr(date);
  QString format = language.dateFormat(QLocale::ShortFormat);
  // The look-arounds accept only a run of one or two y, so "dd.MM.yy" becomes "dd.MM.yyyy" while
  // an existing "yyyy" stays; without them it would match twice and grow to eight.
  static const QRegularExpression shortYear(QStringLiteral("(?<!y)y{1,2}(?!y)"));
  format.replace(shortYear, QStringLiteral("yyyy"));
  return language.toString(date, format);
}

QString FormatDateTime(const QString &fmt, const QDateTime &dt) {
  QString out;
  format(fmt, dt, out, 0);
  return out;
}

QString FormatDateTime(const QString &fmt, TDateTime value) {
  return FormatDateTime(fmt, fromTDateTime(value, Qt::UTC));
}
