/*
 * Turns second counts into calendar parts, and parts back into second counts or times of day.
 * Field extraction overwrites the receiver's own block and answers the receiver, while the two
 * composing functions fill a fresh value of the receiver's class, held by an Owned until it is
 * released to the caller. Arguments are converted first and then read through a small stepping
 * view, so that a scalar serves every element. The zone offset is subtracted before a field is
 * taken and added after a date is composed.
 */
#include "values/realcalendar.h"

#include <cmath>
#include <cstdint>

#include "runtime/classrecord.h"
#include "runtime/owned.h"
#include "values/container.h"
#include "values/longint.h"
#include "values/real.h"
#include "values/realfuncs.h"
#include "values/tsformat.h"

namespace qel {

namespace {

double localOffset() { return tsOffsetFromGMT(tsZone()); }

// An argument in step with the receiver; an array shorter than the receiver is refused.
template <class T>
struct Stepped {
    // Borrowed from the converted argument, which has to outlive the view.
    const T* first;
    int step;
    T operator[](std::int32_t i) const { return first[i * step]; }
};

template <class T>
Stepped<T> stepped(Container* self, Container* value, std::int32_t n) {
    Stepped<T> s{static_cast<const T*>(value->rawBits()), value->isScalar() ? 0 : 1};
    // A scalar has step 0 and is exempt: it is read at index 0 whatever n is.
    if (s.step && value->curNumElements() < n) self->errorNumber(416);
    return s;
}

}  // namespace

Container* realCalendarField(Container* self, FuncCode code) {
    const double off = localOffset();
    auto* x = static_cast<double*>(self->writableBits());
    for (std::int32_t i = 0; i < self->curNumElements(); ++i) {
        // The factor is 1 / 86400, so 129600 seconds past the offset give 1.5 days, and the cast
        // below makes that day 1.
        const double days = (x[i] - off) * 1.1574074074074073e-05;
        // Written as a negated pair of tests so that a NaN, which fails both, raises 403 as well
        // and does not reach the cast.
        if (!(days <= 2147483647.0 && days >= -2147483648.0)) self->errorNumberWithStr(403, "Int32");
        const auto n = static_cast<std::int32_t>(days);
        if (code == FuncCode::WDAY) {
            x[i] = tsDayOfWeek(n);
            continue;
        }
        int day = 0, month = 0, year = 0;
        tsDateOfDayNumber(n, &day, &month, &year);
        x[i] = code == FuncCode::MDAY ? day : code == FuncCode::MONTH ? month : year;
    }
    return self;
}

Container* realDateOfDMY(Container* self, Container** args, int count) {
    Container* days = self->as(LongInt::classRecord());
    if (!days) self->errorNumberWithStrWithStr(464, "days", "integer");
    Container* months = argumentConverted(args, count, 0, LongInt::classRecord());
    if (!months) self->errorNumberWithStrWithStr(464, "months", "integer");
    Container* years = argumentConverted(args, count, 1, LongInt::classRecord());
    if (!years) self->errorNumberWithStrWithStr(464, "years", "integer");
    const double off = localOffset();
    Owned<Container> answer(static_cast<Container*>(self->class_()->new_()));
    answer->conformTo(days);
    const std::int32_t n = days->curNumElements();
    const auto d = stepped<std::int32_t>(self, days, n);
    const auto m = stepped<std::int32_t>(self, months, n);
    const auto y = stepped<std::int32_t>(self, years, n);
    auto* out = static_cast<double*>(answer->writableBits());
    for (std::int32_t i = 0; i < n; ++i) {
        // The upper bound is the same for every month: day 31 of month 4 passes here and goes to
        // tsDayNumber as it is.
        if (d[i] < 1 || d[i] > 31) self->errorNumberWithIntWithIntWithInt(401, d[i], 1, 31);
        if (m[i] < 1 || m[i] > 12) self->errorNumberWithIntWithIntWithInt(401, m[i], 1, 12);
        out[i] = tsDayNumber(d[i], m[i], y[i]) * secondsPerDay + off;
    }
    return answer.release();
}

Container* realTimeOfHMS(Container* self, FuncCode code, Container** args, int count) {
    Container* minutes = argumentConverted(args, count, 0, Real::classRecord());
    if (!minutes) self->errorNumberWithStrWithStr(464, "minutes", self->typeStr());
    Container* seconds = argumentConverted(args, count, 1, Real::classRecord());
    if (!seconds) self->errorNumberWithStrWithStr(464, "seconds", self->typeStr());
    const std::int32_t n = self->curNumElements();
    const auto m = stepped<double>(self, minutes, n);
    const auto s = stepped<double>(self, seconds, n);
    Owned<Container> answer(static_cast<Container*>(self->class_()->new_()));
    answer->conformTo(self);
    const auto* h = static_cast<const double*>(self->rawBits());
    auto* out = static_cast<double*>(answer->writableBits());
    // In seconds, 1 h 30 min 15 s gives (1 * 60 + 30) * 60 + 15 = 5415; in hours, 2 h 30 min 36 s
    // gives 2 + 0.5 + 0.01 = 2.51. The parts have no range test, so 90 minutes simply count as an
    // hour and a half.
    for (std::int32_t i = 0; i < n; ++i)
        out[i] = code == FuncCode::HMSTOSEC ? (h[i] * 60 + m[i]) * 60 + s[i] : h[i] + m[i] * (1.0 / 60) + s[i] * (1.0 / 3600);
    return answer.release();
}

}  // namespace qel
