/*
 * Finds a fault by comparing the word with each entry of faults.def; an unknown word gives
 * nullopt.
 */
#include "tools/qelsim/fault.h"

namespace qel::qelsim {

std::optional<Fault> faultNamed(std::string_view word) {
#define X(name, text) \
    if (word == text) return Fault::name;
#include "tools/qelsim/faults.def"
#undef X
    return std::nullopt;
}

}  // namespace qel::qelsim
