#pragma once

// One entry of a menu: a label, a status-bar description, a command (a selector with
// up to four text arguments, sent to a receiver), an enabling test and a check-mark
// test, or a sub-menu. A parsed item keeps its selector as a name until it is first
// chosen. Items answer the view protocol so that they can stand where a view is
// expected.

#include "runtime/depobject.h"
#include "toolkit/packedpoint.h"

namespace qel {

class MenuView;
struct MenuReader;

// The receiver that stands for the current command target.
inline Object* commandTargetReceiver() { return reinterpret_cast<Object*>(-1); }

class MenuItem : public DepObject {
    QEL_CLASS(MenuItem, DepObject)
public:
    Object* free() override;
    Object* copy() const override;

    MenuItem* str(const char* label);
    const char* str() const override { return label_; }
    MenuItem* descriptionStr(const char* text);
    const char* descriptionStr() const { return description_; }
    MenuItem* parentMenu(MenuView* m);
    MenuView* parentMenu() const { return parentMenu_; }
    MenuItem* subMenu(MenuView* m);
    MenuView* subMenu() const { return subMenu_; }
    MenuItem* visibilitySelector(SelectorId s);
    SelectorId visibilitySelector() const { return visibilitySelector_; }
    // Whether the item names a visibility test, known yet or not.
    bool hasVisibilityTest() const { return visibilitySelector_ || visibilityName_; }
    MenuItem* checkMarkSelector(SelectorId s);
    SelectorId checkMarkSelector() const { return checkMarkSelector_; }
    MenuItem* receiver(Object* r);
    // The own receiver, else the parent menu's.
    Object* receiver() const;
    MenuItem* selector(SelectorId s);
    // 0 while the selector is still a name, or when there is none.
    SelectorId selector() const { return selector_; }
    const char* selectorName() const { return selectorName_; }
    MenuItem* arg(int i, const char* text);
    const char* arg(int i) const { return args_[i - 1]; }

    bool isVisible();
    bool isChecked();
    // Chooses the item: performs its selector on its target with its arguments.
    MenuItem* execute();
    // Reads the item's contents up to its closing parenthesis, which is pushed back.
    MenuItem* parseFrom(MenuReader* reader);
    bool isPartOf(const MenuView* menu) const;
    // The object that answers s for this item: the receiver, or the command target.
    Object* targetFor(SelectorId s) const;
    // The object that answers s for this item without raising: nil when none does.
    Object* answererOf(SelectorId s) const;

    // View protocol.
    MenuItem* disableSubMenuMarker() { return this; }
    MenuItem* leftMargin(int) { return this; }
    int leftMargin() const { return 0; }
    bool hasSubMenuMarker() const { return false; }
    bool containsPt(PackedPoint) const { return false; }

private:
    void clearCommand();

    char* label_ = nullptr;
    char* description_ = nullptr;
    MenuView* parentMenu_ = nullptr;
    MenuView* subMenu_ = nullptr;
    SelectorId visibilitySelector_ = 0;
    SelectorId checkMarkSelector_ = 0;
    Object* receiver_ = nullptr;
    SelectorId selector_ = 0;
    char* selectorName_ = nullptr;
    char* visibilityName_ = nullptr;  // a test no class had when it was read
    char* args_[4] = {};
};

}  // namespace qel
