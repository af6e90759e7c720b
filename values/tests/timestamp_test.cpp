/*
 * Drives TimeStamp from two sides: class-side calls that turn seconds into text and text into
 * seconds, and instances whose elements hold such seconds. The tests share the process's time zone
 * and error record, so the text tests pin a zone first and provoked errors are cleared at the end.
 * Values taken from the running clock are compared with a reading made just before, within one
 * second.
 */
#include "values/tests/timetesting.h"
#include "values/timestamp.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string>

#include "runtime/clock.h"
#include "runtime/testsupport/raised.h"
#include "values/tsformat.h"

namespace qel {
namespace {

using ::testing::HasSubstr;
using ::testing::MatchesRegex;

TEST(TimeStamp, ClassSideTextsAndZones) {
    pinZone("UTC0");
    EXPECT_STREQ(TimeStamp::convertToStrClass(&thursday), "Thu 01/Jan/1970 01:02:05 UTC");
    // EST is 18000 seconds behind, so 3725 - 18000 lands on the evening before at 20:02:05; the
    // one-digit hour is padded with a space.
    EXPECT_STREQ(TimeStamp::formatTimeZoneAs(thursday, "EST", 14, 1), " 8:02 PM");
    EXPECT_STREQ(TimeStamp::formatDelTimeAs(-3725, 13), "-1:02:05");
    EXPECT_STREQ(TimeStamp::formatDateAsCalendar(thursday, 4, 7), "Jan 01, 1970");
    EXPECT_THAT(TimeStamp::localDateTimeStr(),
                MatchesRegex("[A-Z][a-z][a-z] [0-9][0-9]/[A-Z][a-z][a-z]/[0-9]+ [0-9][0-9]:[0-9][0-9]:[0-9][0-9] UTC"));
    EXPECT_THAT(TimeStamp::localDateStr(), MatchesRegex("[A-Z][a-z][a-z] [0-9][0-9]/[A-Z][a-z][a-z]/[0-9]+"));

    pinZone("EST5EDT,M3.2.0,M11.1.0");
    const double july = tsDayNumber(4, 7, 2026) * 86400.0 + 16 * 3600;
    EXPECT_TRUE(TimeStamp::isDST(july));
    EXPECT_FALSE(TimeStamp::isDST(thursday));
    EXPECT_EQ(TimeStamp::offsetFromGMT("AESST"), -39600);
    EXPECT_EQ(TimeStamp::offsetFromGMT("nowhere"), TimeStamp::offsetFromGMT());
    // Either name of the pinned zone passes, so the result does not hang on the season of the run.
    EXPECT_TRUE(std::string(TimeStamp::zone()) == "EST" || std::string(TimeStamp::zone()) == "EDT");
    EXPECT_STREQ(TimeStamp::localTimeZone(), TimeStamp::zone());
}

TEST(TimeStamp, ReadsTextAgainstTheClock) {
    pinZone("UTC0");
    const double before = clockEpochSeconds();
    const double parsed = *TimeStamp::revertFromStrClass("2 hours");
    EXPECT_NEAR(parsed, before + 7200, 1.0);
    EXPECT_EQ(*TimeStamp::revertFromStrDeltaTime("1:30", true), 5400);
    EXPECT_EQ(*TimeStamp::revertFromStrClass("1/1/1970 0:00:10"), clockEpochOffset + 10);
    // Two conflicting weekdays give -1, while text that is no date at all raises error 600.
    EXPECT_EQ(*TimeStamp::revertFromStrClass("sunday monday"), -1);

    const Raised r = raised([] { TimeStamp::revertFromStrClass("soon"); });
    EXPECT_EQ(r.code, 600);
    EXPECT_THAT(r.message, HasSubstr("-- Invalid date string"));
    errClear();
}

TEST(TimeStamp, SettingElements) {
    TimeStamp* t = TimeStamp::new_();
    EXPECT_TRUE(t->isReal());
    EXPECT_EQ(t->dateCalendar(1, 1, 1970, 0)->realValue(), 719164 * 86400.0);
    t->free();

    TimeStamp* a = TimeStamp::new_();
    a->numDims(1);
    a->curNumElements(3);
    a->zeroDataBlock();
    // Indices count from 0, so this picks the middle of three elements.
    const std::int32_t second[1] = {1};
    a->dateCalendarAt(29, 2, 2000, 0, second);
    EXPECT_EQ(a->realValueAt(1), tsDayNumber(29, 2, 2000) * 86400.0);
    EXPECT_EQ(a->realValueAt(0), 0);

    const double before = clockEpochSeconds();
    a->reset();
    for (std::int32_t i = 0; i < 3; ++i) EXPECT_NEAR(a->realValueAt(i), before, 1.0);

    const Raised r = raised([&] { a->dateCalendarAt(1, 13, 2000, 0, second); });
    EXPECT_NE(r.code, 0);
    // Two billion years is about 7.3e11 days, beyond a 32-bit day number, and must fail with the
    // same code as month 13.
    EXPECT_EQ(raisedCode([&] { a->dateCalendarAt(1, 1, 2000000000, 0, second); }), r.code);
    errClear();
    a->free();
}

}  // namespace
}  // namespace qel
