#pragma once

// The drawing driver's table of menus: it links each menu object to the driver's record
// of that menu and gives it a number, the slot index plus 1. Freed slots are reused
// first, so numbers stay small: a command number is the menu number times 64 plus the
// item's position.

#include <cstdint>

#include "runtime/depobject.h"

namespace qel {

class MenuView;

class MenuMap : public DepObject {
    QEL_CLASS(MenuMap, DepObject)
public:
    struct Slot {
        MenuView* menuId;
        void* handle;
    };

    Object* free() override;

    // The number of the slot used; 999 when every number a command can carry is taken.
    int addHandle(MenuView* menu, void* handle);
    void expand();
    // Nil below 1 or above the capacity.
    MenuView* idFromNumber(int number) const;
    void* handleFromNumber(int number) const;
    MenuView* idFromHandle(const void* handle) const;
    void* handleFromId(const MenuView* menu) const;
    // 0 when absent.
    int numberFromId(const MenuView* menu) const;
    int numberFromHandle(const void* handle) const;
    // The handle of the slot, which is cleared; nil (nothing cleared) out of range or
    // for a slot without a handle.
    void* delete_(int number);
    int capacity() const { return capacity_; }

private:
    Slot* slots_ = nullptr;
    std::int16_t capacity_ = 0;
};

// Commands of menus: 16 bits, up to 64 positions in each of up to 1023 menus.
inline constexpr int menuItemsPerMenu = 64;
inline constexpr int maxMenus = 1023;
inline int menuCommandNumber(int menuNumber, int position) { return menuNumber * menuItemsPerMenu + position; }

}  // namespace qel
