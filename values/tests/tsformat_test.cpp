/*
 * Checks the functions that make time-stamp texts: day numbers and their inverse, zone offsets,
 * and the layouts of dates, times of day and spans. A moment is a double counting seconds from day
 * number 0, so the day number times 86400 gives midnight and the remainder is the time of day. The
 * last test goes through a Formatter, whose settings pick date and time layouts by the same
 * numbers.
 */
#include "values/tests/timetesting.h"
#include "values/tsformat.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "runtime/classrecord.h"
#include "runtime/clock.h"
#include "runtime/testsupport/raised.h"
#include "values/formatter.h"
#include "values/realtext.h"

namespace qel {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The zone is looked up once per process: fix it before any test runs.
const bool utcZone = [] {
    setenv("TZ", "UTC0", 1);
    tzset();
    return true;
}();

TEST(TsCalendar, DayNumbersAndTheirInverse) {
    EXPECT_EQ(tsDayNumber(1, 1, 1970), 719164);
    EXPECT_EQ(tsDayNumber(1, 1, 1), 2);
    EXPECT_EQ(tsDayOfWeek(0), 6);
    // Weekdays count from Sunday as 0. Day 0 is a Saturday, 6, and 719164 leaves 5 when divided by
    // 7, so (6 + 5) mod 7 gives 4, a Thursday.
    EXPECT_EQ(tsDayOfWeek(719164), 4);
    // Days before day 0 must still give a weekday from 0 to 6, not a negative remainder.
    EXPECT_EQ(tsDayOfWeek(-1), 5);
    EXPECT_EQ(tsDayNumber(1, 3, 2000) - tsDayNumber(28, 2, 2000), 2);
    EXPECT_EQ(tsDayNumber(1, 3, 1900) - tsDayNumber(28, 2, 1900), 1);
    EXPECT_FALSE(tsIsLeapYear(1900));
    EXPECT_TRUE(tsIsLeapYear(2000));
    EXPECT_TRUE(tsIsLeapYear(2024));
    EXPECT_FALSE(tsIsLeapYear(2023));
    // Steps of 17 days land on varying days of the month without visiting every date, and ASSERT
    // stops at the first date that fails to come back.
    for (std::int32_t n = tsDayNumber(1, 1, 1); n < tsDayNumber(31, 12, 2400); n += 17) {
        int day = 0, month = 0, year = 0;
        tsDateOfDayNumber(n, &day, &month, &year);
        ASSERT_EQ(tsDayNumber(day, month, year), n) << day << "/" << month << "/" << year;
        ASSERT_TRUE(day >= 1 && day <= 31 && month >= 1 && month <= 12);
    }
}

TEST(TsZones, ZoneWordsAndTheLocalZone) {
    // Offsets are seconds to add to local time to reach GMT: positive west of it, negative east,
    // so JST at nine hours ahead is -32400.
    EXPECT_EQ(tsOffsetFromGMT("EST"), 18000);
    EXPECT_EQ(tsOffsetFromGMT("EDT"), 14400);
    EXPECT_EQ(tsOffsetFromGMT("JST"), -32400);
    EXPECT_EQ(tsOffsetFromGMT("est"), 0);  // exact words only: the local zone
    EXPECT_EQ(tsOffsetFromGMT(""), 0);
    EXPECT_STREQ(tsZone(), "UTC");
    EXPECT_FALSE(tsIsDST(thursday));
    ASSERT_NE(tsZoneNamed("ACSST"), nullptr);
    EXPECT_TRUE(tsZoneNamed("ACSST")->daylight);
    EXPECT_EQ(tsZoneNamed("EIGHT"), nullptr);
}

TEST(TsText, DatesInEveryLayout) {
    std::vector<std::string> texts;
    for (int layout = 1; layout <= 9; ++layout) texts.emplace_back(tsFormatDate(thursday, layout, source()));
    EXPECT_THAT(texts, ElementsAre("Thu 01/Jan/1970", "Thu Jan 01, 1970", "01/Jan/1970", "Jan 01, 1970", "Jan 1970",
                                   "Thu", "01", "Jan", "1970"));
    EXPECT_STREQ(tsFormatDate(thursday, 10, source()), "1970");
    // The last second of a day must still name that day, not round up to 1 March.
    EXPECT_STREQ(tsFormatDate(tsDayNumber(29, 2, 2000) * 86400.0 + 86399, 2, source()), "Tue Feb 29, 2000");

    // The error lines are compared as a whole below, so none may be left over from earlier.
    errClear();
    // This is day number 2147483648, one more than a signed 32-bit integer can hold.
    const Raised r = raised([] { tsFormatDate(86400.0 * 2147483648.0, 1, source()); });
    EXPECT_EQ(r.code, 464);
    EXPECT_THAT(r.message, HasSubstr("to date"));
    EXPECT_THAT(errorInfoLines(), ElementsAre("Date given is too large for conversion"));
    errClear();
}

TEST(TsText, TimesOfDay) {
    const double fivePast = clockEpochOffset + 300;
    struct Case {
        const char* zone;
        int format, base;
        const char* text;
    } cases[] = {
        {"GMT", 14, 1, "12:05 AM"},      {"EST", 11, 2, "19:05:00 EST"}, {"JST", 13, 1, " 9:05:00 AM"},
        {"EDT", 12, 1, " 8:05 PM EDT"},  {"", 11, 2, "00:05:00 UTC"},    {"GMT", 12, 2, "00:05 GMT"},
    };
    // Base 1 is the 12-hour clock, padded with a space, and base 2 the 24-hour clock, padded with
    // a zero. EDT is four hours behind, so 00:05 GMT reads 20:05, or " 8:05 PM EDT".
    for (const Case& c : cases) EXPECT_STREQ(tsFormatTime(fivePast, c.zone, c.format, c.base, source()), c.text);

    Raised r = raised([&] { tsFormatTime(fivePast, "GMT", 15, 2, source()); });
    EXPECT_EQ(r.code, 999);
    EXPECT_THAT(r.message, HasSubstr("do not recognize time format 15"));
    r = raised([&] { tsFormatTime(fivePast, "GMT", 13, 3, source()); });
    EXPECT_EQ(r.code, 999);
    EXPECT_THAT(r.message, HasSubstr("unknown chrono base"));
    errClear();
}

TEST(TsText, Spans) {
    struct Case {
        double seconds;
        int format;
        const char* text;
    } cases[] = {{-3725, 13, "-1:02:05"}, {90061, 19, "1/01:01:01"}, {5400.9, 14, "1:30"},
                 {0, 13, "0:00:00"},      {360000, 13, "100:00:00"}, {-59, 19, "-0/00:00:59"}};
    // Format 13 lets hours run past 24, so 360000 seconds is 100:00:00, while 19 splits off days:
    // 90061 is 86400 + 3661. Fractions are dropped, and -59 keeps its sign although its day count
    // is 0.
    for (const Case& c : cases) EXPECT_STREQ(tsFormatDelTime(c.seconds, c.format, source()), c.text) << c.seconds;
    const Raised r = raised([] { tsFormatDelTime(1, 12, source()); });
    EXPECT_EQ(r.code, 999);
    EXPECT_THAT(r.message, HasSubstr("do not recognize relative time format 12"));
    errClear();
}

TEST(TsText, RealsInTheTimeStampNotation) {
    Formatter* f = Formatter::new_();
    f->realNotationStr("timeStamp");
    struct Case {
        int layout, time, hour, date;
        const char* text;
    } cases[] = {
        {0, 13, 2, 1, "Thu 01/Jan/1970  01:02:05"}, {1, 14, 1, 3, " 1:02 AM  01/Jan/1970"},
        {2, 13, 2, 4, "Jan 01, 1970"},               {3, 13, 2, 1, "01:02:05"},
        {4, 19, 2, 1, "719164/01:02:05"},
    };
    for (const Case& c : cases) {
        // One formatter serves all the cases, so each sets all four fields and nothing carries
        // over from the case before.
        f->tsFormat(c.layout)->timeFormat(c.time)->hourFormat(c.hour)->dateFormat(c.date);
        // Time-stamp texts are never replaced by "***".
        EXPECT_STREQ(conFormatReal(thursday, f, 3, source()), c.text);
    }
    f->free();
}

}  // namespace
}  // namespace qel
