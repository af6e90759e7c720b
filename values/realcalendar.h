#pragma once

// Calendar built-in functions of Real values: seconds since 00:00 of day 0 (local zone
// taken once per call) to weekday, day of month, month or year in place, and dates and
// times of day from their parts into a new value.

#include "values/functable.h"

namespace qel {

class Container;

// wday (0 Sunday), mday, month or year of every element; 403 beyond the Int32 day range.
Container* realCalendarField(Container* self, FuncCode code);
// dmyToDate: the receiver holds days, the arguments months and years (each converted
// to Int32, 464 otherwise); a day outside 1..31 or a month outside 1..12 raises 401.
Container* realDateOfDMY(Container* self, Container** args, int count);
// hmsToSec or hmsToHour: the receiver holds hours, the arguments minutes and seconds.
Container* realTimeOfHMS(Container* self, FuncCode code, Container** args, int count);

}  // namespace qel
