#pragma once

// The framed document window: a bevelled view with a title bar on top and one client
// view below it, living in the main frame's client area. It is restored, minimized to
// an icon or maximized over the whole client area, and remembers where it stood in the
// other states relative to the client area, so that it comes back to the same place
// after the main frame moved or was resized. Edit windows and panels derive from it.

#include <cstdint>

#include "toolkit/view3d.h"

namespace qel {

class MDIFrame;
class Stream;

enum WindowState : std::int32_t {
    windowRestored = 0,
    windowMinimized = 1,
    windowMaximized = 2,
};

// The title bar of a new window; the editor installs it. Without one, windows have no
// title bar.
using WindowTitleBarMaker = View* (*)(View* window);
void windowTitleBarMaker(WindowTitleBarMaker maker);
WindowTitleBarMaker windowTitleBarMaker();

class Window : public View3d {
    QEL_CLASS(Window, View3d)
public:
    Object* initialize() override;
    Object* copy() const override;
    Object* free() override;

    static constexpr int iconWidth = 160;
    // 24 before the title font exists, else the larger of 24 and its line height + 8.
    static int iconHeight();

    // Structure.
    View* titleBar() override { return titleBar_; }
    // The bar a new window gets, and the one enableTitleBar makes when there is none: the
    // installed maker's, inactive, in the window title font; nil without a maker.
    virtual View* defaultTitleBar();
    Window* titleBar(View* bar);
    Window* enableTitleBar();
    Window* disableTitleBar();
    Window* title(const char* text);
    View* clientView() override { return clientView_; }
    // The old client view is detached and kept; clientView(v) frees it.
    Window* setClientView(View* v);
    Window* clientView(View* v);
    using View3d::model;
    View* model(Object* m) override;
    View* foregroundColorIndex(ColorIndex c) override;
    View3d* backgroundColorIndex(ColorIndex c) override;
    using View3d::backgroundColorIndex;

    // Activity.
    bool isActive() const;
    Window* activate();
    Window* activateTitleBar();
    Window* deactivate();
    Window* deactivateTitleBar();

    // States and permissions.
    std::int32_t windowState() const { return windowState_; }
    bool isRestored() const { return windowState_ == windowRestored; }
    bool isMinimized() const { return windowState_ == windowMinimized; }
    bool isMaximized() const { return windowState_ == windowMaximized; }
    bool isZoomed() const { return isMaximized(); }
    Window* isZoomed(bool flag);
    bool restoreAllowed() const { return !isRestored(); }
    bool maximizeAllowed();
    bool minimizeAllowed();
    bool closeAllowed();
    bool sizingAllowed() const { return isRestored(); }
    bool moveAllowed() const { return !isMaximized(); }

    // Menu tests of the active window; the edit windows answer their own.
    virtual bool wantMenuItemMessages() { return false; }
    virtual bool canSaveWindowInfo() { return false; }
    virtual View* detailViewIfExists() { return nullptr; }
    // 3: cascade and tile resize the window; others are only moved.
    virtual int clientType() { return 3; }

    // State changes, drawn, undrawn, or the layout of the target state only.
    Window* minimize();
    Window* maximize();
    Window* restore();
    Window* minimizeNoRepaint();
    Window* maximizeNoRepaint();
    Window* restoreNoRepaint();
    // An outline in the workspace colour travels from the old rectangle to the new one.
    static void smoothMoveFromOldSizeToNewSize(PackedPoint o1, PackedPoint e1, PackedPoint o2, PackedPoint e2);
    Window* setMinimizedState();
    Window* setMaximizedState();
    Window* setRestoredState();
    Window* toggleMaximizeRestore();
    Window* toggleZoom() { return toggleMaximizeRestore(); }
    // The system menu's Move and Size: the user drags the window or its edges.
    Window* moveFromUser();
    Window* sizeFromUser();
    bool hasEverBeenMinimized() const { return hasEverBeenMinimized_; }
    Window* hasEverBeenMinimized(bool flag);
    PackedPoint restoredOrigin() const { return restoredOrigin_; }
    Window* restoredOrigin(PackedPoint p);
    PackedPoint restoredExtent() const { return restoredExtent_; }
    Window* restoredExtent(PackedPoint e);
    PackedPoint minimizedOrigin() const { return minimizedOrigin_; }
    Window* minimizedOrigin(PackedPoint p);
    // Whether a program file gave the window its place; one without is placed as a new
    // window is.
    bool placeWasRead() const { return placeWasRead_; }
    // Sent before a minimized window opens again.
    virtual Window* prepareToOpen() { return this; }
    Window* close();
    Window* exit() { return close(); }

    // Geometry.
    using View3d::extent;
    Rectangle* extent(PackedPoint e) override;
    PackedPoint defaultExtent() override;
    PackedPoint minimumSize();
    int minimumClientWidth();
    Window* clientViewOrigin(PackedPoint p);
    Window* clientViewExtent(PackedPoint e);
    bool nonClientContainsPt(PackedPoint p);
    int frameWidth() override { return borderWidth_; }
    int cornerPad() override { return 8; }

    // Interaction.
    bool leftButtonDown() override;
    bool nonClientLeftButtonDown() override;
    bool nonClientCursorMove() override;
    View* interactiveMove(View* v) override;
    View* interactiveSize(View* v) override;
    View* interactiveShape(View* v) override;

    // Drawing.
    void repaintBorderWithin(DispDriver& d, Region* region) override;
    void displayView(DispDriver& d, Region* region) override;

    // The saved window keys ("wndOrigin", "wndRestoredOrigin", "wndRestoredExtent",
    // "wndState"): written only by a window that saves them, listed in the main frame,
    // and not for a clone or secured save.
    void saveToLevel(Stream* writer, int level) override;
    using View3d::getFrom;
    void getFrom(const char* keyword, Stream* reader) override;

    // Icon order: the row counted from the client area's bottom, then x; or the title.
    int comparePositions(Window* w);
    int compareTitles(Window* w);

private:
    void rememberPlace();
    void changeState(bool shown, Window* (Window::*change)());

    View* titleBar_ = nullptr;
    View* clientView_ = nullptr;
    std::int32_t windowState_ = windowRestored;
    PackedPoint restoredOrigin_;
    PackedPoint restoredExtent_;
    PackedPoint minimizedOrigin_;
    bool hasEverBeenMinimized_ = false;
    bool placeWasRead_ = false;
};

// The main frame, when it is one.
MDIFrame* mainMDIFrame();

}  // namespace qel
