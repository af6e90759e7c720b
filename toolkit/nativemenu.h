#pragma once

// The drawing driver's own record of one menu, the "native" menu behind a menu object:
// its entries with their labels as shown, command numbers, enabling and check marks.
// The driver draws and tracks menus from these records.

#include <string>
#include <vector>

namespace qel {

class MenuView;

struct NativeMenuEntry {
    enum Type { separator = 0, command = 1, subMenu = 2 };
    int type = separator;
    std::string label;
    int id = 0;                  // command number of a command entry
    MenuView* menu = nullptr;    // the menu a sub-menu entry opens
    bool enabled = true;
    bool checked = false;
};

struct NativeMenu {
    bool popup = false;
    std::vector<NativeMenuEntry> entries;
};

}  // namespace qel
