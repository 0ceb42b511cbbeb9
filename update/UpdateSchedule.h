#pragma once
// When the automatic update check runs: the schedule of the update dialog and the month-week
// calendar it steps in (weeks run Monday to Sunday and belong to the month that holds their
// Thursday; weeks of a month count from 1).
#include <QDate>

namespace UpdateSchedule {

enum Schedule { Never = 0, Monthly = 1, Weekly = 2, Daily = 3, EveryStart = 4 };

struct MonthWeek {
  int year = 0, month = 0, week = 0, day = 0; // day: 1 Monday .. 7 Sunday
};
MonthWeek Decode(const QDate &date);
// A week the month does not have continues into the following month.
QDate Encode(const MonthWeek &mw);

// Whether the check at start runs today; nextUpdate is a day number (-1: never set).
bool IsDue(int schedule, int nextUpdate, const QDate &today);
// The date of the next check after today's.
QDate NextCheck(int schedule, const QDate &today);

} // namespace UpdateSchedule
