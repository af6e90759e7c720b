#pragma once

// The strip across the top of a framed view: a system-menu box at the left, the title
// in the middle, up to two boxes at the right, and small views (fixtures) at either
// end, drawn in the plain bevelled style. The bar never acts by itself: its commands go
// to its super-view, which answers close, open, exit, toggleZoom and isZoomed.

#include <cstdint>
#include <functional>

#include "toolkit/view3d.h"

namespace qel {

class Collection;

class TitleBar : public View3d {
    QEL_CLASS(TitleBar, View3d)
public:
    Object* initialize() override;
    Object* copy() const override;
    Object* free() override;

    TitleBar* enableSystemMenu();
    TitleBar* disableSystemMenu();
    TitleBar* enableClose();
    TitleBar* disableClose();
    TitleBar* enableZoom();
    TitleBar* disableZoom();
    TitleBar* enablePropertiesShortcut();
    TitleBar* disablePropertiesShortcut();
    bool hasSysMenu() const { return sysMenu_; }
    bool hasMinimizeBox() const { return minimizeBox_; }
    bool hasMaximizeRestoreBox() const { return maximizeBox_; }
    bool propertiesShortcutEnabled() const { return propertiesShortcut_; }

    // The bar keeps its own copy of the title.
    virtual TitleBar* str(const char* text);
    const char* str() const override { return title_; }
    using View3d::model;
    View* model(Object* m) override;

    using View3d::backgroundColorIndex;
    View3d* backgroundColorIndex(ColorIndex c) override;
    View* foregroundColorIndex(ColorIndex c) override;
    ColorIndex foregroundColorIndex() const { return foreground_; }
    View* font(FontIndex f) override;
    FontIndex font() const { return font_; }
    bool canStretchY() override { return false; }
    View* disableEditing() override { return this; }

    // Fixtures: the newest right fixture is stored first and lies leftmost.
    TitleBar* addFixtureLeft(View* v);
    TitleBar* addFixtureRight(View* v);
    View* leftFixtureAt(int i) const;
    View* rightFixtureAt(int i) const;
    TitleBar* removeFixture(View* v);
    TitleBar* addSpaceLeft();
    TitleBar* addSpaceRight();

    // Forwarded to the owner.
    bool isMaximized();
    void toggleMaximizeRestore();
    void close();
    void open();
    void exit();

    bool menuIconContainsPt(PackedPoint p) const;
    using View3d::extent;
    Rectangle* extent(PackedPoint e) override;
    PackedPoint defaultExtent() override;
    void displayView(DispDriver& d, Region* region) override;
    bool leftButtonDown() override;
    bool doubleClick() override;

protected:
    // Sends a command to the owner when it has it; 0 otherwise.
    Word send(const char* selector);
    // The owner's system menu pops up below the bar; false when the owner has none.
    bool popUpSystemMenu();
    // A double click on the system-menu box performs the menu's last item when visible.
    void performLastSystemMenuItem();
    int fixtureWidths() const;
    // Tracks a press on a box until the release; answers whether it ended inside.
    bool trackBox(PackedPoint o, PackedPoint s, const std::function<void(bool)>& draw);

    Collection* leftFixtures_ = nullptr;
    Collection* rightFixtures_ = nullptr;
    char* title_ = nullptr;
    ColorIndex foreground_ = 0;
    FontIndex font_ = 0;
    bool sysMenu_ = false;
    bool minimizeBox_ = false;
    bool maximizeBox_ = false;
    bool propertiesShortcut_ = false;

private:
    void drawBoxes(DispDriver& d, Region* clip, bool maximizePushed, bool minimizePushed);

    bool maximizePushed_ = false;
    bool minimizePushed_ = false;
};

}  // namespace qel
