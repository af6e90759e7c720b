#pragma once

// The main window's menu bar in the menu-definition language: eleven pull-down menus,
// their commands with enabling and check-mark tests, and the items that create objects,
// each carrying its object's component block. A replacement menu file may be a
// modified copy; the main window finds its places by the labels written here.

namespace qel {

extern const char defaultMenuText[];

}  // namespace qel
