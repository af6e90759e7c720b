#pragma once

// Editing a list of texts one per line in a modal box with OK and Cancel: an indexed
// value field over a one-dimensional text array, with a vertical scroll bar, sized to
// the texts.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/packedpoint.h"

namespace qel {

// Where the box goes on the screen, given its outside extent; without one it stays where
// the toolkit puts a dialog.
using LinesBoxPlace = std::function<PackedPoint(PackedPoint extent)>;

// The texts accepted, but for the empty ones at the end that the Return after the last
// entry leaves; nothing after Cancel. An empty list is shown as one empty text.
std::optional<std::vector<std::string>> editLinesInBox(const char* title, const std::vector<std::string>& lines,
                                                       const LinesBoxPlace& place);

}  // namespace qel
