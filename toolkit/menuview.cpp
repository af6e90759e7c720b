/*
 * Keeps a list of menu items and repeats additions and removals in the drawing driver's menu
 * numbered menuNumber_, so that an index means the same item in both; with no current driver only
 * the list changes. Text is read by parseFrom, which lets a new MenuItem parse itself after each
 * '(' and then takes it in through add. A menu that has been popped up is not destroyed by free
 * but parked in menuviewPending until another such menu is freed or reallyFree is called on it.
 */
#include "toolkit/menuview.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "runtime/classrecord.h"
#include "runtime/collection.h"
#include "runtime/namederrors.h"
#include "runtime/owned.h"
#include "runtime/scmemory.h"
#include "runtime/sctext.h"
#include "toolkit/dispdriver.h"
#include "toolkit/menumap.h"
#include "toolkit/menuitem.h"
#include "toolkit/menureader.h"

namespace qel {

QEL_DEFINE_CLASS(MenuView, nullptr, QEL_METHOD("size", &MenuView::size), QEL_METHOD("add:", &MenuView::add),
                 QEL_METHOD("addSeparator", &MenuView::addSeparator), QEL_METHOD("reallyFree", &MenuView::reallyFree),
                 QEL_METHOD("isVisible", &MenuView::isVisible), QEL_METHOD("readFromString:", &MenuView::readFromString),
                 QEL_METHOD("readFrom:", &MenuView::readFrom));

namespace {

// The menu popped up last: freed only when the next popped-up menu is freed, after the
// command chosen from it has run.
MenuView* menuviewPending = nullptr;

// The label without its '&' marks (the character after one is kept), cut to n bytes.
std::string withoutMarks(const char* label, int n) {
    std::string s;
    for (const char* p = label; *p && static_cast<int>(s.size()) < n; ++p) {
        if (*p == '&') {
            // A '&' that ends the label leaves p on the terminator; without the break the loop's
            // own step would run past it.
            if (!*++p) break;
        }
        s += *p;
    }
    return s;
}

}  // namespace

MenuView* MenuView::pendingPopUp() { return menuviewPending; }

// At most one menu is parked. If A and then B are popped up and freed, A waits until B's free,
// which parks B and destroys A. Freeing the parked menu again changes nothing.
Object* MenuView::free() {
    if (!poppedUp_) return reallyFree();
    MenuView* previous = menuviewPending;
    menuviewPending = this;
    if (previous && previous != this) previous->reallyFree();
    return nullptr;
}

Object* MenuView::reallyFree() {
    // Destroying the parked menu directly must also unpark it, or the next free of a popped-up
    // menu would destroy it a second time.
    if (menuviewPending == this) menuviewPending = nullptr;
    if (menuNumber_ && currentDispDriver) currentDispDriver->deleteMenu(menuNumber_);
    if (items_) {
        for (int i = items_->size() - 1; i >= 0; --i) items_->at(i)->free();
        items_->free();
        items_ = nullptr;
    }
    menuNumber_ = 0;
    sc_free(title_);
    title_ = nullptr;
    return DepObject::free();
}

Object* MenuView::copy() const {
    auto* twin = static_cast<MenuView*>(DepObject::copy());
    // Whatever the base copy put in these fields is replaced before anything below can raise, so
    // that reallyFree on the twin cannot reach this menu's items, number or title.
    twin->items_ = nullptr;
    twin->poppedUp_ = 0;
    twin->menuNumber_ = 0;
    twin->title_ = title_ ? sc_strdup(title_) : nullptr;
    // A copy that runs out of menu numbers part-way raises with nothing of it left behind;
    // this menu keeps its own number and items.
    try {
        // The number comes before the items, because add enters each one in the driver under
        // menuNumber_.
        if (currentDispDriver)
            twin->menuNumber_ = static_cast<std::int16_t>(currentDispDriver->newMenuPopup(twin, isPopUp()));
        for (int i = 0; i < size(); ++i) twin->add(static_cast<MenuItem*>(itemAt(i)->copy()));
    } catch (...) {
        twin->reallyFree();
        throw;
    }
    return twin;
}

void MenuView::addNative(MenuItem* item, int position, bool insert) {
    DispDriver* d = currentDispDriver;
    if (!d) return;
    const char* text = menuLabelText(item->str());
    // An item without text goes in as type 0 even if it has a submenu; with text it is type 2 when
    // it has a submenu and type 1 otherwise.
    const int type = !text ? 0 : item->subMenu() ? 2 : 1;
    MenuView* sub = type == 2 ? item->subMenu() : nullptr;
    if (insert)
        d->insertMenuItemOfTypeWithNameWithMenuIDInMenuAtIndex(type, text, sub, menuNumber_, position);
    else
        d->addMenuItemOfTypeWithNameWithMenuIDToMenu(type, text, sub, menuNumber_);
}

// Each menu owns 64 command numbers; a further item would answer for the next menu's.
// The menu takes the item either way, so a refused one is freed here.
void MenuView::checkRoomFor(MenuItem* item) {
    // Tested before the item goes in: with 63 items one more is taken, with 64 it is refused.
    if (!items_ || items_->size() < menuItemsPerMenu) return;
    item->free();
    raiseNamed(this, NamedError::tooManyMenuItems);
}

MenuView* MenuView::add(MenuItem* item) {
    checkRoomFor(item);
    if (!items_) items_ = Collection::new_();
    items_->add(item);
    item->parentMenu(this);
    addNative(item, items_->size() - 1, false);
    return this;
}

MenuView* MenuView::addSeparator() { return add(MenuItem::new_()); }

MenuView* MenuView::insertSeparatorAt(int i) {
    MenuItem* item = MenuItem::new_();
    insertItemAtIndex(item, static_cast<std::int16_t>(i));
    // An index out of range leaves the item with the caller, and its parent menu tells whether it
    // was taken. When the menu is full the raise skips this line, the item being freed already.
    if (item->parentMenu() != this) item->free();
    return this;
}

MenuView* MenuView::insertItemAtIndex(MenuItem* item, std::int16_t i) {
    if (!items_) items_ = Collection::new_();
    // The size itself is a valid index and appends: a menu of three items takes 0 to 3. This test
    // precedes the room check, so a bad index never frees the item, even in a full menu.
    if (i < 0 || i > items_->size()) return this;
    checkRoomFor(item);
    items_->atInsert(i, item);
    item->parentMenu(this);
    addNative(item, i, true);
    return this;
}

MenuItem* MenuView::removeItemAtIndex(int i) {
    if (!items_ || i < 0 || i >= items_->size()) return nullptr;
    auto* item = static_cast<MenuItem*>(items_->removeAt(i));
    if (currentDispDriver) currentDispDriver->deleteMenuItemFromAtIndex(menuNumber_, i);
    return item;
}

MenuView* MenuView::deleteItemAtIndex(int i) {
    if (MenuItem* item = removeItemAtIndex(i)) item->free();
    return this;
}

MenuView* MenuView::addContentsOf(Collection* items) {
    for (int i = 0; items && i < items->size(); ++i) {
        auto* c = static_cast<MenuItem*>(items->at(i)->copy());
        // Read before add gives the copy a new parent menu, then set on the copy itself, so the
        // old receiver holds.
        Object* r = c->receiver();
        add(c);
        c->receiver(r);
    }
    return this;
}

MenuView* MenuView::appendMenu(MenuView* m) { return addContentsOf(m ? m->menuItems() : nullptr); }

Object* MenuView::at(int i) const { return itemAt(i); }

MenuView* MenuView::subMenuViewAt(int i) const {
    MenuItem* item = itemAt(i);
    return item ? item->subMenu() : nullptr;
}

MenuItem* MenuView::itemAt(int i) const {
    return items_ && i >= 0 && i < items_->size() ? static_cast<MenuItem*>(items_->at(i)) : nullptr;
}

int MenuView::size() const { return items_ ? items_->size() : 0; }

MenuItem* MenuView::findMenuItemNamedNumCharsToMatch(const char* name, std::int16_t n) const {
    const int i = offsetOfMenuItemNamedNumCharsToMatch(name, n);
    return i < 0 ? nullptr : itemAt(i);
}

// The first match wins, and items without a label are passed over. Both sides count only to n:
// "Save" with n = 4 finds "&Save As", whose label is cut to "Save", but not "Sav".
int MenuView::offsetOfMenuItemNamedNumCharsToMatch(const char* name, std::int16_t n) const {
    for (int i = 0; name && i < size(); ++i) {
        const char* label = itemAt(i)->str();
        if (label && std::strncmp(withoutMarks(label, n).c_str(), name, n) == 0) return i;
    }
    return -1;
}

MenuView* MenuView::parentItem(MenuItem* item) {
    parentItem_ = item;
    return this;
}

MenuView* MenuView::receiver(Object* r) {
    receiver_ = r;
    return this;
}

Object* MenuView::receiver() const {
    if (receiver_) return receiver_;
    return parentItem_ ? parentItem_->receiver() : nullptr;
}

MenuView* MenuView::title(const char* text) {
    char* old = title_;
    // Copied before the old title is freed, so that text may be this menu's own title.
    title_ = text ? sc_strdup(text) : nullptr;
    sc_free(old);
    return this;
}

MenuView* MenuView::enableTitleBar() {
    titleBarEnabled_ = 1;
    return this;
}

MenuView* MenuView::disableTitleBar() {
    titleBarEnabled_ = 0;
    return this;
}

// Items without a label do not count, so a menu of separators alone is not visible.
bool MenuView::isVisible() const {
    for (int i = 0; i < size(); ++i)
        if (itemAt(i)->str() && itemAt(i)->isVisible()) return true;
    return false;
}

MenuView* MenuView::performMenuAt(PackedPoint p) { return performMenuAtSysMenuOwner(p, nullptr); }

MenuView* MenuView::performMenuAtSysMenuOwner(PackedPoint p, View* owner) {
    // Set before the driver is called, so that a free arriving while the menu is up parks it
    // instead of destroying it.
    poppedUp_ = 1;
    if (currentDispDriver)
        currentDispDriver->popupMenuAtSysMenuOwnerWithTitle(menuNumber_, p, owner, titleBarEnabled_ ? title_ : nullptr);
    return this;
}

MenuView* MenuView::parseFrom(MenuReader* reader) {
    if (!menuNumber_ && currentDispDriver)
        menuNumber_ = static_cast<std::int16_t>(currentDispDriver->newMenuPopup(this, isPopUp()));
    // Counts the items whose ')' is still to come. For "( ... ) )" it goes to 1, back to 0, then
    // to -1: the last ')' belongs to whoever called, and is pushed back for them.
    int open = 0;
    while (const char* token = menuNextToken(reader)) {
        switch (token[0]) {
        case '(': {
            MenuItem* item = MenuItem::new_();
            try {
                item->parseFrom(reader);
            } catch (...) {
                item->free();
                throw;
            }
            // Outside the try, because add frees a refused item itself and the handler would free
            // it again.
            add(item);
            ++open;
            break;
        }
        case ')':
            if (--open < 0) {
                menuPushBackToken();
                return this;
            }
            break;
        case '[': {
            // "[separator]" arrives as one word, leaving "separator]" after the bracket, hence the
            // comparison of 9 characters only; in "[ separator ]" the word is the next token.
            // Other bracketed words are ignored.
            const char* word = token[1] ? token + 1 : menuNextToken(reader);
            if (word && std::strncmp(word, "separator", 9) == 0) addSeparator();
            break;
        }
        case ']': break;
        case '#': menuSkipLine(reader); break;
        // Items added before the raise stay in the menu.
        default: raiseNamed(this, NamedError::menuParseError);
        }
    }
    return this;
}

// Parses, then drops one more token: that clears a push-back the parse left, also
// when it ended by an error.
MenuView* MenuView::read(MenuReader* reader) {
    try {
        parseFrom(reader);
    } catch (...) {
        menuNextToken(reader);
        menuFreeReader(reader);
        throw;
    }
    // The push-back flag outlives the reader: left set, it would make the next text begin with
    // this one's ')'. The reader is still needed here, since without a push-back the call reads
    // from it.
    menuNextToken(reader);
    menuFreeReader(reader);
    return this;
}

MenuView* MenuView::readFrom(const char* path) {
    const int fd = path ? ::open(path, O_RDONLY | O_CLOEXEC) : -1;
    if (fd < 0) return nullptr;
    // Freeing the reader leaves the descriptor open, so it is closed here on both ways out.
    try {
        read(menuReaderOnFile(fd));
    } catch (...) {
        ::close(fd);
        throw;
    }
    ::close(fd);
    return this;
}

MenuView* MenuView::readFromString(const char* text) { return read(menuReaderOnText(text ? text : "")); }

MenuView* MenuView::newOn(Object* receiver, const char* text) {
    Owned<MenuView> menu(MenuView::new_());
    menu->receiver(receiver);
    menu->readFromString(text);
    return menu.release();
}

}  // namespace qel
