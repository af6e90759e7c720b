// Fuzz target of the readers of typed text of every scalar value type. The first byte
// picks the type from its low three bits (Int16, Int32, Real, Coord, Enum, Text, TimeStamp,
// round the list) and a Coord's field count from the rest; the other bytes are the text.
// Bad input may raise numbered errors; it must never crash or leak. A value that reads
// must print as text that reads back to the same value.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/fuzzinput.h"
#include "fuzz/quietruntime.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/owned.h"
#include "values/coord.h"
#include "values/enum.h"
#include "values/timestamp.h"

namespace qel {
namespace {

// Numbers print in full precision: what reads back must be the very same bits, NaN aside.
bool same(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

template <class T>
void readInteger(const char* type, const char* text) {
    Owned<Container> value(Container::ofTypeStr(type));
    T first = 0;
    bool read = false;
    escGuard(
        [&] {
            first = *static_cast<const T*>(value->revertFromStr(text));
            read = true;
        },
        [](int) { errClear(); });
    if (!read) return;
    const std::string printed = value->convertToStr(&first);
    bool again = false;
    escGuard(
        [&] {
            if (*static_cast<const T*>(value->revertFromStr(printed.c_str())) != first) std::abort();
            again = true;
        },
        [](int) { errClear(); });
    if (!again) std::abort();
}

// The fields of a Real (1) or a Coord (2 to 10) read, printed and read again.
void readReals(const char* type, int fields, const char* text) {
    Owned<Container> value(Container::ofTypeStr(type));
    double first[10] = {};
    bool read = false;
    escGuard(
        [&] {
            if (fields > 1) value->numExplicitFields(static_cast<std::int16_t>(fields));
            std::memcpy(first, value->revertFromStr(text), sizeof(double) * static_cast<std::size_t>(fields));
            read = true;
        },
        [](int) { errClear(); });
    if (!read) return;
    // Infinities and NaN have no decimal text that reads back.
    for (int i = 0; i < fields; ++i)
        if (!std::isfinite(first[i])) return;
    const std::string printed = value->convertToStrUsing(first, "%.17G", 4096);
    bool again = false;
    escGuard(
        [&] {
            const auto* second = static_cast<const double*>(value->revertFromStr(printed.c_str()));
            for (int i = 0; i < fields; ++i)
                if (!same(second[i], first[i])) std::abort();
            again = true;
        },
        [](int) { errClear(); });
    if (!again) std::abort();
}

void readEnum(const char* text) {
    Owned<Enum> value(Enum::new_());
    for (const char* choice : {"Red", "Green", "Blue", "Dark Red", "10", "x y"}) value->addEnumStr(choice);
    std::int16_t first = -1;
    escGuard([&] { first = *static_cast<const std::int16_t*>(value->revertFromStr(text)); }, [](int) { errClear(); });
    if (first < 0) return;
    const std::string printed = value->convertToStr(&first);
    std::int16_t second = -1;
    escGuard([&] { second = *static_cast<const std::int16_t*>(value->revertFromStr(printed.c_str())); },
             [](int) { errClear(); });
    if (second != first) std::abort();
}

void readText(const char* text) {
    Owned<Container> value(Container::ofTypeStr("Text"));
    const std::string printed = value->convertToStr(value->revertFromStr(text));
    if (printed != text) std::abort();
    // A caller's format takes the text through the printf gate.
    value->convertToStrUsing(value->revertFromStr(text), "[%-12.5s]", 4096);
}

// Moments print to the second in the local zone: a whole second of the scale must read
// back to itself.
void readTimeStamp(const char* text) {
    double first = NAN;
    escGuard([&] { first = *TimeStamp::revertFromStrClass(text); }, [](int) { errClear(); });
    if (!std::isfinite(first) || first < 0 || first > 1e12) return;
    first = std::floor(first);
    const std::string printed = TimeStamp::convertToStrClass(&first);
    double second = NAN;
    escGuard([&] { second = *TimeStamp::revertFromStrClass(printed.c_str()); }, [](int) { errClear(); });
    if (second != first) std::abort();
}

}  // namespace
}  // namespace qel

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qel;
    startQuietRuntime();
    if (size < 1) return 0;
    const std::string input = cTextOf(data + 1, size - 1);
    const char* text = input.c_str();
    switch (data[0] & 7) {
    case 0: readInteger<std::int16_t>("Int16", text); break;
    case 1: readInteger<std::int32_t>("Int32", text); break;
    case 2: readReals("Real", 1, text); break;
    case 3: readReals("Coord", 2 + (data[0] >> 3) % 9, text); break;
    case 4: readEnum(text); break;
    case 5: readText(text); break;
    default: readTimeStamp(text); break;
    }
    return 0;
}
