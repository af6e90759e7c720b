/*
 * Keeps a framed window's three states and lays out its title bar and client view. A change of
 * state runs through changeState, which undraws a shown window, calls the matching NoRepaint
 * method, sends an outline to the new place and draws the window there. The NoRepaint methods call
 * rememberPlace while the old state still stands, and only then the method that sets the new state
 * and its layout. Remembered origins are relative to the main frame's client area. The
 * one-argument extent places the bar and the client view, so code that changes border or size
 * calls it again. Colours and title font are shared by the windows.
 */
#include "toolkit/window.h"

#include <algorithm>

#include "runtime/classrecord.h"
#include "runtime/collection.h"
#include "runtime/msgruntime.h"
#include "runtime/sctext.h"
#include "runtime/owned.h"
#include "toolkit/dispdriver.h"
#include "toolkit/echobox.h"
#include "toolkit/mdiframe.h"
#include "toolkit/region.h"
#include "toolkit/stdcursors.h"
#include "toolkit/visibleregion.h"

namespace qel {

// isZoomed and model are overloaded, so the casts pick the getters that take no argument.
QEL_DEFINE_CLASS(Window, nullptr, QEL_METHOD("windowState", &Window::windowState),
                 QEL_METHOD("isZoomed", static_cast<bool (Window::*)() const>(&Window::isZoomed)),
                 QEL_METHOD("isMinimized", &Window::isMinimized), QEL_METHOD("minimize", &Window::minimize),
                 QEL_METHOD("maximize", &Window::maximize), QEL_METHOD("restore", &Window::restore),
                 QEL_METHOD("toggleMaximizeRestore", &Window::toggleMaximizeRestore),
                 QEL_METHOD("toggleZoom", &Window::toggleZoom), QEL_METHOD("close", &Window::close),
                 QEL_METHOD("exit", &Window::exit), QEL_METHOD("activate", &Window::activate),
                 QEL_METHOD("wantMenuItemMessages", &Window::wantMenuItemMessages),
                 QEL_METHOD("detailViewIfExists", &Window::detailViewIfExists),
                 QEL_METHOD("model", static_cast<Object* (View::*)() const>(&View::model)),
                 QEL_METHOD("clientType", &Window::clientType));

namespace {

WindowTitleBarMaker installedTitleBarMaker = nullptr;

struct WindowShared {
    // Until this is true the indexes below are still zero, and iconHeight does not ask for the
    // font's height.
    bool allocated = false;
    ColorIndex dialogBox = 0, buttonBorder = 0, title = 0, titleText = 0, inactive = 0, inactiveText = 0;
    FontIndex font = 0;
};
WindowShared windowShared;

// Without a driver or its colour table nothing is marked as allocated, so the initialize of a
// later window tries again. Once done, further calls return at once.
void windowAllocShared() {
    DispDriver* d = currentDispDriver;
    if (windowShared.allocated || !d || !d->colorTable()) return;
    windowShared.allocated = true;
    windowShared.dialogBox = d->allocColorByName("Dialog Box");
    windowShared.buttonBorder = d->allocColorByName("Button Border");
    windowShared.title = d->allocColorByName("Dialog Box Title Bar");
    windowShared.titleText = d->allocColorByName("Dialog Box Title Bar Text");
    windowShared.inactive = d->allocColorByName("Dialog Box Inactive Title Bar");
    windowShared.inactiveText = d->allocColorByName("Dialog Box Inactive Title Bar Text");
    windowShared.font = d->allocFontByPropertyName("Window Title Bar Text");
}

// The title bar answers what it has; a window without one has none of it.
bool barSays(View* bar, const char* question) { return bar && bar->respondsTo(question) && msgSend(bar, question); }

void barDoes(View* bar, const char* command, Word arg = 0) {
    if (bar && bar->respondsTo(command)) msgSend(bar, command, arg);
}

// Without a main frame this is the default point, and remembered places are taken against that.
PackedPoint clientOrigin() {
    MDIFrame* f = mainMDIFrame();
    return f ? f->mdiClientView()->outsideOrigin() : PackedPoint();
}

void colourBar(View* bar, ColorIndex bg, ColorIndex fg) {
    if (!bar) return;
    bar->backgroundColorIndex(bg, bg, bg);
    bar->foregroundColorIndex(fg);
}

}  // namespace

void windowTitleBarMaker(WindowTitleBarMaker maker) { installedTitleBarMaker = maker; }
WindowTitleBarMaker windowTitleBarMaker() { return installedTitleBarMaker; }

MDIFrame* mainMDIFrame() { return dynamic_cast<MDIFrame*>(mainFrame); }

int Window::iconHeight() {
    if (!windowShared.allocated) return 24;
    // A font height of 20 gives 28; a height of 13 would give 21, so 24 is used.
    return std::max(24, currentDispDriver->heightOf(windowShared.font) + 8);
}

Object* Window::initialize() {
    super::initialize();
    // Must come before the colour and the title bar, which take their indexes from windowShared.
    windowAllocShared();
    backgroundColorIndex(windowShared.dialogBox);
    borderWidth(4);
    windowState_ = windowRestored;
    if ((titleBar_ = defaultTitleBar())) titleBar_->attachTo(this);
    return this;
}

// The bar is not attached here; initialize and enableTitleBar do that with the result.
View* Window::defaultTitleBar() {
    if (!installedTitleBarMaker) return nullptr;
    View* bar = installedTitleBarMaker(this);
    bar->font(windowShared.font);
    colourBar(bar, windowShared.inactive, windowShared.inactiveText);
    return bar;
}

Object* Window::copy() const {
    auto* twin = static_cast<Window*>(super::copy());
    // Both pointers are cleared first because setClientView detaches whatever clientView_ holds,
    // and a pointer carried over from this window would cost it its own client view.
    twin->titleBar_ = twin->clientView_ = nullptr;
    // The bar goes in before the client view, since setClientView may set the title and lays the
    // client view out below the bar.
    if (titleBar_) twin->titleBar(static_cast<View*>(titleBar_->copy()))->titleBar_->attachTo(twin);
    if (clientView_) twin->setClientView(static_cast<View*>(clientView_->copy()));
    return twin;
}

Object* Window::free() {
    if (titleBar_) titleBar_ = static_cast<View*>(titleBar_->free());
    if (clientView_) clientView_ = static_cast<View*>(clientView_->free());
    return super::free();
}

// Only stores the pointer: the old bar is not freed and the new one is not attached, so the caller
// does both where needed, as copy does with attachTo.
Window* Window::titleBar(View* bar) {
    titleBar_ = bar;
    return this;
}

Window* Window::enableTitleBar() {
    if (!titleBar_) titleBar_ = defaultTitleBar();
    if (titleBar_) titleBar_->attachTo(this);
    return this;
}

Window* Window::disableTitleBar() {
    if (titleBar_) titleBar_ = static_cast<View*>(titleBar_->free());
    return this;
}

Window* Window::title(const char* text) {
    barDoes(titleBar_, "str:", reinterpret_cast<Word>(text));
    return this;
}

// Null just takes the present client view out. The view's name becomes the title only when the
// window has no model.
Window* Window::setClientView(View* v) {
    if (clientView_) clientView_->removeFromSuperView();
    clientView_ = v;
    if (!v) return this;
    if (!model() && v->name()) title(v->name());
    v->attachTo(this);
    // Setting the extent to its own value reruns the layout, which gives the new client view its
    // place.
    extent(extent());
    return this;
}

Window* Window::clientView(View* v) {
    View* old = clientView_;
    setClientView(v);
    // The old view is freed only after it has been replaced, and not at all when the same view is
    // set again.
    if (old && old != v) old->free();
    return this;
}

View* Window::model(Object* m) {
    View3d::model(m);
    if (titleBar_) titleBar_->model(m);
    if (clientView_) clientView_->model(m);
    return this;
}

// The colour goes on to the client view but not to the title bar, whose colours follow activity.
View3d* Window::backgroundColorIndex(ColorIndex c) {
    View3d::backgroundColorIndex(c);
    if (clientView_) clientView_->backgroundColorIndex(c, c, c);
    return this;
}

// The window keeps no foreground colour of its own here; without a client view the call has no
// effect.
View* Window::foregroundColorIndex(ColorIndex c) {
    if (clientView_) clientView_->foregroundColorIndex(c);
    return this;
}

// Activity.

bool Window::isActive() const {
    MDIFrame* f = mainMDIFrame();
    return f && f->activeWindow() == this;
}

Window* Window::activate() { return activateTitleBar(); }

Window* Window::activateTitleBar() {
    if (!titleBar_) return this;
    colourBar(titleBar_, windowShared.title, windowShared.titleText);
    titleBar_->repaint();
    return this;
}

Window* Window::deactivate() {
    // The focus is cleared only when it lies in this window, so that another window keeps its own.
    if (containsFocus()) currentDispDriver->setFocus(nullptr);
    return deactivateTitleBar();
}

Window* Window::deactivateTitleBar() {
    if (!titleBar_) return this;
    colourBar(titleBar_, windowShared.inactive, windowShared.inactiveText);
    titleBar_->repaint();
    return this;
}

// States.

Window* Window::isZoomed(bool flag) {
    // Sets the state alone: no place is remembered, nothing is laid out or drawn. False makes a
    // minimized window count as restored too.
    windowState_ = flag ? windowMaximized : windowRestored;
    return this;
}

// The permission depends on the title bar's boxes, so a window without a bar can't be maximized,
// minimized or closed by these tests.
bool Window::maximizeAllowed() { return !isMaximized() && barSays(titleBar_, "hasMaximizeRestoreBox"); }
bool Window::minimizeAllowed() { return !isMinimized() && barSays(titleBar_, "hasMinimizeBox"); }
bool Window::closeAllowed() { return barSays(titleBar_, "hasCloseBox"); }

Window* Window::moveFromUser() {
    if (View* s = superView()) s->interactiveMove(this);
    return this;
}

// Uses the modern sizing, which drags the edge or corner that hitTest finds under the pointer.
Window* Window::sizeFromUser() {
    if (View* s = superView()) s->modernInteractiveSize(this);
    return this;
}

Window* Window::hasEverBeenMinimized(bool flag) {
    hasEverBeenMinimized_ = flag;
    return this;
}
Window* Window::restoredOrigin(PackedPoint p) {
    restoredOrigin_ = p;
    return this;
}
Window* Window::restoredExtent(PackedPoint e) {
    restoredExtent_ = e;
    return this;
}
Window* Window::minimizedOrigin(PackedPoint p) {
    minimizedOrigin_ = p;
    return this;
}

// A change of state is undrawn where the window was and drawn where it goes.
Window* Window::minimize() {
    if (isMinimized()) return this;
    // Read before deactivate and the change, and handed on, so that the drawing steps depend on
    // how the window stood at the start.
    const bool shown = isAttachedToDisplay();
    deactivate();
    changeState(shown, &Window::minimizeNoRepaint);
    // minimizeNoRepaint has moved this window to the back, so the active window is asked for again
    // and its title bar coloured as active.
    if (MDIFrame* f = mainMDIFrame(); f && f->activeWindow()) f->activeWindow()->activate();
    return this;
}

Window* Window::maximize() {
    if (isMaximized()) return this;
    if (MDIFrame* f = mainMDIFrame()) {
        Window* active = f->activeWindow();
        // Another active window that is maximized goes back to its restored place first, without
        // drawing; this one then moves in front of it.
        if (active && active != this && active->isMaximized()) active->restoreNoRepaint();
    }
    changeState(isAttachedToDisplay(), &Window::maximizeNoRepaint);
    return this;
}

Window* Window::restore() {
    if (isRestored()) return this;
    changeState(isAttachedToDisplay(), &Window::restoreNoRepaint);
    return this;
}

// A window on the screen is undrawn, an outline travels to its new place, and it is
// drawn there.
void Window::changeState(bool shown, Window* (Window::*change)()) {
    // The old rectangle is kept for the outline, because the change overwrites it; erase also has
    // to run while the window still stands there.
    const PackedPoint o = outsideOrigin(), e = outsideExtent();
    if (shown) erase();
    (this->*change)();
    if (!shown) return;
    smoothMoveFromOldSizeToNewSize(o, e, outsideOrigin(), outsideExtent());
    show();
}

void Window::smoothMoveFromOldSizeToNewSize(PackedPoint o1, PackedPoint e1, PackedPoint o2, PackedPoint e2) {
    MDIFrame* f = mainMDIFrame();
    Owned<EchoBox> echo(EchoBox::new_());
    echo->backgroundColorIndex(f ? f->defaultWorkspaceBgIndex() : 0)->origin(o1)->extent(e1);
    // The client keeps no clip list: the outline stays within what can be seen of it,
    // never over a tool window or dialog in front.
    Owned<Region> clip(f ? visibleRegionOf(f->mdiClientView()) : nullptr);
    // The outline starts at o1, e1 and ends at o2, e2. Without a main frame the clip is null.
    echo->smoothMoveToSizeSpeedAccelClipBy(o2, e2, 9, 9, clip.get());
}

// The place of the state being left, relative to the client area.
void Window::rememberPlace() {
    // Branches on the state being left, so it must run before windowState_ changes. A maximized
    // window stores nothing, which keeps the restored place from before it was maximized.
    if (isMinimized()) {
        prepareToOpen();
        minimizedOrigin_ = outsideOrigin() - clientOrigin();
    } else if (isRestored()) {
        // With the client area at (4, 60), a window at (104, 160) is remembered as (100, 100). If
        // the client area has moved to (24, 80) by then, the window is restored at (124, 180).
        restoredOrigin_ = outsideOrigin() - clientOrigin();
        // The client view's size is kept rather than the window's, so the same client size can be
        // asked for again after border and bar have changed.
        restoredExtent_ = clientView_ ? clientView_->outsideExtent() : extent();
    }
}

Window* Window::minimizeNoRepaint() {
    rememberPlace();
    setMinimizedState();
    moveToBack();
    return this;
}

Window* Window::maximizeNoRepaint() {
    rememberPlace();
    setMaximizedState();
    moveToFront();
    return this;
}

Window* Window::restoreNoRepaint() {
    rememberPlace();
    setRestoredState();
    moveToFront();
    return this;
}

Window* Window::setMinimizedState() {
    MDIFrame* f = mainMDIFrame();
    // The first time the main frame gives the icon its place; after that it returns to the place
    // it had when it was last opened.
    if (hasEverBeenMinimized_) {
        outsideOrigin(clientOrigin() + minimizedOrigin_);
    } else {
        outsideOrigin(f ? f->minimizedOrigin() : PackedPoint());
        hasEverBeenMinimized_ = true;
    }
    windowState_ = windowMinimized;
    barDoes(titleBar_, "disableFixtures");
    // The border is set before the sizes, since the layout that follows has to work with the new
    // width.
    borderWidth(3);
    outsideExtent({iconWidth, iconHeight()});
    extent(extent());
    barDoes(titleBar_, "toolTipEnabled:", 1);
    return this;
}

Window* Window::setMaximizedState() {
    MDIFrame* f = mainMDIFrame();
    windowState_ = windowMaximized;
    barDoes(titleBar_, "enableFixtures");
    borderWidth(0);
    // Without a main frame the window keeps its rectangle, and only the state, the bar and the
    // border change.
    if (f) {
        outsideOrigin(f->maximizedOrigin());
        outsideExtent(f->maximizedExtent());
    }
    extent(extent());
    barDoes(titleBar_, "toolTipEnabled:", 0);
    return this;
}

Window* Window::setRestoredState() {
    // Has to be set before clientViewExtent below, which does nothing unless the window is
    // restored.
    windowState_ = windowRestored;
    barDoes(titleBar_, "enableFixtures");
    borderWidth(4);
    outsideOrigin(clientOrigin() + restoredOrigin_);
    // Lays out with the restored border first, so that clientViewExtent measures the client view
    // as it now is and corrects from there.
    extent(extent());
    clientViewExtent(restoredExtent_);
    barDoes(titleBar_, "toolTipEnabled:", 0);
    return this;
}

Window* Window::toggleMaximizeRestore() { return isMaximized() ? restore() : maximize(); }

Window* Window::close() {
    // The main frame does the detaching; without one the window stays as it is.
    if (MDIFrame* f = mainMDIFrame()) f->detachWindow(this);
    return this;
}

// Geometry.

// The title bar across the top, the client view below it, one line apart.
Rectangle* Window::extent(PackedPoint e) {
    View3d::extent(e);
    const PackedPoint o = origin();
    // Read back from the superclass, so that the layout uses the extent that was really set.
    e = extent();
    int top = o.y();
    if (titleBar_) {
        titleBar_->setDefaultExtent();
        titleBar_->outsideOrigin(o);
        titleBar_->outsideWidth(e.x());
        titleBar_->extent(titleBar_->extent());
        top += titleBar_->outsideHeight() + 1;
    }
    if (clientView_) {
        clientView_->outsideOrigin({o.x(), top});
        // The corner is inclusive, hence the minus one: an inside starting at x 4 and 300 wide
        // ends at 303. Without a bar the client view fills the whole inside.
        clientView_->outsideCorner({o.x() + e.x() - 1, o.y() + e.y() - 1});
    }
    return this;
}

PackedPoint Window::defaultExtent() {
    MDIFrame* f = mainMDIFrame();
    return f ? f->newWindowExtent() : PackedPoint(500, 375);
}

PackedPoint Window::minimumSize() {
    if (!titleBar_) return {108, 20};
    // The added one is the line between bar and client view, which an icon doesn't need: a bar 20
    // high gives 21, or 20 when minimized.
    return {108, titleBar_->outsideHeight() + (isMinimized() ? 0 : 1)};
}

int Window::minimumClientWidth() { return titleBar_ ? titleBar_->defaultExtent().x() : 0; }

// The window moves by as much as its client view is off: from (10, 30) to a wanted (50, 60) it
// moves by (40, 30). If this window is itself the client view of another, that frame is asked to
// move instead, so the two stay together.
Window* Window::clientViewOrigin(PackedPoint p) {
    const PackedPoint c = clientView_ ? clientView_->outsideOrigin() : origin();
    View* sup = superView();
    if (sup && sup->clientView() == this) {
        if (auto* frame = dynamic_cast<Window*>(sup)) frame->clientViewOrigin(outsideOrigin() + p - c);
        return this;
    }
    moveBy(p - c);
    return this;
}

// The outside size follows the wanted client size, in at most two tries: the layout may
// give the client view a little less than asked.
Window* Window::clientViewExtent(PackedPoint e) {
    // In the other states the size is not derived from the client view, so the request is ignored.
    if (!isRestored()) return this;
    for (int pass = 0; pass < 2; ++pass) {
        const PackedPoint c = clientView_ ? clientView_->outsideExtent() : extent();
        if (c == e) break;
        // The outside grows by what the client view lacks. With an outside of 308 by 330 and a
        // client view of 300 by 300, asking for 320 by 310 gives 328 by 340. The second pass
        // measures again.
        const PackedPoint wanted = outsideExtent() + (e - c);
        View* sup = superView();
        if (auto* frame = dynamic_cast<Window*>(sup); frame && sup->clientView() == this) {
            // A window that fills another as its client view has its size set by that frame's
            // layout, so the wish is passed up as the frame's client size.
            frame->clientViewExtent(wanted);
        } else {
            outsideExtent(wanted);
            extent(extent());
        }
        // Without a client view there is no layout result to correct, so one pass is enough.
        if (!clientView_) break;
    }
    return this;
}

bool Window::nonClientContainsPt(PackedPoint p) {
    // The bar is a sub-view, yet a point on it counts as part of the frame.
    if (titleBar_ && titleBar_->containsPt(p)) return true;
    return View3d::nonClientContainsPt(p);
}

// Interaction.

bool Window::leftButtonDown() {
    if (moveAllowed()) moveFromUser();
    return true;
}

bool Window::nonClientLeftButtonDown() {
    if (!sizingAllowed()) return View3d::nonClientLeftButtonDown();
    modernSizeFromUser();
    return true;
}

bool Window::nonClientCursorMove() {
    if (!sizingAllowed()) return View3d::nonClientCursorMove();
    // With a border of 4 and a corner pad of 8, the 12 pixels of an edge next to a corner belong
    // to that corner. Off the frame the zone is -1, and the superclass chooses the cursor.
    const int zone = hitTest(this);
    if (zone < 0) return View3d::nonClientCursorMove();
    currentDispDriver->setCursorReally(stdCursors[zoneCursor(zone)]);
    return true;
}

// A drag in the client view moves or sizes the whole window.
View* Window::interactiveMove(View* v) {
    // The holder is asked to move this window, not the client view inside it; requests from other
    // sub-views are ignored.
    if (v == clientView_ && superView()) superView()->interactiveMove(this);
    return this;
}

View* Window::interactiveSize(View* v) {
    if (v == clientView_ && superView()) superView()->modernInteractiveSize(this);
    return this;
}

View* Window::interactiveShape(View* v) {
    if (v == clientView_ && superView()) superView()->interactiveShape(this);
    return this;
}

// Drawing.

void Window::repaintBorderWithin(DispDriver& d, Region* region) {
    // A maximized window has border 0, so nothing is drawn for it.
    if (borderWidth_ <= 0) return;
    d.setClipRegion(region);
    // The flat part lies 2 pixels in and is as wide as the border less 2: 2 pixels when restored,
    // 1 for an icon. The bevel is drawn after it, on the full rectangle.
    d.drawBoxAtSizeWidthColorIndexRule(origin_ + PackedPoint(2, 2), extent_ - PackedPoint(4, 4), borderWidth_ - 2,
                                       border_, ruleCopy, region);
    d.draw3dFieldAtSizeTopBorderIndexTopIndexBottomIndexBottomBorderIndex(origin_, extent_, border_, highlight_,
                                                                         shadow_, windowShared.buttonBorder, region);
}

// One line of the background under the title bar.
void Window::displayView(DispDriver& d, Region* region) {
    if (!titleBar_ || isMinimized()) return;
    const PackedPoint o = origin();
    // This is the line that extent leaves free between the bar and the client view, so neither of
    // them paints it.
    d.fillColorIndexAtSizeRuleClipBy(background_, {o.x(), o.y() + titleBar_->outsideHeight()}, {extent().x(), 1},
                                     ruleCopy, region);
}

int Window::comparePositions(Window* w) {
    if (outsideBottomLeft() == w->outsideBottomLeft()) return 0;
    MDIFrame* f = mainMDIFrame();
    const int ih = iconHeight();
    // The base lies half an icon below the client area's bottom, so icons slightly out of line
    // share a row. With a height of 24 and a bottom of 599 the base is 611: bottoms at 599 and 589
    // both give row 0, and 575 gives row 1.
    const int g = (f ? f->mdiClientView()->outsideBottomLeft().y() : 0) + ih / 2;
    const int mine = (g - outsideBottomLeft().y()) / ih, theirs = (g - w->outsideBottomLeft().y()) / ih;
    if (mine != theirs) return mine < theirs ? -1 : 1;
    return outsideBottomLeft().x() < w->outsideBottomLeft().x() ? -1 : 1;
}

int Window::compareTitles(Window* w) {
    // The model's name goes before the window's own, and a null name is compared as an empty one.
    const char* a = model() ? model()->name() : name();
    const char* b = w->model() ? w->model()->name() : w->name();
    return sc_stricmp(a ? a : "", b ? b : "");
}

}  // namespace qel
