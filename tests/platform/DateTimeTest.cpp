/*
 * Checks the conversion between Qt dates and day numbers counted from 30 December 1899, with the
 * time as a fraction of a day, and then the formatting of such values. The default locale and the
 * short date format outlast a single test, so every test here uses a fixture that puts both back.
 * A short date format that has been set wins over the locale and also shapes the output of ddddd
 * and c.
 */
#include "platform/DateTime.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

// Restores the locale and the short date format a test changes.
class DateTimeTest : public ::testing::Test {
protected:
  QLocale saved;
  void TearDown() override {
    QLocale::setDefault(saved);
    // An empty format drops the override, so the locale decides again.
    SetShortDateFormat(QString());
  }
};

TEST_F(DateTimeTest, DayNumbers) {
  // For 1 March 1900: 1 January is 2, and 31 days of January plus 28 of February give 61, as 1900
  // is no leap year.
  const struct {
    int y, m, d, day;
  } cases[] = {{1899, 12, 30, 0},   {1899, 12, 31, 1},     {1900, 1, 1, 2},  {1899, 12, 29, -1},
               {2000, 1, 1, 36526}, {2020, 12, 20, 44185}, {1900, 3, 1, 61}, {1, 1, 1, -693593}};
  for (const auto &c : cases) {
    EXPECT_EQ(DayNumber(QDate(c.y, c.m, c.d)), c.day) << c.y << "-" << c.m << "-" << c.d;
    EXPECT_EQ(DateFromDayNumber(c.day), QDate(c.y, c.m, c.d));
  }
}

TEST_F(DateTimeTest, TimeIsTheFraction) {
  const QDateTime noon(QDate(2000, 1, 1), QTime(12, 0));
  EXPECT_DOUBLE_EQ(ToTDateTime(noon), 36526.5);
  EXPECT_EQ(FromTDateTime(36526.5), noon);
  // Before day 0 the fraction still counts from midnight forward.
  const QDateTime early(QDate(1899, 12, 29), QTime(6, 0));
  // The fraction is added to the size of the day number, so 6:00 on day -1 is -1.25 and not -0.75.
  EXPECT_DOUBLE_EQ(ToTDateTime(early), -1.25);
  EXPECT_EQ(FromTDateTime(-1.25), early);
  // Rounding to the millisecond may reach the next day.
  EXPECT_EQ(FromTDateTime(36526.9999999999), QDateTime(QDate(2000, 1, 2), QTime(0, 0)));
  const QDateTime ms(QDate(2021, 3, 4), QTime(5, 6, 7, 89));
  // A double holds this fraction only approximately, so the way back must round to the millisecond
  // to match.
  EXPECT_EQ(FromTDateTime(ToTDateTime(ms)), ms);
}

TEST_F(DateTimeTest, ShortDateFormatComesFromTheLocaleUnlessSet) {
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  // Qt writes the month as M where this format uses m, so the letters are changed before
  // comparing.
  EXPECT_EQ(ShortDateFormat(), QLocale().dateFormat(QLocale::ShortFormat).replace("M", "m"));
  EXPECT_EQ(DateToStr(QDate(2020, 12, 20)), QLocale().toString(QDate(2020, 12, 20), QLocale::ShortFormat));
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  EXPECT_EQ(ShortDateFormat(), "m/d/yy");
  EXPECT_EQ(DateToStr(QDate(2020, 2, 3)), "2/3/20");
  SetShortDateFormat("dd.mm.yyyy");
  EXPECT_EQ(DateToStr(QDate(2020, 12, 20)), "20.12.2020");
  SetShortDateFormat(QString());
  EXPECT_EQ(ShortDateFormat(), "m/d/yy");
}

TEST_F(DateTimeTest, FormatLetters) {
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  SetShortDateFormat("dd.mm.yyyy");
  const QDateTime morning(QDate(2020, 12, 6), QTime(9, 5, 3, 7));
  const QDateTime evening(QDate(2021, 1, 2), QTime(23, 45, 0));
  // With a marker such as am/pm the hour counts to twelve, so 23 becomes 11. The format c leaves
  // out the time at midnight.
  const struct {
    const char *format;
    QDateTime dt;
    const char *expected;
  } cases[] = {
      {"ddddd h:n:s.zzz", morning, "06.12.2020 9:5:3.007"}, // the exception log's header
      {"d.m.yy", morning, "6.12.20"},
      {"DD.MM.YYYY", morning, "06.12.2020"}, // letters in either case
      {"hh:mm", morning, "09:05"},           // m after h is minutes
      {"hh:nn:ss", evening, "23:45:00"},
      {"h:mm am/pm", evening, "11:45 pm"},
      {"h AM/PM", morning, "9 AM"},
      {"h a/p", evening, "11 p"},
      {"hh 'Uhr' \"und\" n", morning, "09 Uhr und 5"},
      {"yyyy-mm-dd", evening, "2021-01-02"},
      {"mmm mmmm", evening, "Jan. Januar"},
      {"ddd dddd", evening, "Sa. Samstag"},
      {"z zzz", morning, "7 007"},
      {"c", morning, "06.12.2020 09:05:03"},
      {"c", QDateTime(QDate(2020, 12, 6), QTime(0, 0)), "06.12.2020"},
      {"x:y-/", morning, "x:20-/"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(FormatDateTime(c.format, c.dt), QString::fromUtf8(c.expected)) << c.format;
  // The value may also be given as a day number: 44185 is 20 December 2020.
  EXPECT_EQ(FormatDateTime("ddddd", 44185.0), "20.12.2020");
}

} // namespace
