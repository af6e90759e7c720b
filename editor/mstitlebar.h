#pragma once

// The caption of windows and dialog boxes: a system-menu icon at the left, the title,
// and up to three caption buttons (minimize, maximize or restore, close) at the right,
// drawn by the driver. A title too long for the bar is shortened, and a tool tip can
// then show it whole.

#include "editor/titlebar.h"

namespace qel {

class PixmapView;
class ToolTip;

class MSTitleBar : public TitleBar {
    QEL_CLASS(MSTitleBar, TitleBar)
public:
    Object* initialize() override;
    Object* copy() const override;
    Object* free() override;

    // The owner's window state: 0 restored, 1 minimized, 2 maximized.
    int windowState();
    bool isRestored() { return windowState() == 0; }
    bool isMinimized() { return windowState() == 1; }
    bool isMaximized() { return windowState() == 2; }

    bool hasCloseBox() const { return closeBox_; }
    MSTitleBar* enableExit();
    MSTitleBar* disableExit();
    MSTitleBar* docBitmap(bool flag);
    // The picture of the system-menu icon, by name.
    MSTitleBar* sysMenuBitmap(const char* pictureName);
    MSTitleBar* isModelessDialog(bool flag);
    bool titleShortened() const { return titleShortened_; }

    using TitleBar::str;
    TitleBar* str(const char* text) override;
    using TitleBar::backgroundColorIndex;
    View3d* backgroundColorIndex(ColorIndex c) override;
    View* foregroundColorIndex(ColorIndex c) override;
    MSTitleBar* toolTipEnabled(bool flag);
    ToolTip* toolTip() const { return toolTip_; }
    MSTitleBar* updateToolTip();
    MSTitleBar* enableFixtures();
    MSTitleBar* disableFixtures();

    using TitleBar::extent;
    Rectangle* extent(PackedPoint e) override;
    PackedPoint defaultExtent() override;
    void displayView(DispDriver& d, Region* region) override;
    bool leftButtonDown() override;
    bool doubleClick() override;
    bool rightButtonUp() override { return true; }
    // The tip with the whole title follows the pointer over a bar whose title is shortened.
    bool cursorMove() override;
    void killMouseFocus() override;

private:
    // Left edges of the caption buttons.
    int closeLeft() const;
    int maximizeLeft() const;
    int minimizeLeft() const;
    int leftLimit() const;
    void drawButton(DispDriver& d, int left, int type, bool pushed, Region* clip);
    bool track(int left, int type, bool fullHeight);

    ToolTip* toolTip_ = nullptr;
    PixmapView* sysMenuBitmap_ = nullptr;
    bool closeBox_ = true;
    bool modelessDialog_ = false;
    bool docBitmap_ = false;
    bool titleShortened_ = false;
    // The caption button drawn pushed while tracked: its type, -1 for none.
    int pushedType_ = -1;
};

}  // namespace qel
