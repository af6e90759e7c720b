#pragma once

// TimeStamp: a Real whose elements count seconds on the time-stamp scale (UTC from
// 00:00 of day 0, see tsformat.h). Its class side turns such numbers into date, time and
// span texts, reads them back from free text and names the local zone. Texts and the
// parse result lie in static buffers, valid until the next call of the same method.

#include <cstdint>

#include "values/real.h"

namespace qel {

class TimeStamp : public Real {
    QEL_CLASS(TimeStamp, Real)
public:
    // Class side. The Class suffix keeps apart the class-side methods that share a name
    // with an instance method of Container.
    static const char* localDateStr();
    static const char* localDateTimeStr();
    // The date (layout 1), a blank and the time of day with seconds and zone name.
    static const char* convertToStrClass(const double* seconds);
    static const double* revertFromStrClass(const char* text);
    // With deltaTime, a time of day or span in seconds instead of a moment.
    static const double* revertFromStrDeltaTime(const char* text, bool deltaTime);
    static const char* formatDateAsCalendar(double seconds, int layout, int calendar);
    static const char* formatTimeZoneAs(double seconds, const char* zone, int format, int hourBase);
    static const char* formatDelTimeAs(double seconds, int format);
    static bool isDST(double seconds);
    static const char* localTimeZone();
    static const char* zone();
    static std::int32_t offsetFromGMT(const char* zone);
    static std::int32_t offsetFromGMT();

    // Every element becomes the current time.
    TimeStamp* reset() override;
    // 00:00 of the day on this scale, no zone applied; the calendar is not used.
    TimeStamp* dateCalendar(int day, int month, int year, int calendar);
    TimeStamp* dateCalendarAt(int day, int month, int year, int calendar, const std::int32_t* indices);

private:
    // A month outside 1 to 12 raises the bounds error.
    double midnightOf(int day, int month, int year) const;
};

}  // namespace qel
