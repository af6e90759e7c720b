/*
 * Maps a guard type to its printed name through a table laid out in enum order.
 */
#include "engine/guard.h"

#include <iterator>

namespace qel {

const char* guardTypeName(GuardType type) {
    static const char* const names[] = {
        "conditionalPinGuard", "errorGuard", "noErrorGuard", "contextOutGuard", "junctionPinGuard",
        "ranOnceGuard",        "nextGuard",  "breakGuard",   "nopGuard",
    };
    // A negative value wraps to a huge index, so the one bound check covers it.
    const auto i = static_cast<std::size_t>(type);
    return i < std::size(names) ? names[i] : "unknown guard type";
}

}  // namespace qel
