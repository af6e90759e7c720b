#pragma once

// The faults a test asks for through the control socket.

#include <optional>
#include <string_view>

namespace qel::qelsim {

enum class Fault {
#define X(name, word) name,
#include "tools/qelsim/faults.def"
#undef X
};

std::optional<Fault> faultNamed(std::string_view word);

}  // namespace qel::qelsim
