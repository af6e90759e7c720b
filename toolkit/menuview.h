#pragma once

// A menu: the list of items that mirrors one menu of the drawing driver, which numbers
// it in its menu map. Menus are read from menu-definition text, edited by their owners
// and popped up at a point; a popped-up menu outlives its free until the next one, so
// that the command chosen from it can still run.

#include <cstdint>

#include "runtime/depobject.h"
#include "toolkit/packedpoint.h"

namespace qel {

class Collection;
class MenuItem;
class View;
struct MenuReader;

class MenuView : public DepObject {
    QEL_CLASS(MenuView, DepObject)
public:
    Object* free() override;
    Object* copy() const override;
    Object* reallyFree();

    virtual bool isPopUp() const { return true; }
    const char* descriptionStr() const { return nullptr; }

    MenuView* add(MenuItem* item);
    MenuView* addSeparator();
    MenuView* insertSeparatorAt(int i);
    // Out of range (below 0, above size): nothing happens and the item stays the caller's.
    MenuView* insertItemAtIndex(MenuItem* item, std::int16_t i);
    // The removed item, now the caller's; nil for an invalid index.
    MenuItem* removeItemAtIndex(int i);
    MenuView* deleteItemAtIndex(int i);
    // Appends copies that keep sending to the receiver of the menu they came from.
    MenuView* addContentsOf(Collection* items);
    MenuView* appendMenu(MenuView* m);

    virtual Object* at(int i) const;
    virtual MenuView* subMenuViewAt(int i) const;
    MenuItem* itemAt(int i) const;
    int size() const;
    Collection* menuItems() const { return items_; }
    // By the label without its '&' marks, over n characters.
    MenuItem* findMenuItemNamedNumCharsToMatch(const char* name, std::int16_t n) const;
    int offsetOfMenuItemNamedNumCharsToMatch(const char* name, std::int16_t n) const;

    MenuView* parentItem(MenuItem* item);
    MenuItem* parentItem() const { return parentItem_; }
    MenuView* receiver(Object* r);
    Object* receiver() const;
    MenuView* title(const char* text);
    const char* title() const { return title_; }
    MenuView* enableTitleBar();
    MenuView* disableTitleBar();
    bool isVisible() const;
    std::int16_t menuNumber() const { return menuNumber_; }
    bool poppedUp() const { return poppedUp_; }

    MenuView* performMenuAt(PackedPoint p);
    MenuView* performMenuAtSysMenuOwner(PackedPoint p, View* owner);

    // Reads items up to the end of input or an unbalanced ')', which is pushed back.
    MenuView* parseFrom(MenuReader* reader);
    // Nil when the file cannot be opened.
    MenuView* readFrom(const char* path);
    MenuView* readFromString(const char* text);
    // A new menu of the text's items, sending to receiver; freed, not leaked, when the
    // text is refused.
    static MenuView* newOn(Object* receiver, const char* text);

    // The menu pending after its pop-up, nil when none.
    static MenuView* pendingPopUp();

protected:
    MenuItem* parentItem_ = nullptr;
    Collection* items_ = nullptr;
    Object* receiver_ = nullptr;
    std::int16_t menuNumber_ = 0;
    char* title_ = nullptr;
    std::uint8_t titleBarEnabled_ = 0;
    std::uint8_t poppedUp_ = 0;

private:
    void checkRoomFor(MenuItem* item);
    void addNative(MenuItem* item, int position, bool insert);
    MenuView* read(MenuReader* reader);
};

}  // namespace qel
