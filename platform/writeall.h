#pragma once

// Writing a whole text to a descriptor, through short writes and interruptions.

#include <string_view>

namespace qel {

// Writes all of text to fd; false on any failure (a full disk, a closed pipe).
bool writeAll(int fd, std::string_view text);
// The same at a position of a file, leaving the descriptor's own position alone.
bool writeAllAt(int fd, std::string_view text, long long offset);

}  // namespace qel
