#pragma once

// The view tree. A view's origin is an absolute position in the main window's client
// area; moving a view moves its sub-views by the same offset. The whole tree is drawn
// by the toolkit's own clipping (the off-screen algorithm), so views need no native
// windows.

#include <cstdint>

#include "toolkit/drawingtypes.h"
#include "toolkit/viewgraphics.h"

namespace qel {

class Collection;
class DispDriver;
class Region;

// Set whenever a view's geometry or visibility changes; the driver rebuilds its cached
// clip list only while it is set.
extern bool clipListsDirty;
// Nesting count of displayDisable; while positive, drawing is recorded as damage.
extern std::int32_t displayDisableCount;
// Views follow the mouse while moved, instead of a rubber outline; off at start.
extern bool opaqueMove;

// Zones of a view's sizing frame, answered by hitTest:.
enum FrameZone : std::int16_t {
    zoneTopLeft = 0,
    zoneTop = 1,
    zoneTopRight = 2,
    zoneLeft = 3,
    zoneRight = 4,
    zoneBottomLeft = 5,
    zoneBottom = 6,
    zoneBottomRight = 7,
};

// Codes of superViewNotify:code:, told up the chain of containers.
enum NotifyCode : std::int16_t {
    notifySubViewResized = 26,  // a sub-view changed its size
    notifyWantsFocus = 56,      // the sender asks for the keyboard focus
    notifyFocusDisabled = 57,   // the sender, which held the focus, was turned off
    notifyNoFieldLeft = 58,     // no field is left to take the focus
    notifyTookFocus = 60,       // the sender took the keyboard focus
    notifyFieldsChanged = 61,   // the set of fields changed
    notifyEnterRole = 62,       // the sender's Enter button role changed
    notifyEscapeRole = 63,      // the sender's Escape button role changed
};

class View : public ViewGraphics {
    QEL_CLASS(View, ViewGraphics)
public:
    Object* initialize() override;
    Object* copy() const override;
    Object* copyFrom(const Object* other) override;
    Object* free() override;
    virtual Object* delete_();
    Object* awake() override;

    // Tree.
    virtual View* attachTo(View* v);
    View* removeFromSuperView();
    View* removeAllSubViews();
    virtual View* addSubView(View* v);
    virtual View* removeSubView(View* v);
    Collection* subViews() const { return subViews_; }
    View* subViews(Collection* list);
    View* superView() const { return superView_; }
    View* superView(View* v);
    View* subViewContaining(PackedPoint p) const;
    View* frontViewContaining(PackedPoint p);
    bool isDescendentOf(const View* v) const;
    bool isAttachedToDisplay() const;
    bool containsFocus() const;
    virtual View* moveToFront(View* v);
    virtual View* moveToBack(View* v);
    View* stackAt(View* a, int b);
    View* moveToFront();
    View* moveToBack();
    virtual View* toFront();
    virtual View* toBack();
    virtual DispDriver* displayDriver();
    virtual View* controlStart();
    virtual View* controlTerminate();

    // Geometry (outside values unless named otherwise).
    using ViewGraphics::origin;
    using ViewGraphics::extent;
    Rectangle* origin(PackedPoint p) override;
    Rectangle* extent(PackedPoint e) override;
    PackedPoint offset() const;
    View* offset(PackedPoint d);
    PackedPoint relativeOrigin() const;
    View* relativeOrigin(PackedPoint r);
    bool isRelativeOriginSet() const { return relativeOrigin_ != relativeOriginNotSet; }
    View* forgetRelativeOrigin();
    virtual PackedPoint defaultExtent();
    View* setDefaultExtent();
    View* resize(PackedPoint e);
    View* moveTo(PackedPoint p);
    virtual View* moveToSize(PackedPoint p, PackedPoint e);
    bool covers(PackedPoint o, PackedPoint s);
    bool displayBoxContains(PackedPoint p) const;
    bool containsPt(PackedPoint p) const override;
    PackedPoint screenOrigin() const;
    PackedPoint screenCorner() const;
    virtual bool isOpaque() { return false; }
    virtual PackedPoint visualOrigin() { return origin_; }
    virtual PackedPoint visualExtent() { return extent_; }
    virtual View* clientView() { return nullptr; }
    virtual View* titleBar() { return nullptr; }

    // Visibility and drawing.
    virtual View* show();
    virtual View* erase();
    View* hide() { return erase(); }
    View* setErasedFlag();
    View* clearErasedFlag();
    View* setErased(bool flag);
    bool erased() const { return erased_; }
    bool isErased() const { return erased_; }
    // display, displayRect, displayAtSize and the repaints redraw on the screen driver.
    DispObject* display() override;
    View* displayRect(const Rectangle* r);
    DispObject* displayAtSize(PackedPoint o, PackedPoint s) override;
    // Draws the area on d: what draws is handed the driver, so a picture or a page is
    // drawn without touching the screen driver.
    View* displayOnAtSize(DispDriver& d, PackedPoint o, PackedPoint s);
    virtual View* displayHierarchyAtSize(DispDriver& d, PackedPoint o, PackedPoint s);
    virtual View* displayViewsInFrontOfAtSize(DispDriver& d, View* v, PackedPoint o, PackedPoint s);
    virtual View* repaint();
    virtual View* repaintRegion(Region* region);
    View* displayThenRepairSize(PackedPoint o, PackedPoint s);
    View* repaintWithSubViews();
    // The drawing hooks: background, border, content, drawn on d. The region is the
    // paint's clip.
    virtual void paintBackground(DispDriver& d, Region* region);
    virtual void paintViewport(DispDriver& d, Region* region);
    virtual void displayView(DispDriver& d, Region* region);
    virtual Region* clipList() { return nullptr; }
    virtual void computeClipList() {}
    virtual bool computeClipList(Region*) { return false; }
    Region* createRegion() const;
    Region* clipRegion() const { return clipRegion_; }
    virtual View* flush();
    View* updateView();
    // The view printed as it stands: lent to a print layout, then put back in its place,
    // also when printing fails, whose error then goes on (viewprint.cpp).
    View* screenDump();
    View* displayDisable();
    View* displayEnable();

    // Focus hooks, told by the driver when the focus moves.
    virtual void setFocus() {}
    virtual void killFocus() {}
    virtual void killMouseFocus() {}

    // Events (viewevents.cpp). processEvent carries currentEvent to the front-most view
    // under its position; a handler answers whether it took the event.
    virtual bool processEvent();
    virtual bool unknownEvent() { return false; }
    virtual bool leftButtonDown() { return false; }
    virtual bool leftButtonUp() { return false; }
    virtual bool middleButtonDown() { return false; }
    virtual bool middleButtonUp() { return false; }
    virtual bool rightButtonDown() { return false; }
    virtual bool rightButtonUp() { return false; }
    virtual bool cursorMove();
    virtual bool keyboardEvent() { return false; }
    virtual bool keyboardUp() { return false; }
    virtual bool enterWindowEvent() { return false; }
    virtual bool leaveWindowEvent() { return false; }
    virtual bool doubleClick() { return false; }
    // The wheel: a view that scrolls takes the notch; the others leave it to the view
    // behind them.
    virtual bool wheelEvent() { return false; }
    // Mouse events on the border, outside the inside rectangle.
    virtual bool nonClientLeftButtonDown() { return leftButtonDown(); }
    virtual bool nonClientLeftButtonUp() { return leftButtonUp(); }
    virtual bool nonClientRightButtonDown() { return rightButtonDown(); }
    virtual bool nonClientRightButtonUp() { return rightButtonUp(); }
    virtual bool nonClientDoubleClick() { return doubleClick(); }
    virtual bool nonClientCursorMove() { return cursorMove(); }

    // Focus and dialog questions.
    virtual bool couldTakeFocus() { return false; }
    virtual bool canTakeFocus() { return false; }
    virtual bool cancel() { return false; }
    virtual View* superViewNotifyCode(View* sender, std::int16_t code);
    virtual bool canBeDefaultPushButton() { return false; }
    virtual bool isPopUpPanel() { return false; }
    virtual bool titleBarCanBeDeactivated() { return false; }
    virtual bool isStringView() { return false; }
    virtual bool idPanelKludgeNotVisible() { return false; }
    virtual bool captureEventsSentToNonQelSubViews() { return false; }

    // Editing and appearance hooks of widgets.
    virtual View* enableEditing() { return this; }
    virtual View* disableEditing() { return this; }
    View* disableEditingAsStatus() { return disableEditing(); }
    View* disableEditingAsGrayed() { return disableEditing(); }
    virtual View* forgetBackground() { return this; }
    virtual View* foregroundColorIndex(ColorIndex) { return this; }
    virtual View* backgroundColorIndex(ColorIndex, ColorIndex, ColorIndex) { return this; }
    // The main window's workspace background.
    virtual ColorIndex backgroundColorIndex();
    virtual View* font(FontIndex) { return this; }

    // Scrolling (viewscroll.cpp): the sub-views are the scrolled content.
    virtual View* scroll(int dx, int dy);
    // Scrolls by exactly (dx, dy), where scroll may round to a grid.
    virtual View* scrollNoSnap(int dx, int dy) { return scroll(dx, dy); }
    View* scrollAtSizeBy(PackedPoint o, PackedPoint s, int dx, int dy);
    virtual int unitWidth() { return 1; }
    virtual int unitHeight() { return 1; }
    View* scrollUp(int n);
    View* scrollDown(int n);
    View* scrollLeft(int n);
    View* scrollRight(int n);
    View* scrollPageUp();
    View* scrollPageDown();
    View* scrollPageLeft();
    View* scrollPageRight();
    View* scrollHomeUp();
    View* scrollHomeDown();
    View* scrollHomeLeft();
    View* scrollHomeRight();
    // Bounds of the scrolled content; a view without content beyond its inside has none.
    virtual int dataTop() { return top(); }
    virtual int dataBottom() { return bottom(); }
    virtual int dataLeft() { return left(); }
    virtual int dataRight() { return right(); }
    virtual View* scrollComplete() { return this; }

    // Interactive move and size (viewinteraction.cpp). The user operations ask the
    // container, which receives the interactive messages with the view to change.
    bool moveFromUser();
    View* sizeFromUser();
    View* modernSizeFromUser();
    bool fromUser();
    virtual int frameWidth() { return 4; }
    virtual int cornerPad() { return 8; }
    virtual bool canStretchX() { return true; }
    virtual bool canStretchY() { return true; }
    bool opaqueMoveEnabled() const;
    View* toggleOpaqueMove();
    View* interactiveMoveToggle() { return toggleOpaqueMove(); }
    // The zone of v's sizing frame under the event position (see FrameZone), -1 outside it.
    std::int16_t hitTest(View* v);
    virtual View* interactiveMove(View* v);
    View* interactiveOpaqueMove(View* v);
    View* interactiveOutlineMove(View* v);
    virtual View* interactiveSize(View* v);
    View* modernInteractiveSize(View* v);
    virtual View* interactiveShape(View* v);

    // Model and name.
    virtual View* model(Object* m);
    View* privateModel(Object* m);
    Object* model() const { return model_; }
    bool ownsModel() const { return ownsModel_; }
    View* name(const char* s);
    const char* name() const override;

    // Saved keys: (geometry X Y WIDTH HEIGHT), (extent W H), (relativeOrigin X Y).
    void saveToLevel(Stream* writer, int level) override;
    void saveExtentToLevel(Stream* writer, int level);
    void saveRelativeOriginToLevel(Stream* writer, int level);
    using ViewGraphics::getFrom;
    void getFrom(const char* keyword, Stream* reader) override;

    View* param(std::int32_t p);
    std::int32_t param() const { return param_; }
    View* redrawOnResize(bool flag);
    bool redrawOnResize() const { return redrawOnResize_; }
    View* hideWhenAttached(bool flag);
    bool hideWhenAttached() const { return hideWhenAttached_; }
    bool movingSubViews() const { return movingSubViews_; }

private:
    // Where a native window system would repaint by itself: the area goes into the
    // damage of the tree's driver, repaired before the next event.
    void damage(PackedPoint o, PackedPoint s);
    // While drawing is disabled the area is only recorded as the driver's damage.
    static bool deferred(DispDriver& d, PackedPoint o, PackedPoint s);
    bool shownOnDriver() const;
    void releaseModel();

    Object* model_ = nullptr;
    Region* clipRegion_ = nullptr;
    View* superView_ = nullptr;
    Collection* subViews_ = nullptr;
    std::int32_t param_ = 0;
    bool erased_ = false;
    bool ownsModel_ = false;
    bool redrawOnResize_ = false;
    bool hideWhenAttached_ = false;
    bool movingSubViews_ = false;
    PackedPoint relativeOrigin_;
};

}  // namespace qel
