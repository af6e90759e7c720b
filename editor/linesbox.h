#pragma once

// Editing a list of texts one per line in a modal box with OK and Cancel, at a given
// place on the screen.

#include <optional>
#include <string>
#include <vector>

#include "toolkit/packedpoint.h"

namespace qel {

// The lines accepted, but for the empty lines at the end that the Return after the
// last entry leaves; nothing after Cancel.
std::optional<std::vector<std::string>> editLinesInBox(const char* title, const std::vector<std::string>& lines,
                                                       PackedPoint origin);

}  // namespace qel
