#pragma once

// Reading a menu as the user sees it, for the menu tests.

#include <cstring>
#include <initializer_list>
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

// The object text the item at the end of the path places, as the menu holds it; nil
// when a step is missing.
inline const char* templateAt(MenuView* menu, std::initializer_list<const char*> path) {
    MenuItem* found = nullptr;
    for (const char* step : path) {
        found = nullptr;
        for (int i = 0; menu && i < menu->size(); ++i)
            if (menu->itemAt(i)->str() && std::strcmp(menu->itemAt(i)->str(), step) == 0) found = menu->itemAt(i);
        if (!found) return nullptr;
        menu = found->subMenu();
    }
    return found ? found->arg(1) : nullptr;
}

}  // namespace qel::menutesting
