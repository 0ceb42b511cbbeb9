/*
 * Steps a date through the month-week calendar to find the next update check: NextCheck decodes
 * today, moves the parts to the next month, week or day, and encodes them again.
 */
#include "update/UpdateSchedule.h"

#include "platform/DateTime.h"

namespace UpdateSchedule {

static QDate FirstThursday(int year, int month) {
  const QDate first(year, month, 1);
  return first.addDays((4 - first.dayOfWeek() + 7) % 7);
}

MonthWeek Decode(const QDate &date) {
  // The week's Thursday decides month and year: Friday 2027-01-01 has Thursday 2026-12-31, 28 days
  // after that month's first one, so it is week 5, day 5 of December 2026.
  const QDate thursday = date.addDays(4 - date.dayOfWeek());
  MonthWeek mw;
  mw.year = thursday.year();
  mw.month = thursday.month();
  mw.week = int(FirstThursday(mw.year, mw.month).daysTo(thursday) / 7) + 1;
  mw.day = date.dayOfWeek();
  return mw;
}

QDate Encode(const MonthWeek &mw) {
  const QDate monday = FirstThursday(mw.year, mw.month).addDays(-3);
  return monday.addDays(qint64(mw.week - 1) * 7 + (mw.day - 1));
}

bool IsDue(int schedule, int nextUpdate, const QDate &today) {
  if (schedule <= Never || schedule > EveryStart)
    return false;
  if (schedule == EveryStart)
    return true;
  return DayNumber(today) >= nextUpdate;
}

QDate NextCheck(int schedule, const QDate &today) {
  MonthWeek mw = Decode(today);
  const auto monthly = [&mw] {
    if (++mw.month > 12) {
      mw.month = 1;
      ++mw.year;
    }
    mw.week = 1;
    mw.day = 1;
  };
  const auto weekly = [&mw, &monthly] {
    // In a month of four weeks, week 4 steps to a week 5, which Encode carries into the next
    // month's week 1.
    if (mw.week + 1 > 5) {
      monthly();
    } else {
      ++mw.week;
      mw.day = 1;
    }
  };
  switch (schedule) {
  case Monthly:
    monthly();
    break;
  case Weekly:
    weekly();
    break;
  case Daily:
    if (mw.day + 1 > 7)
      weekly();
    else
      ++mw.day;
    break;
  default:
    return today;
  }
  return Encode(mw);
}

} // namespace UpdateSchedule
