/*
 * Turns second counts into texts and texts back into second counts on the class side, and stores
 * moments into elements on the instance side. The formatting and parsing methods delegate to the
 * ts functions and pass classRecord() as the source for errors. Results lie in static storage, so
 * a caller that needs two from the same method copies the first before asking again.
 */
#include "values/timestamp.h"

#include <cstdio>
#include <cstring>

#include "runtime/classrecord.h"
#include "runtime/clock.h"
#include "values/dateparser.h"
#include "values/tsformat.h"

namespace qel {

QEL_DEFINE_CLASS(TimeStamp, nullptr, QEL_METHOD("reset", &TimeStamp::reset),
                 QEL_CLASS_METHOD("localDateStr", &TimeStamp::localDateStr),
                 QEL_CLASS_METHOD("localDateTimeStr", &TimeStamp::localDateTimeStr),
                 QEL_CLASS_METHOD("revertFromStr:", &TimeStamp::revertFromStrClass),
                 QEL_CLASS_METHOD("localTimeZone", &TimeStamp::localTimeZone),
                 QEL_CLASS_METHOD("zone", &TimeStamp::zone));

// Class side

const char* TimeStamp::localDateStr() { return formatDateAsCalendar(clockEpochSeconds(), 1, 0); }

const char* TimeStamp::localDateTimeStr() {
    const double now = clockEpochSeconds();
    return convertToStrClass(&now);
}

const char* TimeStamp::convertToStrClass(const double* seconds) {
    static char text[160];
    // The date's own buffer is overwritten by the next date: copy it first.
    std::snprintf(text, sizeof text, "%s ", formatDateAsCalendar(*seconds, 1, 0));
    const std::size_t at = std::strlen(text);
    // Format 11 with hour base 2 is the 24-hour clock with seconds and zone; the empty zone means
    // the local one. The date's buffer (64) and the time's (96) hold at most 63 and 95 characters,
    // which with the blank and the terminator just fit these 160.
    std::snprintf(text + at, sizeof text - at, "%s", formatTimeZoneAs(*seconds, "", 11, 2));
    return text;
}

const double* TimeStamp::revertFromStrClass(const char* text) { return revertFromStrDeltaTime(text, false); }

const double* TimeStamp::revertFromStrDeltaTime(const char* text, bool deltaTime) {
    static double result;
    // revertFromStrClass hands out the address of this same double, so a parse through either
    // method changes the number behind an earlier pointer.
    result = tsParseDate(text, deltaTime, clockEpochSeconds(), classRecord());
    return &result;
}

const char* TimeStamp::formatDateAsCalendar(double seconds, int layout, int) {
    return tsFormatDate(seconds, layout, classRecord());
}

const char* TimeStamp::formatTimeZoneAs(double seconds, const char* zone, int format, int hourBase) {
    return tsFormatTime(seconds, zone, format, hourBase, classRecord());
}

const char* TimeStamp::formatDelTimeAs(double seconds, int format) {
    return tsFormatDelTime(seconds, format, classRecord());
}

bool TimeStamp::isDST(double seconds) { return tsIsDST(seconds); }
const char* TimeStamp::localTimeZone() { return tsZone(); }
const char* TimeStamp::zone() { return tsZone(); }
std::int32_t TimeStamp::offsetFromGMT(const char* zone) { return tsOffsetFromGMT(zone); }
std::int32_t TimeStamp::offsetFromGMT() { return tsOffsetFromGMT(zone()); }

// Instance side

TimeStamp* TimeStamp::reset() {
    refuseAlternate();
    // Read once, so that all elements get the same moment.
    const double now = clockEpochSeconds();
    const std::int32_t n = curNumElements();
    for (std::int32_t i = 0; i < n; ++i) scalarValueAtOffset(&now, i);
    return this;
}

double TimeStamp::midnightOf(int day, int month, int year) const {
    // Must precede tsDayNumber, which indexes a table by month without a check. The day is not
    // checked and simply counts on: 32 January gives the midnight of 1 February.
    if (month < 1 || month > 12) boundsErrorRange(month, 1, 12);
    // Beyond these years the day number leaves 32 bits.
    if (year < -maxYear || year > maxYear) boundsErrorRange(year, -maxYear, maxYear);
    return tsDayNumber(day, month, year) * 86400.0;
}

TimeStamp* TimeStamp::dateCalendar(int day, int month, int year, int) {
    realValue(midnightOf(day, month, year));
    return this;
}

TimeStamp* TimeStamp::dateCalendarAt(int day, int month, int year, int, const std::int32_t* indices) {
    refuseAlternate();
    const double v = midnightOf(day, month, year);
    scalarValueAt(&v, indices);
    return this;
}

}  // namespace qel
