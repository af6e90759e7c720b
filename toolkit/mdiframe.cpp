/*
 * Lays out a frame of menu bar, four docks, status bar and a central client view, and manages the
 * windows inside that view. The client view's subview list is the shared state: its last element
 * counts as the active window, so activating a window means bringing it to the end of the list.
 * Attaching or removing a bar sets the frame's own extent again, which places the outer parts
 * first and then fits the client view between the docks. The bulk arrangements run through busy(),
 * which holds the display off and repaints once at the end.
 */
#include "toolkit/mdiframe.h"

#include <algorithm>
#include <vector>

#include "runtime/classrecord.h"
#include "runtime/collection.h"
#include "runtime/escapeframe.h"
#include "runtime/namederrors.h"
#include "toolkit/dispdriver.h"
#include "toolkit/dockedframe.h"
#include "toolkit/inputevent.h"
#include "toolkit/menubar.h"
#include "toolkit/menubarview.h"
#include "toolkit/statusbar.h"
#include "toolkit/stdcursors.h"
#include "toolkit/window.h"

namespace qel {

QEL_DEFINE_CLASS(MDIFrame, nullptr, QEL_METHOD("cascadeMDIWindows", &MDIFrame::cascadeMDIWindows),
                 QEL_METHOD("vTileMDIWindows", &MDIFrame::vTileMDIWindows),
                 QEL_METHOD("hTileMDIWindows", &MDIFrame::hTileMDIWindows),
                 QEL_METHOD("arrangeMDIIcons", &MDIFrame::arrangeMDIIcons),
                 QEL_METHOD("arrangeMDIIconsAlphabetically", &MDIFrame::arrangeMDIIconsAlphabetically),
                 QEL_METHOD("minimizeAllMDIWindows", &MDIFrame::minimizeAllMDIWindows),
                 QEL_METHOD("closeAllMDIWindows", &MDIFrame::closeAllMDIWindows),
                 QEL_METHOD("mdiWindowsExist", &MDIFrame::mdiWindowsExist),
                 QEL_METHOD("mdiOpenWindowsExist", &MDIFrame::mdiOpenWindowsExist),
                 QEL_METHOD("mdiIconsExist", &MDIFrame::mdiIconsExist),
                 QEL_METHOD("statusBarVisible", &MDIFrame::statusBarVisible),
                 QEL_METHOD("toggleStatusBar", &MDIFrame::toggleStatusBar),
                 QEL_METHOD("nextWindow", &MDIFrame::nextWindow), QEL_METHOD("prevWindow", &MDIFrame::prevWindow));

namespace {

// Shared by all frames; -1 means not allocated yet.
ColorIndex mdiframeDialogBox = -1, workspace = -1;
// Where the next cascaded window goes, as an offset from the client view's origin; shared by all
// frames.
PackedPoint cascadeAt;

// Returns a copy, so a loop over it may activate, detach or free windows while the collection
// itself changes. A null collection gives an empty vector.
std::vector<Window*> windowsOf(const Collection* c) {
    std::vector<Window*> out;
    for (int i = 0; c && i < c->size(); ++i) out.push_back(static_cast<Window*>(c->at(i)));
    return out;
}

// Passing the corner on one axis is enough; a point on the corner itself still fits.
bool beyond(PackedPoint p, PackedPoint corner) { return p.x() > corner.x() || p.y() > corner.y(); }

}  // namespace

Object* MDIFrame::initialize() {
    super::initialize();
    // Without a driver or colour table the indices stay -1, are used as 0 below, and the next
    // frame created tries again.
    if (mdiframeDialogBox == -1 && currentDispDriver && currentDispDriver->colorTable()) {
        mdiframeDialogBox = currentDispDriver->allocColorByName("Dialog Box");
        workspace = currentDispDriver->allocColorByName("Workspace");
    }
    windowMenuList_ = Collection::new_();
    // Indexed by location, so the order here must follow the dock constants from dockTop to
    // dockRight.
    DockedFrame** docks[] = {&topDock_, &bottomDock_, &leftDock_, &rightDock_};
    for (int location = dockTop; location <= dockRight; ++location) {
        DockedFrame* dock = DockedFrame::new_();
        dock->setLocation(location)->setOrientation(location >= dockLeft ? 1 : 0);
        dock->attachTo(this);
        *docks[location] = dock;
    }
    mdiClientView_ = View3d::new_();
    mdiClientView_->backgroundOnlyColorIndex(std::max<ColorIndex>(workspace, 0));
    mdiClientView_->borderColorIndex(std::max<ColorIndex>(mdiframeDialogBox, 0));
    mdiClientView_->makeEditField();
    mdiClientView_->attachTo(this);
    mdiClientView_->redrawOnResize(false);
    // The status bar and the menu bar view exist from here on but are not attached;
    // enableStatusBar() and attachMenuBar() do that.
    statusBar_ = StatusBar::new_();
    menuBarView_ = MenuBarView::new_();
    statusBarVisible_ = false;
    windowsActive_ = true;
    // Needs all four docks, since the client view's place is read from their edges.
    updateClientViewOrigin();
    redrawOnResize(false);
    return this;
}

Object* MDIFrame::copy() const { raiseNamed(this, NamedError::frameCopyNotImplemented, "MDIFrame"); }

// The frame frees the menu bar it holds at this moment; one that menuBar() replaced earlier was
// only detached and remains with its owner.
Object* MDIFrame::free() {
    for (DockedFrame** dock : {&topDock_, &bottomDock_, &leftDock_, &rightDock_})
        if (*dock) *dock = static_cast<DockedFrame*>((*dock)->free());
    if (statusBar_) {
        // The global main bar must not go on pointing at a freed status bar.
        if (StatusBar::mainBar() == statusBar_) StatusBar::mainBar(nullptr);
        statusBar_ = static_cast<StatusBar*>(statusBar_->free());
    }
    if (menuBar_) menuBar_ = static_cast<MenuBar*>(menuBar_->free());
    if (menuBarView_) menuBarView_ = static_cast<MenuBarView*>(menuBarView_->free());
    if (mdiClientView_) {
        // The windows go before the view that holds them, and from a copied list, so the loop
        // holds even if freeing a window alters the subviews.
        for (Window* w : windowsOf(mdiClientView_->subViews())) w->free();
        mdiClientView_ = static_cast<View3d*>(mdiClientView_->free());
    }
    if (windowMenuList_) windowMenuList_ = static_cast<Collection*>(windowMenuList_->free());
    return super::free();
}

// Parts.

MDIFrame* MDIFrame::menuBar(MenuBar* m) {
    // Must come before menuBar_ is overwritten, because detachMenuBar() works on the bar stored
    // there. With a null m the layout is already redone by this call, and attachMenuBar() then
    // returns at once.
    if (menuBar_ && menuBar_ != m) detachMenuBar();
    menuBar_ = m;
    menuBarView_->menuBar(m);
    return attachMenuBar();
}

bool MDIFrame::menuBarAttached() const { return menuBar_ && menuBar_->superView() == this; }

MDIFrame* MDIFrame::attachMenuBar() {
    if (!menuBar_) return this;
    menuBar_->attachTo(this);
    menuBarView_->attachTo(this);
    // Setting the unchanged extent runs the whole layout again, now with the menu bar's height
    // taken into account.
    extent(extent());
    return this;
}

MDIFrame* MDIFrame::detachMenuBar() {
    if (!menuBar_ || !menuBarAttached()) return this;
    menuBar_->removeFromSuperView();
    menuBarView_->removeFromSuperView();
    extent(extent());
    return this;
}

Collection* MDIFrame::mdiWindowList() const { return mdiClientView_->subViews(); }

ColorIndex MDIFrame::defaultWorkspaceBgIndex() const { return std::max<ColorIndex>(workspace, 0); }

MDIFrame* MDIFrame::enableStatusBar() {
    if (statusBarVisible_) return this;
    // Set before extent() runs, since the layout reads this flag to decide whether to reserve the
    // bar's height.
    statusBarVisible_ = true;
    statusBar_->attachTo(this);
    StatusBar::mainBar(statusBar_);
    mdiClientView_->moveToFront();
    extent(extent());
    repaint();
    return this;
}

MDIFrame* MDIFrame::disableStatusBar() {
    if (!statusBarVisible_) return this;
    statusBarVisible_ = false;
    statusBar_->removeFromSuperView();
    if (StatusBar::mainBar() == statusBar_) StatusBar::mainBar(nullptr);
    extent(extent());
    repaint();
    return this;
}

MDIFrame* MDIFrame::toggleStatusBar() { return statusBarVisible_ ? disableStatusBar() : enableStatusBar(); }

MDIFrame* MDIFrame::lastWindowWasMaximized(bool flag) {
    lastWindowWasMaximized_ = flag;
    return this;
}

// A frame without a Window menu has nothing to rebuild.
MDIFrame* MDIFrame::relayoutMenuFromWindowMenuList() { return this; }

// Layout.

MDIFrame::Rect MDIFrame::mdiClientViewRect() const {
    // The docks' outside edges are inclusive pixels, hence the + 1. With the top dock ending at
    // row 29 and the bottom dock starting at row 400, the client view starts at row 30 and is 370
    // high, covering rows 30 to 399.
    const PackedPoint o(leftDock_->outsideRight() + 1, topDock_->outsideBottom() + 1);
    return {o, {rightDock_->outsideLeft() - o.x(), bottomDock_->outsideTop() - o.y()}};
}

MDIFrame* MDIFrame::updateClientViewOrigin() {
    const PackedPoint o = mdiClientViewRect().origin;
    mdiClientView_->outsideOrigin(o);
    onUpdateClientViewOrigin(o);
    return this;
}

MDIFrame* MDIFrame::updateClientViewExtent() {
    const PackedPoint e = mdiClientViewRect().extent;
    mdiClientView_->outsideExtent(e);
    // A maximized window fills the client view, so it has to follow each change of its size.
    if (Window* w = activeWindow(); w && w->isMaximized()) w->outsideExtent(mdiClientView_->extent());
    onUpdateClientViewExtent(e);
    return this;
}

// Places the outer parts from their present sizes: menu bar view, top dock under it, status bar at
// the bottom, bottom dock above that, side docks from the row after the top dock. It changes no
// size, so it must run again whenever one has changed. In a frame 600 high with, say, a status bar
// of 20 and a bottom dock of 30, the bottom dock starts 550 below the frame's origin.
MDIFrame* MDIFrame::updateNonClientOrigins() {
    const PackedPoint o = outsideOrigin(), e = extent();
    int h = 0;
    if (menuBarAttached()) {
        menuBarView_->outsideOrigin(o);
        h = menuBarView_->defaultExtent().y();
    }
    topDock_->outsideOrigin(o + PackedPoint(0, h));
    const int status = statusBarVisible_ ? statusBarHeight : 0;
    if (statusBarVisible_) statusBar_->outsideOrigin(o + PackedPoint(0, e.y() - statusBarHeight));
    bottomDock_->outsideOrigin(o + PackedPoint(0, e.y() - bottomDock_->outsideHeight() - status));
    const int below = topDock_->outsideBottom() + 1;
    leftDock_->outsideOrigin({o.x(), below});
    rightDock_->outsideOrigin({o.x() + e.x() - rightDock_->outsideWidth(), below});
    return this;
}

// Every part is laid out again; icons keep their distance from the client area's bottom.
Rectangle* MDIFrame::extent(PackedPoint e) {
    // Read before anything is laid out; the shift of the icons is measured against it.
    const int oldHeight = mdiClientView_->extent().y();
    View::extent(e);
    if (statusBarVisible_) e = {e.x(), e.y() - statusBarHeight};
    updateNonClientOrigins();
    if (menuBarAttached()) menuBarView_->outsideExtent({e.x(), menuBarView_->defaultExtent().y()});
    if (statusBarVisible_) statusBar_->outsideExtent({e.x(), statusBarHeight});
    topDock_->outsideExtent({0, topDock_->outsideHeight()});
    bottomDock_->outsideExtent({0, bottomDock_->outsideHeight()});
    // The top and bottom docks may have new heights, which moves the bottom dock and the start of
    // the side docks.
    updateNonClientOrigins();
    leftDock_->outsideExtent({leftDock_->outsideWidth(), 0});
    rightDock_->outsideExtent({rightDock_->outsideWidth(), 0});
    // The right dock's left edge depends on its width, so the origins are set once more before the
    // client view is fitted to the dock edges.
    updateNonClientOrigins();
    updateClientViewOrigin();
    updateClientViewExtent();
    // Growing from 400 to 460 gives 60, so icons move down by 60; shrinking gives a negative
    // shift. A window that is open now but was an icon before has its remembered icon place
    // shifted likewise.
    const int dy = mdiClientView_->extent().y() - oldHeight;
    const std::vector<Window*> windows = windowsOf(mdiWindowList());
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        Window* w = *it;
        if (w->isMinimized())
            w->moveBy({0, dy});
        else if (w->hasEverBeenMinimized())
            w->minimizedOrigin(w->minimizedOrigin() + PackedPoint(0, dy));
    }
    return this;
}

PackedPoint MDIFrame::maximizedOrigin() const { return mdiClientView_->origin(); }
PackedPoint MDIFrame::maximizedExtent() const { return mdiClientView_->extent(); }

// Leaves 220 pixels free on each axis but never goes under 500 by 375: a client view of 1000 by
// 700 gives 780 by 480, one of 600 by 500 gives 500 by 375.
PackedPoint MDIFrame::newWindowExtent() const {
    const PackedPoint s = mdiClientView_->extent();
    return {std::max(s.x() - 220, 500), std::max(s.y() - 220, 375)};
}

// A window never lies almost entirely left of or above the client area.
PackedPoint MDIFrame::translateWindowOriginExtent(PackedPoint p, PackedPoint e) const {
    const PackedPoint c = mdiClientView_->origin();
    int x = p.x(), y = p.y();
    // x + e.x() - 1 is the window's last column. With the client view at 0, a window 200 wide at
    // -190 ends in column 9 and is moved to 0, while at -189 it ends in column 10 and stays.
    if (x + e.x() - 1 < c.x() + 10) x = c.x();
    if (y + e.y() - 1 < c.y() + 10) y = c.y();
    return {x, y};
}

PackedPoint MDIFrame::cascadeOffset() { return cascadeAt; }
void MDIFrame::resetCascadeOrigin() { cascadeAt = PackedPoint(); }

// Windows.

MDIFrame* MDIFrame::attachWindow(Window* w) {
    const PackedPoint c = mdiClientView_->origin();
    const PackedPoint k = c + mdiClientView_->extent() - PackedPoint(1, 1);
    // The cascade starts over when the window's far corner would leave the client view. With a
    // view 800 wide, an offset of 320 and a window 500 wide, the last column would be 819, past
    // 799, so the window goes to the origin instead.
    if (beyond(c + cascadeAt + w->outsideExtent() - PackedPoint(1, 1), k)) cascadeAt = PackedPoint();
    attachWindowAt(w, c + cascadeAt);
    cascadeAt += cascadeStep;
    return this;
}

MDIFrame* MDIFrame::attachWindowAt(Window* w, PackedPoint p) {
    if (w == activeWindow()) return this;
    if (!isInMDIWindowList(w)) {
        Window* previous = activeWindow();
        w->hideWhenAttached(true);
        w->attachTo(mdiClientView_);
        // Keeps the previous window last in the list. If w stood there it would already count as
        // active, and the activation below would return without doing anything.
        if (previous) previous->moveToFront();
        w->hideWhenAttached(false);
        const PackedPoint least = w->minimumSize();
        PackedPoint size = w->outsideExtent();
        // Being too small on one axis replaces both: with a minimum of 100 by 80, a window of 300
        // by 60 becomes 100 by 80.
        if (!least.bothLessEqual(size)) size = least;
        w->outsideOrigin(translateWindowOriginExtent(p, size));
        w->outsideExtent(size);
        if (windowMenuList_->offsetOf(w) < 0) {
            windowMenuList_->add(w);
            relayoutMenuFromWindowMenuList();
        }
    }
    // With other windows present, the switch also passes on the maximized state. A sole window is
    // already last in the list, so that call would return early; it is activated directly below
    // instead.
    if (mdiWindowList()->size() > 1) {
        activateWindowActiveToBottom(w, false);
        return this;
    }
    // Only the first window into an empty frame takes over the state that the last one to leave
    // had.
    if (lastWindowWasMaximized_ && w->maximizeAllowed()) w->maximize();
    w->activate();
    w->show();
    return this;
}

MDIFrame* MDIFrame::detachWindow(Window* w) {
    if (!isInMDIWindowList(w)) return this;
    const int n = mdiWindowList()->size();
    // Element n - 2 is the window right behind the active one. It is activated while w is still in
    // the list, so that it can take over w's maximized state.
    if (w == activeWindow() && n > 1) activateWindowActiveToBottom(static_cast<Window*>(mdiWindowList()->at(n - 2)), false);
    // Has to be read before realDetachWindow(), which restores the window.
    if (n == 1) lastWindowWasMaximized_ = activeWindow()->isMaximized();
    realDetachWindow(w);
    relayoutMenuFromWindowMenuList();
    return this;
}

// The window is taken out, restored, but not freed.
MDIFrame* MDIFrame::realDetachWindow(Window* w) {
    // Relaying out the menu is left to the callers, so that closing many windows does it once.
    if (!w->superView()) return this;
    w->erase();
    if (!w->isRestored()) w->restoreNoRepaint();
    // Otherwise, once attached again, the window would keep its old icon slot reserved in
    // minimizedOrigin().
    w->hasEverBeenMinimized(false);
    w->removeFromSuperView();
    windowMenuList_->remove(w);
    return this;
}

MDIFrame* MDIFrame::activateWindow(Window* w) { return activateWindowActiveToBottom(w, false); }

// One maximized window at a time: the one activated takes over the maximized state.
MDIFrame* MDIFrame::activateWindowActiveToBottom(Window* w, bool toBottom) {
    Window* a = activeWindow();
    if (!isInMDIWindowList(w) || w == a) return this;
    bool maximize = false;
    // The old window gives up the maximized state even when w may not be maximized; w then simply
    // comes to the front.
    if (a && a->isMaximized()) {
        a->hide();
        a->restoreNoRepaint();
        maximize = w->maximizeAllowed();
    }
    if (a) {
        a->deactivate();
        // The list is reordered directly and not through the view, so the clip lists are marked
        // stale here.
        if (toBottom) mdiWindowList()->moveToFirst(a), clipListsDirty = true;
    }
    if (maximize) {
        w->hide();
        w->maximizeNoRepaint();
    } else {
        w->moveToFront();
    }
    w->activate();
    w->show();
    // The old window may have been hidden above; it is shown again only after w has taken its
    // place.
    if (a) a->show();
    mdiClientView_->computeClipList();
    return this;
}

// Rotates the list: A, B, C with C active becomes C, A, B with B active. Sending the old window to
// the bottom is what makes repeated calls visit every window; without it they would swap between
// the front two.
MDIFrame* MDIFrame::nextWindow() {
    const int n = mdiWindowList()->size();
    if (windowsActive_ && n > 1) activateWindowActiveToBottom(static_cast<Window*>(mdiWindowList()->at(n - 2)), true);
    return this;
}

// The reverse of nextWindow(): C, A, B becomes A, B, C, because the bottom window comes to the
// front and the old active one stays right behind it.
MDIFrame* MDIFrame::prevWindow() {
    if (windowsActive_ && mdiWindowList()->size() > 1)
        activateWindowActiveToBottom(static_cast<Window*>(mdiWindowList()->firstElement()), false);
    return this;
}

// The order of the list is kept, so activateMDIWindows() can find the active window again. Until
// then nextWindow() and prevWindow() do nothing.
MDIFrame* MDIFrame::deactivateMDIWindows() {
    windowsActive_ = false;
    if (Window* w = activeWindow()) w->deactivateTitleBar();
    return this;
}

MDIFrame* MDIFrame::activateMDIWindows() {
    windowsActive_ = true;
    if (Window* w = activeWindow()) w->activate();
    return this;
}

// Null when the client view has no windows. The cast is unchecked here and in windowsOf(), so
// nothing but a Window may be attached to the client view.
Window* MDIFrame::activeWindow() const {
    Collection* list = mdiWindowList();
    return list && list->size() > 0 ? static_cast<Window*>(list->lastElement()) : nullptr;
}

bool MDIFrame::isInMDIWindowList(const View* v) const {
    Collection* list = mdiWindowList();
    return v && list && list->offsetOf(const_cast<View*>(v)) >= 0;
}

bool MDIFrame::mdiWindowsExist() const { return activeWindow() != nullptr; }

bool MDIFrame::mdiOpenWindowsExist() const { return numNonMinimizedWindows() > 0; }

bool MDIFrame::mdiIconsExist() const {
    for (Window* w : windowsOf(mdiWindowList()))
        if (w->isMinimized()) return true;
    return false;
}

std::int16_t MDIFrame::numNonMinimizedWindows() const {
    std::int16_t n = 0;
    for (Window* w : windowsOf(mdiWindowList())) n += !w->isMinimized();
    return n;
}

namespace {

bool outsideContains(const View* v, PackedPoint p) {
    const PackedPoint o = v->outsideOrigin(), s = v->outsideExtent();
    return p.x() >= o.x() && p.y() >= o.y() && p.x() < o.x() + s.x() && p.y() < o.y() + s.y();
}

}  // namespace

// Searches from the front window backwards, so the topmost one at p wins. Null when no window is
// there.
Window* MDIFrame::windowContainingPt(PackedPoint p) {
    DispDriver* d = currentDispDriver;
    Collection* tops = d ? d->subViews() : nullptr;
    for (int i = tops ? tops->size() - 1 : -1; i >= 0; --i) {
        auto* v = static_cast<View*>(tops->at(i));
        // Another top-level view of the driver covering p hides the windows from this search, so a
        // press on it does not activate a window beneath.
        if (v != this && outsideContains(v, p)) return nullptr;
    }
    const std::vector<Window*> windows = windowsOf(mdiWindowList());
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        if (outsideContains(*it, p)) return *it;
    return nullptr;
}

// A press on a window that is not active activates it first.
bool MDIFrame::processEvent() {
    const int kind = currentEvent.kind;
    if (kind == EventKind::leftButtonDown || kind == EventKind::rightButtonDown) {
        Window* w = windowContainingPt(currentEvent.position);
        // The press is not used up by the activation: it still goes through the normal event
        // handling below.
        if (w && w != activeWindow()) activateWindow(w);
    }
    return View::processEvent();
}

// Arrangements.

// The first free icon slot, bottom row first, left to right.
PackedPoint MDIFrame::minimizedOrigin() {
    // The slots form a grid of icon-sized cells counted from the client view's bottom left. For a
    // view of 400 by 300 at the origin and icons of, say, 100 by 30, the first row is at y 270
    // with x 0, 100, 200 and 300, and the next is at y 240.
    const int ih = Window::iconHeight(), iw = Window::iconWidth;
    const PackedPoint c = mdiClientView_->origin(), s = mdiClientView_->extent();
    const int left = c.x(), bottom = c.y() + s.y() - 1, top = c.y();
    int y = bottom - ih + 1;
    const std::vector<Window*> windows = windowsOf(mdiWindowList());
    if (windows.empty()) return {left, y};
    const int columns = std::max(1, s.x() / iw);
    // An open window that was an icon before still reserves its old place, which is stored
    // relative to the client view. Testing the four corners is enough, because an icon is exactly
    // as large as a slot and cannot overlap it without a corner inside.
    const auto taken = [&](int x, int sy) {
        for (Window* w : windows) {
            PackedPoint o;
            if (w->isMinimized())
                o = w->outsideOrigin();
            else if (w->hasEverBeenMinimized())
                o = mdiClientView_->outsideOrigin() + w->minimizedOrigin();
            else
                continue;
            for (PackedPoint q : {o, o + PackedPoint(iw - 1, 0), o + PackedPoint(0, ih - 1), o + PackedPoint(iw - 1, ih - 1)})
                if (q.x() >= x && q.x() < x + iw && q.y() >= sy && q.y() < sy + ih) return true;
        }
        return false;
    };
    for (; y >= top; y -= ih)
        for (int col = 0; col < columns; ++col)
            if (!taken(left + col * iw, y)) return {left + col * iw, y};
    return {left, y};
}

MDIFrame* MDIFrame::arrangeMDIIconsByPosition(bool byPosition) {
    std::vector<Window*> icons;
    const std::vector<Window*> windows = windowsOf(mdiWindowList());
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        // Open windows lose their reserved icon places here, since the icons are about to be
        // packed into the same slots.
        if ((*it)->isMinimized())
            icons.push_back(*it);
        else
            (*it)->hasEverBeenMinimized(false);
    }
    if (icons.empty()) return this;
    // The icons were collected from the front window backwards, and the stable sort keeps that
    // order among equals.
    std::stable_sort(icons.begin(), icons.end(), [&](Window* a, Window* b) {
        return (byPosition ? a->comparePositions(b) : a->compareTitles(b)) < 0;
    });
    const int ih = Window::iconHeight(), iw = Window::iconWidth;
    const PackedPoint c = mdiClientView_->origin(), s = mdiClientView_->extent();
    const int columns = std::max(1, s.x() / iw);
    // Rows fill from the bottom upwards: with four columns, the fifth icon starts a second row
    // above the first.
    int x = c.x(), y = c.y() + s.y() - ih, column = 0;
    for (Window* w : icons) {
        w->outsideOrigin({x, y});
        if (++column < columns) {
            x += iw;
        } else {
            column = 0;
            x = c.x();
            y -= ih;
        }
    }
    mdiClientView_->repaint();
    return this;
}

// Runs body with the wait cursor and the display disabled. An error raised in body is held back
// until the display and the cursor are restored, then passed on, so a failed arrangement cannot
// leave the screen off. Needs a current driver, which is not checked.
template <class Body>
void MDIFrame::busy(Body&& body) {
    DispDriver* d = currentDispDriver;
    d->pushCursor(stdCursors[waitCursor]);
    displayDisable();
    bool failed = false;
    escGuard(body, [&](int) { failed = true; });
    displayEnable();
    d->popCursor();
    mdiClientView_->repaint();
    if (failed) propagateError();
}

MDIFrame* MDIFrame::cascadeMDIWindows() {
    const PackedPoint c = mdiClientView_->origin(), s = mdiClientView_->extent();
    const PackedPoint k = c + s - PackedPoint(1, 1);
    const int n = numNonMinimizedWindows();
    // Holds back n + 1 cascade steps, so the whole staircase fits the client view. With three
    // windows and a step of, say, 20 by 20, a view of 800 by 600 gives windows of 720 by 520.
    // Under the floor of 100 by 80 the staircase may not fit, and the loop then starts over at the
    // origin.
    const PackedPoint size(std::max(s.x() - (n + 1) * cascadeStep.x(), 100), std::max(s.y() - (n + 1) * cascadeStep.y(), 80));
    busy([&] {
        PackedPoint p = c;
        for (Window* w : windowsOf(mdiWindowList())) {
            if (w->isMinimized()) continue;
            // Windows of other client types keep their size but are still moved, and the test for
            // starting over uses the common size for them too.
            if (w->clientType() == 3) w->outsideExtent(size);
            if (beyond(p + size - PackedPoint(1, 1), k)) p = c;
            w->outsideOrigin(p);
            p += cascadeStep;
        }
    });
    return this;
}

// The first windows take one pixel more each while the division leaves a remainder.
MDIFrame* MDIFrame::tileMDIWindowsVert(bool sideBySide) {
    // Counts open windows only, as the loop below does; returning on zero also guards the
    // divisions by n.
    const int n = numNonMinimizedWindows();
    if (n == 0) return this;
    const PackedPoint c = mdiClientView_->origin(), s = mdiClientView_->extent();
    const int width = sideBySide ? std::max(s.x() / n, 10) : s.x();
    const int height = sideBySide ? s.y() : std::max(s.y() / n, 10);
    // 803 pixels across four windows gives 200 each and a remainder of 3, so the widths are 201,
    // 201, 201 and 200. The counter then goes below zero, which adds nothing.
    int extra = sideBySide ? s.x() % n : s.y() % n;
    busy([&] {
        PackedPoint p = c;
        for (Window* w : windowsOf(mdiWindowList())) {
            if (w->isMinimized()) continue;
            const int one = extra > 0 ? 1 : 0;
            --extra;
            w->outsideOrigin(p);
            if (sideBySide)
                p += PackedPoint(width + one, 0);
            else
                p += PackedPoint(0, height + one);
            if (w->clientType() == 3)
                w->outsideExtent(sideBySide ? PackedPoint(width + one, height) : PackedPoint(width, height + one));
        }
    });
    return this;
}

MDIFrame* MDIFrame::minimizeAllMDIWindows() {
    busy([&] {
        if (Window* a = activeWindow()) a->deactivate();
        for (Window* w : windowsOf(mdiWindowList())) {
            if (w->isMinimized()) continue;
            w->hide();
            w->minimize();
            w->show();
        }
        // Asked again instead of reusing the first answer, as minimizing may have changed which
        // window is last.
        if (Window* a = activeWindow()) a->activate();
    });
    return this;
}

MDIFrame* MDIFrame::closeAllMDIWindows() {
    Window* a = activeWindow();
    // Noted before the loop, because detaching restores a window; with no window it becomes false.
    lastWindowWasMaximized_ = a && a->isMaximized();
    busy([&] {
        const std::vector<Window*> windows = windowsOf(mdiWindowList());
        // Goes from the active window backwards. A window that refuses to close stays attached,
        // and the others are detached without being freed.
        for (auto it = windows.rbegin(); it != windows.rend(); ++it)
            if ((*it)->closeAllowed()) realDetachWindow(*it);
    });
    relayoutMenuFromWindowMenuList();
    return this;
}

// The host answers from its frame, but status text goes through StatusBar's static calls and not
// through the frame's own bar.
View* MDIFrameHost::activeWindow() { return frame_->activeWindow(); }
View* MDIFrameHost::mdiClientView() { return frame_->mdiClientView(); }
void MDIFrameHost::displayStatus(const char* text) { StatusBar::displayStr(text); }
void MDIFrameHost::displayStatusReady() { StatusBar::displayReady(); }

}  // namespace qel
