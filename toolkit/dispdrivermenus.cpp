/*
 * Keeps native menus in step with the MenuView objects they mirror and turns a chosen command back
 * into a MenuItem. A NativeMenu lives in the driver's menu map under a number, and its command
 * entries carry an id made from that number and their position. Inserting and deleting therefore
 * renumber what follows, and a pop-up has its states copied by position just before it is shown.
 * The id of a choice goes to menuCommand, which takes it apart and sends the item as an input
 * message.
 */
#include <algorithm>
#include <memory>
#include <string>

#include "runtime/collection.h"
#include "runtime/msgruntime.h"
#include "toolkit/dispdriver.h"
#include "toolkit/inputevent.h"
#include "toolkit/menuitem.h"
#include "toolkit/menumap.h"
#include "toolkit/menuview.h"
#include "toolkit/nativemenu.h"
#include "toolkit/popupmenu.h"

namespace qel {

namespace {

// Positions beyond the menu object's item count keep their numbers.
void renumberFrom(NativeMenu* m, int number, int position, int itemCount) {
    const int end = std::min(itemCount, static_cast<int>(m->entries.size()));
    for (int i = position; i < end; ++i)
        if (m->entries[i].type == NativeMenuEntry::command) m->entries[i].id = menuCommandNumber(number, i);
}

NativeMenuEntry entryOf(int type, const char* label, MenuView* menu) {
    NativeMenuEntry e;
    e.type = type;
    if (label && type != NativeMenuEntry::separator) e.label = label;
    e.menu = type == NativeMenuEntry::subMenu ? menu : nullptr;
    return e;
}

}  // namespace

MenuMap* DispDriver::menuMap() {
    if (!menuMap_) menuMap_ = MenuMap::new_();
    return menuMap_;
}

// Menu numbers start at 1, so the loop includes capacity itself. Each NativeMenu is deleted here,
// before the map that holds the bare pointers goes.
void DispDriver::freeMenus() {
    if (!menuMap_) return;
    for (int n = 1; n <= menuMap_->capacity(); ++n) delete static_cast<NativeMenu*>(menuMap_->delete_(n));
    menuMap_->free();
    menuMap_ = nullptr;
}

int DispDriver::newMenuPopup(MenuView* menu, bool popup) {
    auto m = std::make_unique<NativeMenu>();
    m->popup = popup;
    // The unique_ptr still owns the menu during addHandle, so an exception there frees it; release
    // comes only once the map holds the pointer.
    const int number = menuMap()->addHandle(menu, m.get());
    m.release();
    return number;
}

void DispDriver::deleteMenu(int number) {
    delete static_cast<NativeMenu*>(menuMap()->delete_(number));
    if (number == mainMenu_) mainMenu_ = 0;
}

void DispDriver::setMainMenu(int number) { mainMenu_ = number; }

NativeMenu* DispDriver::nativeMenu(int number) { return static_cast<NativeMenu*>(menuMap()->handleFromNumber(number)); }

void DispDriver::addMenuItemOfTypeWithNameWithMenuIDToMenu(int type, const char* label, MenuView* menu, int number) {
    NativeMenu* m = nativeMenu(number);
    if (!m || type < 0 || type > 2) return;
    NativeMenuEntry e = entryOf(type, label, menu);
    if (type == NativeMenuEntry::command) {
        const MenuView* owner = menuMap()->idFromNumber(number);
        // Counts on the MenuView already holding the new item as its last one: with three items
        // the entry gets position 2.
        e.id = menuCommandNumber(number, (owner ? owner->size() : 0) - 1);
    }
    m->entries.push_back(e);
}

void DispDriver::insertMenuItemOfTypeWithNameWithMenuIDInMenuAtIndex(int type, const char* label, MenuView* menu,
                                                                     int number, int position) {
    NativeMenu* m = nativeMenu(number);
    if (!m || type < 0 || type > 2 || position < 0) return;
    position = std::min(position, static_cast<int>(m->entries.size()));
    NativeMenuEntry e = entryOf(type, label, menu);
    if (type == NativeMenuEntry::command) e.id = menuCommandNumber(number, position);
    m->entries.insert(m->entries.begin() + position, e);
    const MenuView* owner = menuMap()->idFromNumber(number);
    // Entries behind the new one have moved up: after an insert at 1, the old entries 1 and 2
    // stand at 2 and 3, and their ids must follow or menuCommand would pick the wrong item.
    renumberFrom(m, number, position + 1, owner ? owner->size() : 0);
}

void DispDriver::deleteMenuItemFromAtIndex(int number, int position) {
    NativeMenu* m = nativeMenu(number);
    if (!m || position < 0 || position >= static_cast<int>(m->entries.size())) return;
    m->entries.erase(m->entries.begin() + position);
    const MenuView* owner = menuMap()->idFromNumber(number);
    renumberFrom(m, number, position, owner ? owner->size() : 0);
}

void DispDriver::updateMenuStates(int number) {
    NativeMenu* m = nativeMenu(number);
    const MenuView* menu = menuMap()->idFromNumber(number);
    if (!m || !menu) return;
    for (int i = 0; i < menu->size() && i < static_cast<int>(m->entries.size()); ++i) {
        MenuItem* item = menu->itemAt(i);
        if (!item->str()) continue;
        m->entries[i].enabled = item->isVisible();
        m->entries[i].checked = item->isChecked();
    }
}

// The quotient of the id is the menu's number, the remainder the item's position. True means that
// the message was sent, not that anything acted on it.
bool DispDriver::menuCommand(int id) {
    const MenuView* menu = menuMap()->idFromNumber(id / menuItemsPerMenu);
    MenuItem* item = menu ? menu->itemAt(id % menuItemsPerMenu) : nullptr;
    if (!item) return false;
    InputMessageArgs args;
    args.commandItem = item;
    windowInputMessage(this, InputMessage::menuCommand, args);
    return true;
}

// Tracks the menu on the driver itself; a title shows as a greyed first entry and a
// separator while the menu is up.
void DispDriver::popupMenuAtSysMenuOwnerWithTitle(int number, PackedPoint p, View* owner, const char* title) {
    clearPendingEvents();
    NativeMenu* m = nativeMenu(number);
    if (!m) return;
    // States are matched by position, so this must come before a title shifts the entries by two.
    updateMenuStates(number);
    if (title) {
        // The title is shown as written: an '&' in it marks no key.
        std::string text = "*** ";
        for (const char* c = title; *c; ++c) text += *c == '&' ? "&&" : std::string(1, *c);
        NativeMenuEntry heading = entryOf(NativeMenuEntry::command, (text + " ***").c_str(), nullptr);
        heading.enabled = false;
        // The two extra entries leave the ids of the others unchanged, so a choice still leads to
        // the right item.
        m->entries.insert(m->entries.begin(), {heading, entryOf(NativeMenuEntry::separator, nullptr, nullptr)});
    }
    if (owner && owner->respondsTo("depressSysMenuButton")) msgSend(owner, "depressSysMenuButton");
    inputLatches.menuActive = currentEvent.kind == EventKind::leftButtonDown;
    PopUpMenu* shown = PopUpMenu::showOn(this, m, p);
    // Runs on both ways out of the tracking and takes off exactly the two entries a title put in
    // front.
    auto restore = [&] {
        inputLatches.menuActive = false;
        shown->free();
        if (owner && owner->respondsTo("releaseSysMenuButton")) msgSend(owner, "releaseSysMenuButton");
        if (title) m->entries.erase(m->entries.begin(), m->entries.begin() + 2);
    };
    int chosen = 0;
    try {
        chosen = shown->track();
    } catch (...) {
        restore();
        throw;
    }
    restore();
    // Comes after restore, so the command starts with the pop-up freed and the entries back in
    // place; 0 means there is no command to send.
    if (chosen) menuCommand(chosen);
}

}  // namespace qel
