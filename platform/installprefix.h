#pragma once

// Where the running program is installed, for a machine without an installer's record.

#include <string>
#include <string_view>

namespace qel {

// The folder above the program's "bin" folder; the program's own folder when that is
// not named "bin"; empty when the program's path cannot be read.
std::string installPrefix();

// The same for the absolute path of a program.
std::string installPrefixOf(std::string_view program);

}  // namespace qel
