// View: interactive move and size of a sub-view, and the frame hit test.

#include "runtime/collection.h"
#include "runtime/escapeframe.h"
#include "runtime/owned.h"
#include "toolkit/dispdriver.h"
#include "toolkit/echobox.h"
#include "toolkit/inputevent.h"
#include "toolkit/sensor.h"
#include "toolkit/stdcursors.h"
#include "toolkit/toolkithost.h"

namespace qel {

bool opaqueMove = false;

namespace {

// Confines the pointer while the echo follows it: to the driver when it is the
// container, else to the main window's client area.
void confinePointer(View* container, EchoBox* echo) {
    DispDriver* d = currentDispDriver;
    View* area = d;
    if (container == d)
        echo->clipListView(d);
    else if (View* client = toolkitHost().mdiClientView())
        area = client;
    d->clipCursorAtLeftTopRightBottom(area->left(), area->top(), area->right(), area->bottom());
}

// The echo's rectangle with its corners in either order.
PackedPoint echoTopLeft(const EchoBox* echo) { return PackedPoint::min(echo->origin(), echo->corner()); }
PackedPoint echoSize(const EchoBox* echo) {
    return PackedPoint::max(echo->origin(), echo->corner()) - echoTopLeft(echo) + onePoint;
}

// Runs the echo's loop inside an escape frame; cleanup and freeing the echo happen
// either way, then an error goes on.
template <class Loop, class Cleanup>
void runEcho(View* container, Owned<EchoBox>& echo, Loop&& loop, Cleanup&& cleanup) {
    bool failed = false;
    escGuard(loop, [&](int) { failed = true; });
    cleanup();
    echo.release()->free();
    if (failed) container->propagateError();
}

// Moves and sizes v to what the user chose, changing only what changed.
void applyToView(View* container, View* v, PackedPoint o, PackedPoint s) {
    if (o != v->outsideOrigin()) v->moveTo(o);
    if (s != v->outsideExtent()) v->resize(s);
    if (container->subViews() && container->subViews()->lastElement() != v) v->toFront();
}

}  // namespace

bool View::moveFromUser() {
    if (superView_) superView_->interactiveMove(this);
    return true;
}

View* View::sizeFromUser() {
    if (superView_) superView_->interactiveSize(this);
    return this;
}

View* View::modernSizeFromUser() {
    if (superView_) superView_->modernInteractiveSize(this);
    return this;
}

bool View::fromUser() {
    if (superView_) superView_->interactiveShape(this);
    return true;
}

bool View::opaqueMoveEnabled() const { return opaqueMove; }

View* View::toggleOpaqueMove() {
    opaqueMove = !opaqueMove;
    return this;
}

std::int16_t View::hitTest(View* v) {
    const PackedPoint p = currentEvent.position;
    if (!v->entireRectContainsPt(p)) return -1;
    const int x = p.x(), y = p.y();
    const int ox = v->visualOrigin().x(), oy = v->visualOrigin().y();
    const int right = ox + v->visualExtent().x() - 1, bottom = oy + v->visualExtent().y() - 1;
    const int f = v->frameWidth(), c = v->cornerPad();
    const bool nearLeft = x < ox + c + f, nearRight = x > right - c - f;
    const bool nearTop = y < oy + c + f, nearBottom = y > bottom - c - f;
    const bool onLeft = x < ox + f, onRight = x > right - f, onTop = y < oy + f, onBottom = y > bottom - f;
    if ((nearLeft && onTop) || (onLeft && nearTop)) return zoneTopLeft;
    if ((nearRight && onTop) || (onRight && nearTop)) return zoneTopRight;
    if ((nearLeft && onBottom) || (onLeft && nearBottom)) return zoneBottomLeft;
    if ((nearRight && onBottom) || (onRight && nearBottom)) return zoneBottomRight;
    const bool middleX = !nearLeft && !nearRight, middleY = !nearTop && !nearBottom;
    if (middleX && onTop) return zoneTop;
    if (middleX && onBottom) return zoneBottom;
    if (middleY && onLeft) return zoneLeft;
    if (middleY && onRight) return zoneRight;
    return -1;
}

View* View::interactiveMove(View* v) {
    ToolkitHost& host = toolkitHost();
    host.displayStatus("Click left mouse button on the object and drag mouse (Click anywhere else to cancel)");
    Sensor::waitButton();
    host.displayStatusReady();
    if (!v->entireRectContainsPt(currentEvent.position)) {
        host.displayStatus("Move cancelled");
        return this;
    }
    return opaqueMove ? interactiveOpaqueMove(v) : interactiveOutlineMove(v);
}

// The view itself follows the mouse, confined to this container.
View* View::interactiveOpaqueMove(View* v) {
    v->toFront();
    PackedPoint last = currentEvent.position;
    PackedPoint place = v->outsideOrigin();
    DispDriver* d = currentDispDriver;
    const auto follow = [&] {
        const PackedPoint p = currentEvent.position;
        if (p == last) return;
        place += p - last;
        v->moveTo(place);
        d->updateView();
        last = p;
    };
    d->clipCursorAtLeftTopRightBottom(left(), top(), right(), bottom());
    bool failed = false;
    escGuard(
        [&] {
            while (Sensor::anyButtonDown()) follow();
            follow();
        },
        [&](int) { failed = true; });
    d->unClipCursor();
    if (failed) propagateError();
    return this;
}

// A rubber outline follows the mouse; the view moves once at the end.
View* View::interactiveOutlineMove(View* v) {
    DispDriver* d = currentDispDriver;
    Owned<EchoBox> echo(EchoBox::new_());
    echo->backgroundColorIndex(backgroundColorIndex())->origin(v->outsideOrigin())->extent(v->outsideExtent());
    confinePointer(this, echo.get());
    // Esc puts the echo at its reference point; the view then stays where it was.
    runEcho(this, echo, [&] {
        if (echo->moveFromUser()) applyToView(this, v, echoTopLeft(echo.get()), v->outsideExtent());
    }, [&] { d->unClipCursor(); });
    return this;
}

View* View::interactiveSize(View* v) {
    DispDriver* d = currentDispDriver;
    d->pushCursor(stdCursors[sizeCursor]);
    Sensor::waitButton();
    Owned<EchoBox> echo(EchoBox::new_());
    echo->backgroundColorIndex(backgroundColorIndex())->origin(v->visualOrigin());
    runEcho(this, echo, [&] {
        echo->sizeFromUser();
        applyToView(this, v, echoTopLeft(echo.get()), echoSize(echo.get()));
    }, [&] { d->popCursor(); });
    return this;
}

// Sizing by the edge or corner under the pointer.
View* View::modernInteractiveSize(View* v) {
    const int zone = hitTest(v);
    DispDriver* d = currentDispDriver;
    Owned<EchoBox> echo(EchoBox::new_());
    echo->backgroundColorIndex(backgroundColorIndex())->origin(v->outsideOrigin())->extent(v->outsideExtent());
    confinePointer(this, echo.get());
    d->pushCursor(stdCursors[zoneCursor(zone)]);
    runEcho(this, echo, [&] {
        Sensor::waitButton();  // guarded too: an interrupt while waiting undoes the clip and cursor
        echo->modernSizeFromUser(zone);
        applyToView(this, v, echoTopLeft(echo.get()), echoSize(echo.get()));
    }, [&] {
        d->unClipCursor();
        d->popCursor();
    });
    return this;
}

// The user draws the rectangle of a new view; the view takes its inside.
View* View::interactiveShape(View* v) {
    v->setDefaultExtent();
    Owned<EchoBox> echo(EchoBox::new_());
    echo->extent(v->outsideExtent() + PackedPoint(2, 2));
    runEcho(this, echo, [&] {
        echo->fromUser();
        currentDispDriver->setCursor(stdCursors[waitCursor]);
        applyToView(this, v, echoTopLeft(echo.get()) + onePoint, echoSize(echo.get()) - PackedPoint(2, 2));
    }, [] {});
    return this;
}

}  // namespace qel
