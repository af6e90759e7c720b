// ContextView: the one selection of the program, the selection box the user sweeps, and
// the menus' tests that depend on it.

#include "editor/conviewutils.h"
#include "editor/contextview.h"
#include "editor/devcarrier.h"
#include "editor/workareacursors.h"
#include "model/context.h"
#include "model/runcontrol.h"
#include "runtime/classrecord.h"
#include "runtime/collection.h"
#include "runtime/escapeframe.h"
#include "runtime/owned.h"
#include "toolkit/dispdriver.h"
#include "toolkit/echobox.h"
#include "toolkit/inputevent.h"
#include "toolkit/polyline.h"
#include "toolkit/rectangle.h"
#include "toolkit/sensor.h"
#include "toolkit/statusbar.h"
#include "toolkit/toolkithost.h"

namespace qel {

namespace {

// Made on the first selection; emptied, never freed.
Collection* selectedFrames = nullptr;

// The pointer must leave the start of a box this far (squared) before the box shows
// the corner it sizes.
constexpr int boxSizingDistance = 20;

// Used where frames are about to be added. Code that only reads takes selectedFrames directly and
// must allow for null before the first selection.
Collection* theList() {
    if (!selectedFrames) selectedFrames = Collection::new_();
    return selectedFrames;
}

// Null for a null frame, for one without a host, and for a host whose view is not a ContextView,
// so the result can be compared without further tests.
ContextView* areaOf(DevCarrier* frame) {
    FrameHost* host = frame ? frame->context() : nullptr;
    return host ? dynamic_cast<ContextView*>(host->hostView()) : nullptr;
}

// The shadow grows or shrinks the frame: the larger rectangle is drawn again.
void markSelected(DevCarrier* frame, bool selected) {
    if (frame->isSelected() == selected) return;
    // Taken before the highlight changes. When deselecting, this extent is the larger one; when
    // selecting, it is read again afterwards to take in the shadow.
    PackedPoint o = frame->outsideOrigin(), e = frame->outsideExtent();
    selected ? frame->showSelectHighlight() : frame->hideSelectHighlight();
    if (selected) e = frame->outsideExtent();
    if (View* area = frame->superView()) area->displayAtSize(o, e);
}

void contextviewselectStatusMessages(bool on) {
    if (StatusBar* bar = StatusBar::mainBar()) bar->messageDisplayEnabled(on);
}

// Runs body in a guarded block, then cleanup; an error goes on after the cleanup.
template <class Body, class Cleanup>
void guarded(Body&& body, Cleanup&& cleanup) {
    // The handler only notes the failure, so the cleanup runs once on either outcome, and the
    // error is passed on when cursor and modal state are already restored.
    bool failed = false;
    escGuard(body, [&](int) { failed = true; });
    cleanup();
    if (failed) ContextView::classRecord()->propagateError();
}

}  // namespace

// Hands out the live list, not a copy: it changes with the next selection, and it is null until
// something has been selected.
Collection* ContextView::selectList() { return selectedFrames; }

ContextView* ContextView::selectDevice(DevCarrier* frame) {
    Collection* list = theList();
    // The frame is taken out first so that the loop does not deselect it. If it was selected
    // already, it keeps its highlight and is not redrawn.
    list->remove(frame);
    for (int i = 0; i < list->size(); ++i) markSelected(static_cast<DevCarrier*>(list->at(i)), false);
    list->clear();
    list->add(frame);
    markSelected(frame, true);
    ConViewUtils::selectObjectsContext(list, this);
    return this;
}

ContextView* ContextView::addSelection(DevCarrier* frame) {
    Collection* list = theList();
    // Keeps the rule that all selected frames belong to one work area. Comparing with one element
    // is enough, since the others passed the same test; a frame from elsewhere is refused with a
    // beep.
    if (list->isEmpty() || areaOf(static_cast<DevCarrier*>(list->lastElement())) == areaOf(frame)) {
        markSelected(frame, true);
        list->addIfAbsent(frame);
    } else if (currentDispDriver) {
        currentDispDriver->beep();
    }
    ConViewUtils::selectObjectsContext(list, this);
    return this;
}

ContextView* ContextView::unSelectDevice(DevCarrier* frame) {
    markSelected(frame, false);
    if (selectedFrames) selectedFrames->remove(frame);
    ConViewUtils::deselectObjectsContext(selectedFrames, this);
    return this;
}

ContextView* ContextView::unSelectAll() {
    if (!selectedFrames) return this;
    // The highlights go while the list still names the frames; it is emptied before ConViewUtils
    // is told of the change.
    for (int i = 0; i < selectedFrames->size(); ++i) markSelected(static_cast<DevCarrier*>(selectedFrames->at(i)), false);
    selectedFrames->clear();
    ConViewUtils::deselectObjectsContext(selectedFrames, this);
    return this;
}

bool ContextView::objectsSelected() const { return selectedFrames && !selectedFrames->isEmpty(); }

// Narrower than objectsSelected, which is also true when the selection lies in another work area.
bool ContextView::contextObjectsSelected() const {
    for (int i = selectedFrames ? selectedFrames->size() - 1 : -1; i >= 0; --i)
        if (areaOf(static_cast<DevCarrier*>(selectedFrames->at(i))) == this) return true;
    return false;
}

// Builds a new collection that the caller has to free. It runs from the last frame to the first,
// so a selection A, B, C comes back as C, B, A.
Collection* ContextView::localSelectList() const {
    Collection* mine = Collection::new_();
    for (int i = selectedFrames ? selectedFrames->size() - 1 : -1; i >= 0; --i) {
        auto* frame = static_cast<DevCarrier*>(selectedFrames->at(i));
        if (frame && areaOf(frame) == this) mine->add(frame);
    }
    return mine;
}

bool ContextView::isInContext(DevCarrier* frame) const {
    const Context* context = contextModel();
    if (!context || !frame) return false;
    for (int i = 0; i < context->numDevices(); ++i)
        if (context->deviceAt(i)->viewIfExists() == frame) return true;
    return false;
}

ContextView* ContextView::selectAllObjects() {
    DispDriver* d = currentDispDriver;
    d->pushCursor(stdCursors[waitCursor]);
    guarded(
        [&] {
            unSelectAll();
            contextviewselectStatusMessages(false);
            // The frames come from the context shown in the active window, not from this view's
            // own. If that window has no Context as its model, the selection ends up empty.
            View* window = toolkitHost().activeWindow();
            auto* context = dynamic_cast<Context*>(window ? window->model() : nullptr);
            Collection* list = theList();
            for (int i = 0; context && i < context->numDevices(); ++i) {
                auto* frame = dynamic_cast<DevCarrier*>(context->deviceAt(i)->viewIfExists());
                if (frame && list->offsetOf(frame) < 0) addSelection(frame);
            }
            contextviewselectStatusMessages(true);
            ConViewUtils::selectObjectsContext(list, this);
        },
        [&] {
            d->popCursor();
            // Repeated here because an error in the body can skip the call that turns the messages
            // back on.
            contextviewselectStatusMessages(true);
        });
    return this;
}

// The selectedFrames box

ContextView* ContextView::selectObjects() {
    DispDriver* d = currentDispDriver;
    toolkitHost().displayStatus("Select Desired Objects");
    contextviewselectStatusMessages(false);
    d->pushCursor(stdCursors[runCursor]);
    d->setCursor(stdCursors[boxStartCursor]);
    d->setModalBehavior();
    guarded(
        [&] {
            Sensor::waitButton();
            // Read after the wait, so it is the state at the press: with Control held the sweep
            // adds to or takes from the selection, without it the sweep starts from none.
            if (!(currentEvent.modifiers & modifierControl)) unSelectAll();
            interactiveSelectFrom(Sensor::origin());
        },
        [&] {
            // Runs after an error too; otherwise the program would stay modal with the box cursor.
            d->clearModalBehavior();
            d->popCursor();
            contextviewselectStatusMessages(true);
            toolkitHost().displayStatusReady();
        });
    return this;
}

ContextView* ContextView::interactiveSelectFrom(PackedPoint p) {
    ContextView* target = ConViewUtils::contextContainingPtWillModify(p, false);
    if (!target) target = this;
    // A selection kept from another work area cannot be extended here, so no box is opened.
    if (objectsSelected() && areaOf(static_cast<DevCarrier*>(selectedFrames->at(0))) != target) return this;
    if (!target->notImported()) return this;
    DispDriver* d = currentDispDriver;
    d->pushCursor(stdCursors[runCursor]);
    d->setCursor(stdCursors[boxStartCursor]);
    Owned<EchoBox> box(EchoBox::new_());
    box->setScrollContextScrollAll(target, false);
    box->origin(p);
    // The box is freed before the cursor is popped, and both happen before an error goes on to the
    // caller.
    guarded([&] { selectFromUserWithInContext(box.get(), target); }, [&] {
        box.reset();
        d->popCursor();
    });
    if (objectsSelected()) ConViewUtils::selectObjectsContext(selectedFrames, this);
    return this;
}

ContextView* ContextView::selectFromUserWithInContext(EchoBox* box, ContextView* target) {
    DispDriver* d = currentDispDriver;
    // The frames this sweep has flipped and that are still under the box; it lets a frame return
    // to its earlier state when the box leaves it.
    Owned<Collection> toggled(Collection::new_());
    PackedPoint fixed = box->origin();
    box->show();
    // One point off the real position, so the first pass sees a move and sizes the box even if the
    // pointer has not stirred.
    PackedPoint last = Sensor::origin() - onePoint;
    StatusBar::displayXY(box->extent().x(), box->extent().y());
    bool sizing = false, scrolling = false;
    // The box as the user sees it, its extent made positive.
    auto toggleUnderBox = [&] {
        PackedPoint o = box->origin(), e = box->extent();
        // A box swept left or up has a negative extent. Origin (50,50) with extent (-20,10)
        // becomes origin (30,50) with extent (20,10).
        if (e.x() < 0) o = {o.x() + e.x(), o.y()}, e = {-e.x(), e.y()};
        if (e.y() < 0) o = {o.x(), o.y() + e.y()}, e = {e.x(), -e.y()};
        doDevicesEnteringBoxOrgSizeConWasAdded(box, o, e, target, toggled.get());
        return e;
    };
    auto follow = [&](PackedPoint p, PackedPoint e) {
        if (p == last) return;
        // The added point puts the pointer's own position inside the box: with the pointer on the
        // fixed corner the box is 1 by 1, not empty.
        box->extent(p - fixed + onePoint);
        StatusBar::displayXY(e.x(), e.y());
        last = p;
    };
    guarded(
        [&] {
            do {
                const PackedPoint p = Sensor::origin();
                // The distance is squared: an offset of (4,2) gives 20 and is not enough, (4,3)
                // gives 25 and is. Once set, the flag stays, so the cursor changes a single time.
                if (!sizing && pointDistSquared(p, box->origin()) > boxSizingDistance) {
                    sizing = true;
                    d->setCursor(stdCursors[resizeCursor]);
                }
                const PackedPoint scrolled = box->checkForAutoScrollTurningOff(scrolling, nullptr);
                const PackedPoint e = toggleUnderBox();
                if (!scrolled.isZero()) {
                    // The fixed corner moves along with the scrolled contents, so it stays on the
                    // spot where the user pressed.
                    fixed += scrolled;
                    box->origin(fixed);
                }
                follow(p, e);
            } while (Sensor::anyButtonDown());
            // The release may come before a pass has tried the box the user last saw.
            follow(Sensor::origin(), box->extent());
            toggleUnderBox();
        },
        [&] {
            StatusBar::displayXYClear();
            box->erase();
        });
    return this;
}

ContextView* ContextView::doDevicesEnteringBoxOrgSizeConWasAdded(EchoBox* box, PackedPoint o, PackedPoint s,
                                                                ContextView* target, Collection* toggled) {
    const Context* context = target->contextModel();
    // The box is taken off the screen while the frame is redrawn with or without its highlight,
    // then shown again on top.
    auto toggle = [&](DevCarrier* frame) {
        box->erase();
        if (selectedFrames && selectedFrames->offsetOf(frame) >= 0)
            unSelectDevice(frame);
        else
            addSelection(frame);
        flush();
        box->show();
    };
    for (int i = 0; context && i < context->numDevices(); ++i) {
        auto* frame = dynamic_cast<DevCarrier*>(context->deviceAt(i)->viewIfExists());
        if (!frame) continue;
        // Any overlap counts; the frame need not lie wholly within the box.
        const bool inside = rectsIntersect(frame->visualOrigin(), frame->visualExtent(), o, s);
        const bool wasToggled = toggled->offsetOf(frame) >= 0;
        // A frame is flipped once on entering and once on leaving, not on each pass. A selected
        // frame A is deselected when the box reaches it and selected again if the box shrinks
        // away.
        if (inside && !wasToggled) {
            toggle(frame);
            toggled->add(frame);
        } else if (!inside && wasToggled) {
            toggle(frame);
            toggled->remove(frame);
        }
    }
    return this;
}

// The menus' tests

bool ContextView::notRunning() const {
    const Context* context = contextModel();
    return !context || !context->isRunning();
}

// The qualified name reaches the program-wide function; without it the method would call itself.
bool ContextView::isStopped() const { return qel::isStopped(); }
bool ContextView::cutAllowed() const { return objectsSelected() && notRunning() && notImported(); }
// Unlike cutting, copying leaves the work area unchanged and is therefore allowed while it runs.
bool ContextView::copyAllowed() const { return objectsSelected() && notImported(); }
bool ContextView::pasteAllowed() const {
    return currentDispDriver && currentDispDriver->areClipboardObjectsAvailable() && notRunning() && notImported();
}
// Does not ask for a selection, so a caller must cope with an empty one.
bool ContextView::deleteAllowed() const { return notRunning() && notImported(); }
bool ContextView::deleteLineAllowed() const { return notRunning() && notImported(); }
bool ContextView::hasLocalOrExtUF() const {
    const Context* context = contextModel();
    return context && context->hasLocalOrExtUF();
}
// Asks for the whole program to be stopped, not just this context, and for selected frames that
// lie in this very work area.
bool ContextView::addToPanelAllowed() const { return isStopped() && contextObjectsSelected() && notImported(); }
bool ContextView::selectAllowed() const { return notImported(); }

}  // namespace qel
