// Day rows of record tables: the packed date as rows hold it, one row per
// day however often it is asked for, the nearest recorded day on either
// side, and walks that end even when a stored date names no real day.
#include "DateIndex.h"

#include "TallyAtoms.h"
#include "UtData.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <vector>

namespace {

R0CalendarTime At(int32_t month, int32_t day, int32_t year, int32_t hour = 0) {
  return MakeRecordDate(month, day, year) + hour * 3600;
}

unsigned long StoredDate(UtData& table, long row) {
  UtVariant v;
  return table.GetValue(nullptr, ATOM_Date, v, row).GetU32Value();
}

TEST(DateIndexTest, DaysArePackedMonthDayYear) {
  EXPECT_EQ(DatePack(12, 31, 2006), 0x0C1F07D6u);
  UtData table;
  DateIndex index(&table);
  EXPECT_EQ(index.GetLastRow(), -1);
  EXPECT_EQ(index.FindOrAppendDate(At(12, 31, 2006, 23)), 0);
  EXPECT_EQ(StoredDate(table, 0), 0x0C1F07D6ul);

  R0Time day;
  day.hours = 5;
  ASSERT_TRUE(index.GetDate(0, &day));
  EXPECT_EQ(day.month, 12);
  EXPECT_EQ(day.day, 31);
  EXPECT_EQ(day.year, 2006);
  EXPECT_EQ(day.hours, 0);
  EXPECT_FALSE(index.GetDate(1, &day));
}

TEST(DateIndexTest, OneRowPerDay) {
  UtData table;
  DateIndex index(&table);
  EXPECT_EQ(index.FindOrAppendDate(At(3, 5, 2007, 1)), 0);
  EXPECT_EQ(index.FindOrAppendDate(At(3, 5, 2007, 22)), 0);
  EXPECT_EQ(index.FindOrAppendDate(At(3, 6, 2007)), 1);
  EXPECT_EQ(index.GetLastRow(), 1);
  EXPECT_EQ(index.FindDate(At(3, 5, 2007, 12)), 0);
  EXPECT_EQ(index.FindDate(At(3, 7, 2007)), -1);
}

TEST(DateIndexTest, NearestRecordedDay) {
  UtData table;
  DateIndex index(&table);
  // Days on both sides of a change to summer time.
  for (int32_t day : {1, 9, 14}) index.FindOrAppendDate(At(3, day, 2007, 10));

  struct Case {
    int32_t month, day;
    long after, before;
  } cases[] = {
      {2, 20, 0, -1},  // before the first day
      {3, 1, 0, 0},    // a recorded day
      {3, 5, 1, 0},    // between two days
      {3, 11, 2, 1},
      {3, 14, 2, 2},
      {3, 20, -1, 2},  // after the last day
  };
  for (const Case& c : cases) {
    EXPECT_EQ(index.FindDateOnOrAfter(At(c.month, c.day, 2007, 13)), c.after) << c.month << "/" << c.day;
    EXPECT_EQ(index.FindDateOnOrBefore(At(c.month, c.day, 2007, 13)), c.before) << c.month << "/" << c.day;
  }

  UtData empty;
  DateIndex none(&empty);
  EXPECT_EQ(none.FindDateOnOrAfter(At(3, 5, 2007)), -1);
  EXPECT_EQ(none.FindDateOnOrBefore(At(3, 5, 2007)), -1);
}

TEST(DateIndexTest, RowsWithoutDatesAndDaysThatDoNotExist) {
  UtData table;
  table.AddRow(nullptr);
  DateIndex index(&table);
  EXPECT_EQ(index.FindDateOnOrAfter(At(3, 5, 2007)), 0) << "the last row has no date";
  EXPECT_EQ(index.FindDateOnOrBefore(At(3, 5, 2007)), 0) << "the first row has no date";

  // 31 February as the last day and 0 March as the first: no walk ever
  // lands on them, and both walks still end.
  UtData odd;
  odd.SetValue(nullptr, ATOM_Date, UtVariant((unsigned long)DatePack(3, 0, 2007)), 0);
  odd.SetValue(nullptr, ATOM_Date, UtVariant((unsigned long)DatePack(3, 2, 2007)), 1);
  odd.SetValue(nullptr, ATOM_Date, UtVariant((unsigned long)DatePack(2, 31, 2008)), 2);
  DateIndex walks(&odd);
  EXPECT_EQ(walks.FindDateOnOrAfter(At(2, 20, 2008)), -1);
  EXPECT_EQ(walks.FindDateOnOrBefore(At(3, 1, 2007)), -1);
  EXPECT_EQ(walks.FindDateOnOrBefore(At(3, 4, 2007)), 1);
}

// Walks across the days the clocks change on, in a zone of the test's own
// with daylight saving. A walk that starts late in the evening or just after
// midnight must reach the day of the change, not land one day beyond it.
class DateIndexZoneTest : public ::testing::Test {
protected:
  void SetUp() override { SetZone("EST5EDT"); }
  void TearDown() override { SetZone(""); }
  static void SetZone(const char* zone) {
    _putenv_s("TZ", zone);
    _tzset();
  }
  static R0Time Day(R0CalendarTime t) {
    R0Time local;
    R0TimeGetLocalTime(t, &local);
    return local;
  }

  // The local time hour:minute of a day, whatever its offset: the day's
  // record date (00:00 standard time) moved on, less the hour it is off.
  static R0CalendarTime Local(const R0Time& day, int32_t hour, int32_t minute) {
    R0CalendarTime t = MakeRecordDate(day.month, day.day, day.year) + hour * 3600 + minute * 60;
    int32_t off = Day(t).hours - hour;
    if (off > 12) off -= 24;
    if (off < -12) off += 24;
    return t - off * 3600;
  }
};

TEST_F(DateIndexZoneTest, WalksReachTheDaysTheClocksChangeOn) {
  // The days whose noon has another daylight flag than the noon before.
  std::vector<R0CalendarTime> changes;
  R0CalendarTime noon = Local(Day(MakeRecordDate(1, 1, 2007)), 12, 0);
  for (int32_t n = 0; n < 365; ++n) {
    R0CalendarTime next = Local(Day(noon + 86400), 12, 0);
    if (Day(noon).daylight != Day(next).daylight) changes.push_back(next);
    noon = next;
  }
  ASSERT_EQ(changes.size(), 2u) << "the zone has no daylight saving";

  for (R0CalendarTime change : changes) {
    R0Time day = Day(change);
    UtData table;
    DateIndex index(&table);
    for (int32_t days : {-3, 0, 3}) index.FindOrAppendDate(change + days * 86400);
    R0CalendarTime lateTheDayBefore = Local(Day(change - 86400), 23, 30);
    R0CalendarTime earlyTheDayAfter = Local(Day(change + 86400), 0, 30);
    EXPECT_EQ(index.FindDateOnOrAfter(lateTheDayBefore), 1) << day.month << "/" << day.day;
    EXPECT_EQ(index.FindDateOnOrBefore(earlyTheDayAfter), 1) << day.month << "/" << day.day;
  }
}

TEST(DateIndexTest, RecordDates) {
  int32_t month = 0, day = 0, year = 0;
  EXPECT_EQ(MakeRecordDate(1, 1, 2000), 0) << "the date the cleared value reads as clears it";
  EXPECT_NE(MakeRecordDate(6, 15, 2000), 0) << "any other day of 2000 is a date";
  SplitRecordDate(0, &month, &day, &year);
  EXPECT_EQ(month * 10000 + day * 100 + year, 1 * 10000 + 1 * 100 + 2000);

  R0CalendarTime time = MakeRecordDate(12, 31, 2006);
  R0Time local;
  R0TimeGetLocalTime(time, &local);
  EXPECT_EQ(local.hours, 0);
  SplitRecordDate(time, &month, &day, &year);
  EXPECT_EQ(month, 12);
  EXPECT_EQ(day, 31);
  EXPECT_EQ(year, 2006);
}

}  // namespace
