#pragma once

// A horizontal strip of fixtures: flat picture buttons, plain buttons, gaps,
// separators and any other view, placed left to right and centred vertically. A
// button either sends a selector to a receiver or is bound to an item of the main
// window's menus: it executes the item, follows its enabled state and check mark, and
// shows its description in the status bar.

#include <cstdint>
#include <utility>
#include <vector>

#include "toolkit/view3d.h"

namespace qel {

class Block;
class Button;
class Collection;

// Where the bar finds the main window's menu items; installed by the application,
// whose menus sit above the toolkit. An item answers execute, descriptionStr and,
// when it has them, isVisible and isChecked.
class ToolBarMenus {
public:
    ToolBarMenus() = default;
    ToolBarMenus(const ToolBarMenus&) = delete;
    ToolBarMenus& operator=(const ToolBarMenus&) = delete;
    virtual ~ToolBarMenus() = default;
    // The item of that label in the menu of that title, or nil.
    virtual Object* findItem(const char* menuTitle, const char* itemLabel) = 0;
    virtual bool hasVisibilitySelector(Object* item) = 0;
    virtual bool hasCheckMarkSelector(Object* item) = 0;
};

// The menu item a tool-bar button is bound to and the questions it answers. The bar
// keeps it beside the button: a view's param is too narrow for a pointer.
struct ButtonBinding {
    Object* receiver;
    const char* enabledSelector;  // "isVisible" or nil
    const char* checkSelector;    // "isChecked" or nil
};

enum ToolButtonKind : int {
    toolPush = 0,
    toolToggle = 1,
    toolRadio = 2,
};

class ToolBar : public View3d {
    QEL_CLASS(ToolBar, View3d)
public:
    static void menus(ToolBarMenus* m);

    Object* initialize() override;
    Object* copy() const override;
    Object* free() override;

    Button* addButtonOfTypeOfSize(const char* label, int kind, PackedPoint size, const char* up, const char* down,
                                  const char* focused, const char* disabled, bool initialState,
                                  const char* description, Block* onAction, Block* offAction);
    Button* addPushButton(const char* label, const char* up, const char* description, Object* receiver,
                          const char* selector);
    Button* addToggleButton(const char* label, const char* up, const char* down, bool initialState,
                            const char* description, Object* receiver, const char* selector);
    Button* addRadioButton(const char* label, const char* up, const char* down, bool initialState,
                           const char* description, Object* receiver, const char* selector);
    // Bound to a menu item; error 999 when the item is not in the menus.
    Button* addButtonMenuBarStrMenuItemStr(const char* label, const char* menu, const char* item, const char* up,
                                           const char* down, const char* focused, const char* disabled,
                                           const char* description);
    View3d* addSpace(int pixels);
    View3d* addSeparator();

    Button* findButton(const char* label);
    ToolBar* enableButton(const char* label);
    ToolBar* disableButton(const char* label);
    ToolBar* removeButton(const char* label);

    ToolBar* addFixture(View* v);
    ToolBar* addFixtureAt(View* v, int i);
    ToolBar* addFixturesFrom(Collection* c);
    ToolBar* removeFixture(View* v);
    ToolBar* removeFixtureAt(int i);
    ToolBar* removeAllFixtures();
    ToolBar* enableFixture(View* v);
    ToolBar* disableFixture(View* v);
    View* fixtureAt(int i) const;
    int offsetOfFixture(View* v) const;
    int numberOfFixtures() const;

    View* font(FontIndex f) override;
    FontIndex font() const { return barFont_; }
    View* foregroundColorIndex(ColorIndex c) override;
    ColorIndex foregroundColorIndex() const { return barColor_; }
    int fontHeight() const;
    ToolBar* paintTopShading(bool flag);
    bool paintTopShading() const { return paintTopShading_; }

    // Buttons bound to menu items follow the items' enabled state and check mark.
    ToolBar* updateStateOfControls();

    View* disableEditing() override { return this; }
    bool rightButtonDown() override { return true; }
    bool canStretchY() override { return false; }
    using View3d::extent;
    Rectangle* extent(PackedPoint e) override;
    PackedPoint defaultExtent() override;
    void displayView(DispDriver& d, Region* region) override;

private:
    ButtonBinding* bindingOf(View* v);
    void placeFixtures();

    std::vector<std::pair<View*, ButtonBinding>> bindings_;
    Collection* fixtures_ = nullptr;
    FontIndex barFont_ = 0;
    ColorIndex barColor_ = 0;
    bool paintTopShading_ = true;
};

// The thin etched vertical line between groups of buttons.
class Separator : public View3d {
    QEL_CLASS(Separator, View3d)
public:
    Object* initialize() override;
    void displayView(DispDriver& d, Region* region) override;
};

}  // namespace qel
