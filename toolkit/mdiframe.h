#pragma once

// The main window's frame: a menu bar on top, four docked bars along the edges, an
// optional status bar at the bottom and, in the middle, the client view whose sub-views
// are the framed windows, back to front; the front one is the active window. It
// attaches, activates, detaches and cycles the windows, places new ones in a cascade,
// finds free icon slots, and tiles, cascades, minimizes, closes and arranges them on
// command. The main window's own class derives from it and rebuilds its Window menu.

#include <cstdint>

#include "toolkit/toolkithost.h"
#include "toolkit/view.h"

namespace qel {

class Collection;
class DockedFrame;
class MenuBar;
class MenuBarView;
class StatusBar;
class View3d;
class Window;

class MDIFrame : public View {
    QEL_CLASS(MDIFrame, View)
public:
    static constexpr int statusBarHeight = 20;
    static constexpr PackedPoint cascadeStep{20, 20};

    Object* initialize() override;
    // Refused: error 999.
    Object* copy() const override;
    Object* free() override;

    // Parts.
    MDIFrame* menuBar(MenuBar* m);
    MenuBar* menuBar() const { return menuBar_; }
    MenuBarView* menuBarView() const { return menuBarView_; }
    bool menuBarAttached() const;
    // Shows the menu bar again after it was hidden (it stays the frame's).
    MDIFrame* attachMenuBar();
    MDIFrame* detachMenuBar();
    DockedFrame* topDock() const { return topDock_; }
    DockedFrame* bottomDock() const { return bottomDock_; }
    DockedFrame* leftDock() const { return leftDock_; }
    DockedFrame* rightDock() const { return rightDock_; }
    StatusBar* statusBar() const { return statusBar_; }
    View3d* mdiClientView() const { return mdiClientView_; }
    Collection* mdiWindowList() const;
    Collection* windowMenuList() const { return windowMenuList_; }
    ColorIndex defaultWorkspaceBgIndex() const;
    MDIFrame* enableStatusBar();
    MDIFrame* disableStatusBar();
    MDIFrame* toggleStatusBar();
    bool statusBarVisible() const { return statusBarVisible_; }
    bool lastWindowWasMaximized() const { return lastWindowWasMaximized_; }
    MDIFrame* lastWindowWasMaximized(bool flag);
    bool windowsActive() const { return windowsActive_; }
    virtual void onUpdateClientViewOrigin(PackedPoint) {}
    virtual void onUpdateClientViewExtent(PackedPoint) {}
    // Rebuilds the Window menu; the main window answers it.
    virtual MDIFrame* relayoutMenuFromWindowMenuList();

    // Layout.
    struct Rect {
        PackedPoint origin, extent;
    };
    Rect mdiClientViewRect() const;
    MDIFrame* updateClientViewOrigin();
    MDIFrame* updateClientViewExtent();
    MDIFrame* updateNonClientOrigins();
    using View::extent;
    Rectangle* extent(PackedPoint e) override;
    PackedPoint maximizedOrigin() const;
    PackedPoint maximizedExtent() const;
    PackedPoint newWindowExtent() const;
    PackedPoint translateWindowOriginExtent(PackedPoint p, PackedPoint e) const;
    static PackedPoint cascadeOffset();
    static void resetCascadeOrigin();

    // Windows.
    MDIFrame* attachWindow(Window* w);
    MDIFrame* attachWindowAt(Window* w, PackedPoint p);
    MDIFrame* detachWindow(Window* w);
    MDIFrame* realDetachWindow(Window* w);
    MDIFrame* activateWindow(Window* w);
    MDIFrame* activateWindowActiveToBottom(Window* w, bool toBottom);
    MDIFrame* nextWindow();
    MDIFrame* prevWindow();
    MDIFrame* deactivateMDIWindows();
    MDIFrame* activateMDIWindows();
    Window* activeWindow() const;
    bool isInMDIWindowList(const View* v) const;
    bool mdiWindowsExist() const;
    bool mdiOpenWindowsExist() const;
    bool mdiIconsExist() const;
    std::int16_t numNonMinimizedWindows() const;
    // Nil while a dialog or pop-up covers p.
    Window* windowContainingPt(PackedPoint p);
    bool processEvent() override;

    // Arrangements.
    PackedPoint minimizedOrigin();
    MDIFrame* arrangeMDIIconsByPosition(bool byPosition);
    MDIFrame* arrangeMDIIcons() { return arrangeMDIIconsByPosition(true); }
    MDIFrame* arrangeMDIIconsAlphabetically() { return arrangeMDIIconsByPosition(false); }
    MDIFrame* cascadeMDIWindows();
    MDIFrame* tileMDIWindowsVert(bool sideBySide);
    MDIFrame* vTileMDIWindows() { return tileMDIWindowsVert(true); }
    MDIFrame* hTileMDIWindows() { return tileMDIWindowsVert(false); }
    MDIFrame* minimizeAllMDIWindows();
    MDIFrame* closeAllMDIWindows();

private:
    // Busy cursor and drawing held back while body runs; both come back on a raise,
    // which goes on.
    template <class Body>
    void busy(Body&& body);

    MenuBar* menuBar_ = nullptr;
    MenuBarView* menuBarView_ = nullptr;
    DockedFrame* topDock_ = nullptr;
    DockedFrame* bottomDock_ = nullptr;
    DockedFrame* leftDock_ = nullptr;
    DockedFrame* rightDock_ = nullptr;
    StatusBar* statusBar_ = nullptr;
    View3d* mdiClientView_ = nullptr;
    Collection* windowMenuList_ = nullptr;
    bool statusBarVisible_ = false;
    bool windowsActive_ = true;
    bool lastWindowWasMaximized_ = false;
};

// What the toolkit asks of the application, answered from the frame's windows and its
// status bar; the application adds its idle work, quitting and its run state.
class MDIFrameHost : public ToolkitHost {
public:
    explicit MDIFrameHost(MDIFrame* frame) : frame_(frame) {}
    bool onIdle(int) override { return false; }
    void quit() override {}
    bool confirmQuit() override { return true; }
    bool isRunning() override { return false; }
    View* activeWindow() override;
    bool windowsActive() override { return frame_->windowsActive(); }
    void nextWindow() override { frame_->nextWindow(); }
    void prevWindow() override { frame_->prevWindow(); }
    bool isInMDIWindowList(View* v) override { return frame_->isInMDIWindowList(v); }
    void activateMDIWindows() override { frame_->activateMDIWindows(); }
    void deactivateMDIWindows() override { frame_->deactivateMDIWindows(); }
    View* mdiClientView() override;
    ColorIndex defaultWorkspaceBgIndex() override { return frame_->defaultWorkspaceBgIndex(); }
    void displayStatus(const char* text) override;
    void displayStatusReady() override;

private:
    MDIFrame* frame_;
};

}  // namespace qel
