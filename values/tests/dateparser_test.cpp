/*
 * Tests how dates written as text are read: DateLexer splits the text into typed tokens, and
 * tsParseDate turns a whole text into a moment or a length in seconds. The zone and the current
 * moment are fixed, through pinZone and the now argument, so results do not depend on the machine
 * or the day. Most cases are ParseCase rows run by expectParses, which wants an exact value and no
 * error. Bad input ends in one of three ways: the answer -1, error 600 or error 403. The zone is
 * not an argument of the parser, so each parser test pins its own first.
 */
#include "values/dateparser.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/testsupport/raised.h"
#include "values/datelexer.h"
#include "values/tests/timetesting.h"
#include "values/tsformat.h"

namespace qel {
namespace {

using ::testing::HasSubstr;

// A POSIX zone rule: 5 hours behind UTC, with daylight time from the second Sunday in March to the
// first Sunday in November. Spelling the rule out avoids any need for a zone database.
constexpr const char* eastern = "EST5EDT,M3.2.0,M11.1.0";

// A moment in UTC on the time-stamp scale.
double utc(int day, int month, int year, int h = 0, int m = 0, int s = 0) {
    // The day comes before the month here, while the slashed numeric dates in the test texts put
    // the month first.
    return tsDayNumber(day, month, year) * 86400.0 + h * 3600 + m * 60 + s;
}

constexpr double hour = 3600, day = 86400, week = 7 * day;

// Wednesday 14 January 2026, 10:20:30 in New York (standard time).
const double winterNow = utc(14, 1, 2026, 15, 20, 30);

// The unit of a value depends on its kind: seconds to add for a meridian, minutes for a minute
// unit (a week is 7 * 1440 = 10080) and months for a month unit. A word the lexer does not know is
// an Id with value 0. The number word is spelled "eigth", and "eighth" is not known.
TEST(DateLexer, WordsNumbersAndOtherBytes) {
    struct Case {
        const char* word;
        DateToken kind;
        std::int32_t value;
    } cases[] = {
        {"tHuRsDaY", DateToken::DayName, 4}, {"Tues", DateToken::DayName, 2}, {"sept", DateToken::Id, 0},
        {"May", DateToken::MonthName, 5},    {"a.m.", DateToken::Meridian, 0}, {"PM", DateToken::Meridian, 43200},
        {"weeks", DateToken::MinuteUnit, 10080}, {"second", DateToken::SecUnit, 1}, {"Seconds", DateToken::SecUnit, 1},
        {"years", DateToken::MonthUnit, 12}, {"eigth", DateToken::Number, 8},  {"eighth", DateToken::Id, 0},
        {"last", DateToken::Number, -1},     {"yesterday", DateToken::MinuteUnit, -1440},
        {"METDST", DateToken::DayZone, -3600}, {"ago", DateToken::Ago, 1},     {"next", DateToken::Next, 1},
        {"s", DateToken::Id, 0},
    };
    for (const Case& c : cases) {
        const DateLexeme t = DateLexer::lookup(c.word);
        EXPECT_EQ(t.kind, c.kind) << c.word;
        EXPECT_EQ(t.value, c.value) << c.word;
    }

    // 32 letters make one word; the rest of a longer word is the next one.
    DateLexer lexer(" \t-2.5 .5 - x AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAMonday,\xc3\xa9");
    // A minus directly before the digits belongs to the number, whereas the later one, followed by
    // a space, comes out as a character.
    const DateLexeme n = lexer.next();
    EXPECT_EQ(n.kind, DateToken::Number);
    EXPECT_EQ(n.number, -2.5);
    EXPECT_EQ(lexer.next().number, 0.5);
    EXPECT_EQ(lexer.next().ch, '-');
    EXPECT_EQ(lexer.next().kind, DateToken::Id);
    EXPECT_EQ(lexer.next().kind, DateToken::Id);
    EXPECT_EQ(lexer.next().kind, DateToken::DayName);
    EXPECT_EQ(lexer.next().ch, ',');
    const DateLexeme high = lexer.next();
    EXPECT_EQ(high.kind, DateToken::Char);
    // Bytes above 127 come out one at a time and unsigned. The bare next() below steps over the
    // second byte of é, so that the following call meets the end.
    EXPECT_EQ(high.ch, 0xc3);
    lexer.next();
    EXPECT_EQ(lexer.next().kind, DateToken::End);
}

TEST(DateLexer, TheLocalZoneNamesWhenTzIsSet) {
    // Zone values are seconds west of UTC, so ABC+3 stands for 3 * 3600 = 10800. The daylight name
    // carries the same standard offset without its extra hour, and only the kind DayZone marks the
    // difference.
    pinZone("ABC+3XYZ,M3.2.0,M11.1.0");
    EXPECT_EQ(DateLexer::lookup("abc").kind, DateToken::Zone);
    EXPECT_EQ(DateLexer::lookup("XYZ").kind, DateToken::DayZone);
    EXPECT_EQ(DateLexer::lookup("XYZ").value, 10800);
}

struct ParseCase {
    const char* text;
    double expected;
};

void expectParses(const ParseCase* cases, std::size_t n, double now, bool deltaTime = false) {
    for (std::size_t i = 0; i < n; ++i) {
        errClear();
        double got = 0;
        const Raised r = raised([&] { got = tsParseDate(cases[i].text, deltaTime, now, source()); });
        EXPECT_EQ(r.code, 0) << cases[i].text << ": " << r.message;
        // Exact comparison of doubles works here because the expected values are whole or half
        // seconds, which a double holds without rounding.
        EXPECT_EQ(got, cases[i].expected) << cases[i].text;
    }
}

TEST(DateParser, AbsoluteDatesAndTimesInTheLocalZone) {
    pinZone(eastern);
    // Local standard time plus 5 hours is UTC. What a text leaves out comes from winterNow in
    // local time: a time alone takes 14 January 2026, and a date alone takes 10:20:30. Years are
    // used as written, so 7/4/99 lies in the year 99.
    const double est = 5 * hour;
    const ParseCase cases[] = {
        {"", winterNow},
        {"12/25/1999 10:30", utc(25, 12, 1999, 10, 30) + est},
        {"10:30", utc(14, 1, 2026, 10, 30) + est},
        {"12/25/1999", utc(25, 12, 1999, 10, 20, 30) + est},
        {"Dec 25, 1999 10:30:15 PM", utc(25, 12, 1999, 22, 30, 15) + est},
        {"25 Dec 1999 12:30 AM", utc(25, 12, 1999, 0, 30) + est},
        {"12:30 pm", utc(14, 1, 2026, 12, 30) + est},
        {"12 P.M.", utc(14, 1, 2026, 12) + est},
        {"Sat 25/Dec/1999 9:05", utc(25, 12, 1999, 9, 5) + est},
        {"December/25/1999", utc(25, 12, 1999, 10, 20, 30) + est},
        {"feb 3", utc(3, 2, 2026, 10, 20, 30) + est},
        {"3 Feb", utc(3, 2, 2026, 10, 20, 30) + est},
        {"  7/4/99  ", utc(4, 7, 99, 10, 20, 30) + est},
        {"10:30:15.5", utc(14, 1, 2026, 10, 30, 15) + 0.5 + est},
    };
    expectParses(cases, std::size(cases), winterNow);
}

TEST(DateParser, ZonesWordsAndNumbers) {
    pinZone(eastern);
    // A numeric zone counts east as positive, the reverse of the TZ rule: 10:30 -0800 is 18:30
    // UTC, and 10:30 0130 is 9:00 UTC.
    const ParseCase cases[] = {
        {"10:30 GMT", utc(14, 1, 2026, 10, 30)},
        {"10:30 EDT", utc(14, 1, 2026, 14, 30)},
        {"1/2/2000 10:30 JST", utc(2, 1, 2000, 1, 30)},
        {"10:30:00 -0800", utc(14, 1, 2026, 18, 30)},
        {"10:30 0130", utc(14, 1, 2026, 9, 0)},
        {"PST", winterNow},  // a zone alone names no moment
    };
    expectParses(cases, std::size(cases), winterNow);

    // In summer the local default is daylight time.
    const double summerNow = utc(15, 7, 2026, 15);
    // Daylight time is decided by now and not by the date in the text, so 10:30 on 25 December
    // 1999 is also read as EDT and gives 14:30 UTC. A zone named in the text takes precedence.
    const ParseCase summer[] = {
        {"10:30", utc(15, 7, 2026, 14, 30)},
        {"12/25/1999 10:30", utc(25, 12, 1999, 14, 30)},
        {"10:30 EST", utc(15, 7, 2026, 15, 30)},
    };
    expectParses(summer, std::size(summer), summerNow);
}

// The word ago flips the sign of the amounts before it, so 2 days 3 hours ago is -51 hours, and a
// second ago flips it back. Months move the calendar date, and a day the month lacks runs over: 31
// January plus one month would be 31 February, which becomes 3 March in 2026.
TEST(DateParser, RelativePhrasesAndDayNames) {
    pinZone(eastern);
    // A day name means the coming one, today included, and a count shifts it by weeks. As
    // winterNow is a Wednesday, "monday" is 5 days ahead, "next monday" 5 + 7 = 12, and "last
    // monday" 5 - 7 = -2.
    const ParseCase cases[] = {
        {"tomorrow", winterNow + day},
        {"yesterday", winterNow - day},
        {"3 days ago", winterNow - 3 * day},
        {"next week", winterNow + week},
        {"2 hours", winterNow + 2 * hour},
        {"2 days 3 hours ago", winterNow - 51 * hour},
        {"1 hour ago ago", winterNow + hour},
        {"90 seconds 1 min", winterNow + 150},
        {"fortnight", winterNow + 2 * week},
        {"1 month ago", utc(14, 12, 2025, 15, 20, 30)},
        {"2 months", utc(14, 3, 2026, 15, 20, 30)},
        {"last year", utc(14, 1, 2025, 15, 20, 30)},
        {"Jan 31 1 month", utc(3, 3, 2026, 15, 20, 30)},
        {"wednesday", winterNow},
        {"friday,", winterNow + 2 * day},
        {"monday", winterNow + 5 * day},
        {"last monday", winterNow - 2 * day},
        {"2 friday", winterNow + 2 * day + week},
        {"next monday", winterNow + 5 * day + week},
        {"monday 9:00", utc(19, 1, 2026, 14)},
        {"Mon 1/12/2026", utc(12, 1, 2026, 15, 20, 30)},  // a date wins over a day name
    };
    expectParses(cases, std::size(cases), winterNow);
}

TEST(DateParser, TimesOfDayAndSpans) {
    pinZone(eastern);
    // With deltaTime set, a time is a length in seconds: 1:30 is 5400 and PM adds nothing. A date
    // alone leaves just the local time of day, while a relative phrase still gives a moment.
    const ParseCase delta[] = {
        {"1:30", 5400}, {"2/03:00:00", 183600}, {"1:30 PM", 5400}, {"2 hours", winterNow + 2 * hour},
        {"12/25/1999", 10 * hour + 20 * 60 + 30},
    };
    expectParses(delta, std::size(delta), winterNow, true);
    // The days/time form is a length even without deltaTime: 2 * 86400 + 3 * 3600 = 183600.
    const ParseCase spans[] = {{"2/03:00:00", 183600}, {"0/00:01:30.5", 90.5}};
    expectParses(spans, std::size(spans), winterNow, false);
}

// These texts raise no error, so a caller has to check the answer for -1.
TEST(DateParser, TwoItemsOfOneKindOrADateBeforeDayZero) {
    pinZone(eastern);
    const ParseCase cases[] = {
        {"monday tuesday", -1}, {"EST PST", -1},         {"10:30 PM 11:30", -1}, {"1/2 3/4", -1},
        {"10:30 0500 EST", -1}, {"1/1/0 0:00 GMT", -1}, {"1/1/-5", -1},
    };
    expectParses(cases, std::size(cases), winterNow);
}

TEST(DateParser, TextsTheGrammarRefuses) {
    pinZone(eastern);
    const std::string longWord(40, 'x');
    // The offset 0575 fails for its 75 minutes and 2500 for its 25 hours. A plus sign is refused
    // although an unsigned offset is read, and a year after a month name and day needs its comma.
    const char* texts[] = {
        "hello", "12", "Jan", "10:", "12/25/", "1/2:3", "ago", "5 ago", "next", "next 5", "Jan 5,", "eighth day",
        "10:30 +0100", "10:30 0575", "10:30 2500", "13/1/2000", "1/32/2000", "1e999 days", "\xc3\xa9",
        longWord.c_str(), "Dec 25 1999", "1/Dec/", "monday ,,",
    };
    for (const char* text : texts) {
        const Raised r = raised([&] { tsParseDate(text, false, winterNow, source()); });
        EXPECT_EQ(r.code, 600) << text;
        EXPECT_THAT(r.message, HasSubstr("Invalid date string")) << text;
    }
    // There is no fixture with a TearDown here, so the test itself clears the last error.
    errClear();
}

// These texts are well formed, but the amounts are too large for the scale, which gives 403
// instead of 600.
TEST(DateParser, MomentsBeyondTheScale) {
    pinZone(eastern);
    const char* texts[] = {"3000000000000 days", "100000000 years", "1e300:00", "9e9/0:0:0", "1e200 months ago"};
    for (const char* text : texts) {
        const Raised r = raised([&] { tsParseDate(text, false, winterNow, source()); });
        EXPECT_EQ(r.code, 403) << text;
        EXPECT_THAT(r.message, HasSubstr("Date/Time")) << text;
    }
    errClear();
}

// The July stamp is in daylight time in the eastern zone while winterNow is not, so it reads back
// to the right hour only if the formatted text names its own zone. The other stamps cover a leap
// day and a moment before 1970.
TEST(DateParser, FormattedStampsReadBackToTheSameSecond) {
    for (const char* tz : {"UTC0", eastern, "JST-9"}) {
        pinZone(tz);
        for (double stamp : {utc(29, 2, 2000, 23, 59, 59), utc(1, 7, 2026, 0, 0, 1), utc(31, 12, 1969, 12)}) {
            const std::string text = std::string(tsFormatDate(stamp, 2, source())) + " " +
                                     tsFormatTime(stamp, "", 13, 1, source());
            EXPECT_EQ(tsParseDate(text.c_str(), false, winterNow, source()), stamp) << tz << ": " << text;
        }
    }
}

}  // namespace
}  // namespace qel
