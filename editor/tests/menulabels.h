#pragma once

// Reading a menu as the user sees it, for the menu tests.

#include <string>

#include "toolkit/menuitem.h"
#include "toolkit/menuview.h"

namespace qel::menutesting {

// The labels as shown ("-" a separator), sub-menus in brackets.
inline std::string labels(MenuView* menu) {
    std::string out;
    for (int i = 0; i < menu->size(); ++i) {
        MenuItem* item = menu->itemAt(i);
        if (!out.empty()) out += "|";
        out += item->str() ? item->str() : "-";
        if (item->subMenu()) out += "[" + labels(item->subMenu()) + "]";
    }
    return out;
}

// The item of that label, sub-menus searched first.
inline MenuItem* itemLabelled(MenuView* menu, const std::string& label) {
    for (int i = 0; i < menu->size(); ++i) {
        MenuItem* item = menu->itemAt(i);
        if (item->subMenu())
            if (MenuItem* inner = itemLabelled(item->subMenu(), label)) return inner;
        if (item->str() && label == item->str()) return item;
    }
    return nullptr;
}

}  // namespace qel::menutesting
