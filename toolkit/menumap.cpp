/*
 * Keeps a growing array that pairs each menu with a handle and names the pair by slot index plus
 * 1. A slot is free when its menu is null, so addHandle relies on expand and delete_ to leave
 * unused slots zeroed. Lookups scan or index the array and answer null or 0 for what is absent;
 * the menus and handles themselves are not freed here.
 */
#include "toolkit/menumap.h"

#include <algorithm>

#include "runtime/classrecord.h"
#include "runtime/namederrors.h"
#include "runtime/scmemory.h"

namespace qel {

QEL_DEFINE_CLASS(MenuMap, nullptr, QEL_METHOD("expand", &MenuMap::expand), QEL_METHOD("delete:", &MenuMap::delete_),
                 QEL_METHOD("idFromNumber:", &MenuMap::idFromNumber),
                 QEL_METHOD("numberFromId:", &MenuMap::numberFromId));

Object* MenuMap::free() {
    sc_free(slots_);
    slots_ = nullptr;
    return DepObject::free();
}

void MenuMap::expand() {
    // Capacity goes 10, 20, 40 up to 640 and then 1023, since 1023 * 64 + 63 = 65535 is the
    // largest 16-bit command.
    const int grown = std::min(capacity_ == 0 ? 10 : capacity_ * 2, maxMenus);
    auto* bigger = static_cast<Slot*>(sc_calloc(grown, sizeof(Slot)));
    for (int i = 0; i < capacity_; ++i) bigger[i] = slots_[i];
    sc_free(slots_);
    slots_ = bigger;
    capacity_ = static_cast<std::int16_t>(grown);
}

int MenuMap::addHandle(MenuView* menu, void* handle) {
    int i = 0;
    while (i < capacity_ && slots_[i].menuId) ++i;
    // With 10 slots full, i is 10; after expand that is the first new, zeroed slot, so the menu
    // gets number 11.
    if (i == capacity_) {
        if (capacity_ >= maxMenus) raiseNamed(this, NamedError::tooManyMenus);
        expand();
    }
    slots_[i] = {menu, handle};
    return i + 1;
}

MenuView* MenuMap::idFromNumber(int number) const {
    return number >= 1 && number <= capacity_ ? slots_[number - 1].menuId : nullptr;
}

void* MenuMap::handleFromNumber(int number) const {
    return number >= 1 && number <= capacity_ ? slots_[number - 1].handle : nullptr;
}

MenuView* MenuMap::idFromHandle(const void* handle) const {
    const int n = numberFromHandle(handle);
    return n ? slots_[n - 1].menuId : nullptr;
}

void* MenuMap::handleFromId(const MenuView* menu) const {
    const int n = numberFromId(menu);
    return n ? slots_[n - 1].handle : nullptr;
}

int MenuMap::numberFromId(const MenuView* menu) const {
    // The null check matters: a free slot holds null and would match.
    for (int i = 0; menu && i < capacity_; ++i)
        if (slots_[i].menuId == menu) return i + 1;
    return 0;
}

int MenuMap::numberFromHandle(const void* handle) const {
    for (int i = 0; handle && i < capacity_; ++i)
        if (slots_[i].handle == handle) return i + 1;
    return 0;
}

void* MenuMap::delete_(int number) {
    if (number < 1 || number > capacity_ || !slots_[number - 1].handle) return nullptr;
    void* handle = slots_[number - 1].handle;
    slots_[number - 1] = {nullptr, nullptr};
    return handle;
}

}  // namespace qel
