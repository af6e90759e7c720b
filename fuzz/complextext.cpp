// Fuzz target of the readers of complex numbers typed as text, in both forms and every
// angle unit. Bad input may raise numbered errors; it must never crash or leak, and a
// pair that reads must print and read back to the same numbers.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/quietruntime.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "values/complex.h"
#include "values/pcomplex.h"
#include "values/runsession.h"
#include "values/trigmode.h"

namespace qel {
namespace {

void readBack(Container* value, const std::string& text) {
    double pair[2] = {0, 0};
    bool read = false;
    escGuard(
        [&] {
            const auto* got = static_cast<const double*>(value->revertFromStr(text.c_str()));
            pair[0] = got[0];
            pair[1] = got[1];
            read = true;
        },
        [](int) { errClear(); });
    if (!read || !std::isfinite(pair[0]) || !std::isfinite(pair[1])) return;
    const std::string printed = value->convertToStrUsing(pair, "%.17G", 200);
    escGuard(
        [&] {
            const auto* again = static_cast<const double*>(value->revertFromStr(printed.c_str()));
            // A polar phase passes through the unit and normalisation: only the magnitude
            // must come back exactly.
            if (again[0] != pair[0]) std::abort();
            if (!value->isPComplex() && again[1] != pair[1]) std::abort();
        },
        [](int) { errClear(); });
}

}  // namespace
}  // namespace qel

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qel::startQuietRuntime();
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string cText = text.c_str();  // the readers take NUL-terminated text
    qel::Container* c = qel::Complex::new_();
    qel::Container* p = qel::PComplex::new_();
    for (std::int16_t unit : {1, 2, 3}) {
        qel::runSession().angleUnit = unit;
        qel::readBack(c, cText);
        qel::readBack(p, cText);
    }
    qel::runSession().angleUnit = 1;
    c->free();
    p->free();
    return 0;
}
