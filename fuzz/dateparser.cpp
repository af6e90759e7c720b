// Fuzz target of the date parser: the input is read as a free-text date, a time of day
// and a span, at a fixed moment and in a zone with daylight saving. Bad input may raise
// numbered errors; it must never crash, hang or leak, and every moment it answers lies on
// the scale the date texts can show.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>

#include "fuzz/quietruntime.h"
#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "values/dateparser.h"
#include "values/tsformat.h"

namespace qel {
namespace {

void parse(const std::string& text, bool deltaTime) {
    // Wednesday 14 January 2026, 15:20:30 UTC.
    const double now = tsDayNumber(14, 1, 2026) * 86400.0 + 55230;
    escGuard(
        [&] {
            const double at = tsParseDate(text.c_str(), deltaTime, now, Object::classRecord());
            if (!std::isfinite(at) || std::fabs(at) / 86400 > 2147483647.0) std::abort();
            if (!deltaTime && at >= 0) tsFormatDate(at, 1, Object::classRecord());
        },
        [](int) { errClear(); });
}

}  // namespace
}  // namespace qel

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qel::startQuietRuntime();
    static const bool zoned = [] {
        setenv("TZ", "EST5EDT,M3.2.0,M11.1.0", 1);
        tzset();
        return true;
    }();
    (void)zoned;
    // The parser reads up to the first NUL, as every caller hands it a C text.
    const std::string text(reinterpret_cast<const char*>(data), size);
    qel::parse(text, false);
    qel::parse(text, true);
    return 0;
}
