#pragma once

// Free-text dates, times and spans read into a time stamp: seconds in UTC from 00:00
// of day 0 (see tsformat.h). Absolute dates and times ("12/25/1999 10:30 PM EST",
// "Dec 25, 1999"), day names ("next friday"), relative phrases ("3 days ago") and spans
// ("2/03:00:00") against the moment now, in the local zone of the C library (TZ).

namespace qel {

class Object;

// The moment the text names, or with deltaTime a time of day or span in seconds; -1 for
// two items of one kind or a moment before day 0. A text the grammar refuses raises 600,
// and a relative time or a result beyond 2147483647 days 403, in the source's name. now is a
// time stamp; its local date and time fill what the text leaves out.
double tsParseDate(const char* text, bool deltaTime, double now, const Object* source);

}  // namespace qel
