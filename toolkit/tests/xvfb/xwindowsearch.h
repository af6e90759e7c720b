#pragma once

// Finds a window on the X server the way `xdotool search --onlyvisible` does, but survives
// windows that vanish while the tree is walked: xdotool ends on the first BadWindow, so a
// program that opens and closes windows can hide another's window from it for as long as
// it keeps doing so.

#include <string>
#include <vector>

namespace qel {

enum class WindowField { name, windowClass };

// The first viewable window whose title (or WM_CLASS class) matches the extended regular
// expression, ignoring case; 0 when none does or the server cannot be reached.
unsigned long findVisibleWindow(const std::string& pattern, WindowField field = WindowField::name);

// The titles of the viewable windows that have one, in the order of the tree.
std::vector<std::string> visibleWindowTitles();

}  // namespace qel
