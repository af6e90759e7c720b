/*
 * Keeps the frames and lines of a work area in step with its context and its scroll bars.
 * addDevice and removeDevice stop the program and change the context's objects too, while
 * attachFrame and detachDevice change only the view's side. Frames are sub-views but lines live in
 * a list of their own, so code that moves the origin or scrolls must shift the lines and the
 * anchor itself. computeBounds measures both and stores the result relative to the origin, for
 * defaultExtent, scrolling and the scroll bars to use. Frames and lines are changed first and the
 * bounds computed afterwards.
 */
#include "editor/contextview.h"

#include <algorithm>
#include <limits>

#include "editor/connection.h"
#include "editor/devcarrier.h"
#include "editor/nestedworkarea.h"
#include "editor/workareacarrier.h"
#include "editor/workareapointer.h"
#include "model/context.h"
#include "model/ipfiler.h"
#include "runtime/classrecord.h"
#include "runtime/collection.h"
#include "toolkit/dispdriver.h"

namespace qel {

// Names ending in a colon belong to methods that take an argument. highlightDownStreamObjects is
// overloaded, so the cast picks the form without one.
QEL_DEFINE_CLASS(ContextView, nullptr, QEL_METHOD("computeBounds", &ContextView::computeBounds),
                 QEL_METHOD("updateLineColors", &ContextView::updateLineColors),
                 QEL_METHOD("clear", &ContextView::clear), QEL_METHOD("doLineHighlight", &ContextView::doLineHighlight),
                 QEL_METHOD("clearAnyTip", &ContextView::clearAnyTip),
                 QEL_METHOD("selectObjects", &ContextView::selectObjects),
                 QEL_METHOD("selectAllObjects", &ContextView::selectAllObjects),
                 QEL_METHOD("unSelectAll", &ContextView::unSelectAll),
                 QEL_METHOD("selectList", &ContextView::selectList),
                 QEL_CLASS_METHOD("selectList", &ContextView::selectList),
                 QEL_METHOD("objectsSelected", &ContextView::objectsSelected),
                 QEL_METHOD("contextObjectsSelected", &ContextView::contextObjectsSelected),
                 QEL_METHOD("cutAllowed", &ContextView::cutAllowed), QEL_METHOD("copyAllowed", &ContextView::copyAllowed),
                 QEL_METHOD("pasteAllowed", &ContextView::pasteAllowed),
                 QEL_METHOD("deleteAllowed", &ContextView::deleteAllowed),
                 QEL_METHOD("replaceObject", &ContextView::replaceObject),
                 QEL_METHOD("createSubAllowed", &ContextView::createSubAllowed),
                 QEL_METHOD("createUserFunction", &ContextView::createUserFunction),
                 QEL_METHOD("createUserObject", &ContextView::createUserObject),
                 QEL_METHOD("deleteLineAllowed", &ContextView::deleteLineAllowed),
                 QEL_METHOD("addToPanelAllowed", &ContextView::addToPanelAllowed),
                 QEL_METHOD("selectAllowed", &ContextView::selectAllowed),
                 QEL_METHOD("isStopped", &ContextView::isStopped), QEL_METHOD("notRunning", &ContextView::notRunning),
                 QEL_METHOD("toggleBreakpoint", &ContextView::toggleBreakpoint),
                 QEL_METHOD("setBreakpoint", &ContextView::setBreakpoint),
                 QEL_METHOD("clearBreakpoint", &ContextView::clearBreakpoint),
                 QEL_METHOD("clearBreakpoints", &ContextView::clearBreakpoints),
                 QEL_METHOD("copySelectedObjects", &ContextView::copySelectedObjects),
                 QEL_METHOD("cutSelectedObjects", &ContextView::cutSelectedObjects),
                 QEL_METHOD("pasteObjects", &ContextView::pasteObjects),
                 QEL_METHOD("cloneDevicesIn:", &ContextView::cloneDevicesIn),
                 QEL_METHOD("cloneExtUF:", &ContextView::cloneExtUF),
                 QEL_METHOD("topAlignHorizontal", &ContextView::topAlignHorizontal),
                 QEL_METHOD("bottomAlignHorizontal", &ContextView::bottomAlignHorizontal),
                 QEL_METHOD("centerAlignHorizontal", &ContextView::centerAlignHorizontal),
                 QEL_METHOD("leftAlignVertical", &ContextView::leftAlignVertical),
                 QEL_METHOD("rightAlignVertical", &ContextView::rightAlignVertical),
                 QEL_METHOD("centerAlignVertical", &ContextView::centerAlignVertical),
                 QEL_METHOD("alignmentSpacingWanted", &ContextView::alignmentSpacingWanted),
                 QEL_METHOD("spaceEquallyAllowed", &ContextView::spaceEquallyAllowed),
                 QEL_METHOD("toggleAlignmentSpacing", &ContextView::toggleAlignmentSpacing),
                 QEL_METHOD("alignUndoPermitted", &ContextView::alignUndoPermitted),
                 QEL_METHOD("undoLastAlign", &ContextView::undoLastAlign),
                 QEL_METHOD("objectProbe", &ContextView::objectProbe),
                 QEL_METHOD("lineProbe", &ContextView::lineProbe),
                 QEL_METHOD("deleteLine", &ContextView::deleteLine),
                 QEL_METHOD("cleanUpLines", &ContextView::cleanUpLines),
                 QEL_METHOD("hasLocalOrExtUF", &ContextView::hasLocalOrExtUF),
                 QEL_METHOD("highlightSingleObject", &ContextView::highlightSingleObject),
                 QEL_METHOD("highlightDownStreamObjects",
                            static_cast<ContextView* (ContextView::*)()>(&ContextView::highlightDownStreamObjects)));

namespace {

// The frame class of the object's kind, a plain frame where the kind names none.
DevCarrier* frameOfKind(NPortDevice* model) {
    // A negative type index stands for no kind, so the filer is not asked for a view.
    Object* made = model->devTypeIndex() >= 0 ? IPFiler::createViewOfType(carrierClient, model->devTypeIndex()) : nullptr;
    auto* frame = dynamic_cast<DevCarrier*>(made);
    // The view made may be of a class other than DevCarrier; the cast then gives null, and that
    // view is freed before a plain frame takes its place.
    if (!frame) {
        if (made) made->free();
        frame = DevCarrier::new_();
    }
    frame->model(model);
    return frame;
}

// Wraps the member call in a plain function, since frameSaver holds an ordinary function pointer.
void saveFrame(DevCarrier* frame, Stream* writer, int level, PackedPoint origin) {
    frame->saveToLevelRelativeTo(writer, level, origin);
}

}  // namespace

DevCarrier* (*ContextView::frameMaker)(NPortDevice* model) = &frameOfKind;
void (*ContextView::frameSaver)(DevCarrier* frame, Stream* writer, int level, PackedPoint origin) = &saveFrame;

// A negative result of the allocation becomes 0, the same index as without a driver or colour
// table, so the caller needs no error test.
ColorIndex ContextView::namedColor(const char* name) {
    return currentDispDriver && currentDispDriver->colorTable()
               ? std::max<ColorIndex>(currentDispDriver->allocColorByName(name), 0)
               : 0;
}

Object* ContextView::initialize() {
    super::initialize();
    enableVScrollbar();
    enableHScrollbar();
    alwaysShowScrollBars(false);
    autoScrollOnNewExtent(false);
    borderWidth(2);
    makeEditField();
    // The fill is set through backgroundOnlyColorIndex because backgroundColorIndex in this class
    // sets the border colour.
    backgroundOnlyColorIndex(namedColor("Detail View"));
    borderColorIndex(namedColor("Object"));
    outsideExtent({600, 350});
    redrawOnResize(false);
    return this;
}

// The remembered cut goes first, so that it does not outlive the work area it belongs to. clear
// leaves the pending lines alone, so they are freed here, before the base class ends the view.
Object* ContextView::free() {
    forgetCutOf(this);
    clear();
    if (pendingLines_) {
        pendingLines_->freeContents();
        pendingLines_ = static_cast<Collection*>(pendingLines_->free());
    }
    return super::free();
}

ContextView* ContextView::carrier(WorkAreaCarrier* c) {
    carrier_ = c;
    return this;
}

// Gives null both without a model and for a model that is no Context, so callers test the result
// before using it.
Context* ContextView::contextModel() const {
    Object* m = model();
    // Asked for every frame and line read: the class record's chain answers far sooner
    // than the language's cast.
    return m && m->isKindOf(Context::classRecord()) ? static_cast<Context*>(m) : nullptr;
}

// Lines

ContextView* ContextView::addLine(Connection* line) {
    // The list is made with the first line, which is why the loops here test lineList_ for null
    // before asking its size.
    if (!lineList_) lineList_ = Collection::new_();
    line->backgroundColorIndex(background_);
    // A line comes once: new, or moved over from another work area.
    lineList_->add(line);
    return this;
}

void ContextView::removeLine(PolyLine* line) {
    // The pointer's state may still refer to this line. It is cleared first, because the caller
    // may free the line after this call.
    if (workAreaPointer().currentLine == line) clearAnyTipNoCursorChange();
    if (lineList_) lineList_->remove(line);
}

// Pass a separate collection, not lineList_ itself: removeLine shortens that list, and the rising
// index would then step over lines.
ContextView* ContextView::removeLinesIn(Collection* lines) {
    for (int i = 0; lines && i < lines->size(); ++i) removeLine(static_cast<Connection*>(lines->at(i)));
    return this;
}

ContextView* ContextView::updateLineColors() {
    for (int i = 0; lineList_ && i < lineList_->size(); ++i)
        static_cast<Connection*>(lineList_->at(i))->updateLineColorAndRepaint();
    return this;
}

// Frames

ContextView* ContextView::addDevice(DevCarrier* frame) {
    Context* context = contextModel();
    // The program is stopped before its objects change; removeDevice keeps the same order.
    if (context) context->stopProgram();
    attachFrame(frame);
    // A frame without an object joins the view only, and the context stays unchanged.
    if (context && frame->device()) context->addDevice(frame->device());
    setModified();
    // Leaves no view with the focus. The cast gives the null a type, so that the call fits the
    // View form of setFocus.
    if (currentDispDriver) currentDispDriver->setFocus(static_cast<View*>(nullptr));
    return this;
}

ContextView* ContextView::removeDevice(DevCarrier* frame) {
    Context* context = contextModel();
    if (context) context->stopProgram();
    // detachDevice also marks the program modified, so no such call follows here. The frame still
    // knows its object afterwards, and the last step uses it.
    detachDevice(frame);
    if (carrier_) carrier_->removeFromUserPanels(frame);
    if (context && frame->device()) context->removeDevice(frame->device());
    return this;
}

void ContextView::detachDevice(DevCarrier* frame) {
    frame->removeFromSuperView();
    frame->context(nullptr);
    setModified();
}

// Sets the two links, to the view and to the work area, that detachDevice takes away again. It
// neither stops the program nor marks it modified; addDevice does both.
void ContextView::attachFrame(DevCarrier* frame) {
    frame->attachTo(this);
    frame->context(this);
}

int ContextView::numDevices() const { return subViews() ? subViews()->size() : 0; }

// The index must lie from 0 to numDevices() - 1; neither it nor the list is tested here. Without
// sub-views numDevices gives 0, so a loop bounded by it does not get here.
View* ContextView::deviceAt(int i) const { return static_cast<View*>(subViews()->at(i)); }

DevCarrier* ContextView::presentationViewFor(const NPortDevice* model) const {
    for (int i = numDevices() - 1; i >= 0; --i)
        if (auto* f = dynamic_cast<DevCarrier*>(deviceAt(i)); f && f->device() == model) return f;
    return nullptr;
}

ContextView* ContextView::freeViewsOf(const NPortDevice* model) {
    // Runs downwards because freeing a frame shortens the list: when frame 3 of 5 goes, frames 0
    // to 2 keep their indices.
    for (int i = numDevices() - 1; i >= 0; --i) {
        View* frame = deviceAt(i);
        // A nested work area is searched before its own frame is tested, since that frame may be
        // freed just below.
        if (auto* nested = dynamic_cast<NestedWorkArea*>(frame)) nested->freeViewsOf(model);
        if (auto* f = dynamic_cast<DevCarrier*>(frame); f && f->device() == model) {
            // Freeing a frame takes it off the work area, not the object off the program.
            f->context(nullptr);
            f->free();
        }
    }
    return computeBounds();
}

ContextView* ContextView::clear() {
    // The pointer's line, tips and timer may be this work area's.
    if (workAreaPointer().owner == this) clearAnyTipNoCursorChange();
    // The lines go while the frames at their ends still exist.
    if (lineList_) {
        lineList_->freeContents();
        lineList_ = static_cast<Collection*>(lineList_->free());
    }
    // Each pass frees the last view and counts again, so the loop ends only because a freed view
    // leaves the sub-views.
    while (numDevices() > 0) {
        View* last = deviceAt(numDevices() - 1);
        if (auto* f = dynamic_cast<DevCarrier*>(last)) f->context(nullptr);
        last->free();
    }
    dataLeft_ = dataTop_ = dataRight_ = dataBottom_ = 0;
    layoutScrollbars();
    return this;
}

// Questions

ContextView* ContextView::context() const { return carrier_ ? carrier_->carrierContext() : nullptr; }

// Climbs from carrier to carrier and stops at the work area that has no carrier or whose carrier
// stands in no other context.
ContextView* ContextView::rootContext() {
    ContextView* area = this;
    while (ContextView* outer = area->context()) area = outer;
    return area;
}

// A work area without a context counts as not imported.
bool ContextView::notImported() const {
    const Context* context = contextModel();
    return !context || !context->isImported();
}

ContextView* ContextView::setModified() {
    if (Context* context = contextModel()) context->setModified();
    return this;
}

View3d* ContextView::backgroundColorIndex(ColorIndex c) { return borderColorIndex(c); }

// Geometry

bool ContextView::isAtContextPin(const Connection* line) {
    // One end away from a device is enough; the other may be at a frame's pin.
    return line->sourceType() != LineEndKind::device || line->destType() != LineEndKind::device;
}

ContextView* ContextView::computeBounds() {
    // The old bounds are kept in the order left, top, right, bottom for the comparison at the end,
    // which lays out the scroll bars only when a value changed.
    const std::int16_t old[] = {dataLeft_, dataTop_, dataRight_, dataBottom_};
    // The minima start at the largest value and the maxima at the smallest, so the first rectangle
    // replaces them all. If nothing is measured, right stays below left, and that is the test for
    // empty.
    int left = std::numeric_limits<std::int16_t>::max(), top = left;
    int right = std::numeric_limits<std::int16_t>::min(), bottom = right;
    auto widen = [&](PackedPoint o, PackedPoint c) {
        left = std::min<int>(left, o.x());
        top = std::min<int>(top, o.y());
        right = std::max<int>(right, c.x());
        bottom = std::max<int>(bottom, c.y());
    };
    for (int i = 0; i < numDevices(); ++i) widen(deviceAt(i)->outsideOrigin(), deviceAt(i)->outsideCorner());
    // Lines at the context's own pins stand at the edges and move with them: they do not
    // count.
    for (int i = 0; lineList_ && i < lineList_->size(); ++i) {
        const auto* line = static_cast<Connection*>(lineList_->at(i));
        if (!isAtContextPin(line)) widen(line->origin(), line->corner());
    }
    const bool emptyX = right < left, emptyY = bottom < top;
    const PackedPoint o = origin();
    // Stored relative to the origin: with the origin at x 20, a frame from 120 to 180 gives 100
    // and 160. An empty direction gives 0 and 0.
    dataLeft_ = static_cast<std::int16_t>(emptyX ? 0 : left - o.x());
    dataRight_ = static_cast<std::int16_t>(emptyX ? 0 : right - o.x());
    dataTop_ = static_cast<std::int16_t>(emptyY ? 0 : top - o.y());
    dataBottom_ = static_cast<std::int16_t>(emptyY ? 0 : bottom - o.y());
    if (old[0] != dataLeft_ || old[1] != dataTop_ || old[2] != dataRight_ || old[3] != dataBottom_) layoutScrollbars();
    return this;
}

PackedPoint ContextView::defaultExtent() {
    const PackedPoint base = super::defaultExtent();
    const bool empty = dataRight_ <= dataLeft_ && dataBottom_ <= dataTop_;
    if (empty) return base + PackedPoint(250, 175);
    // Leaves four grid units, 40, past the right and bottom edges, but no less than 250 by 175.
    // Data reaching 300 across and 100 down asks for 340 by 175, to which the base extent is
    // added.
    const int w = std::max(250, dataRight_ + 4 * gridUnit);
    const int h = std::max(175, dataBottom_ + 4 * gridUnit);
    return base + PackedPoint(w, h);
}

Rectangle* ContextView::origin(PackedPoint p) {
    const PackedPoint old = origin();
    super::origin(p);
    // The shift is taken from the origin as the base class left it, not from p. The data bounds
    // are relative to the origin and need no change.
    const PackedPoint d = origin() - old;
    if (d.isZero()) return this;
    for (int i = 0; lineList_ && i < lineList_->size(); ++i) static_cast<Connection*>(lineList_->at(i))->moveBy(d);
    // The anchor stops at the edge of the range rather than wrap to the other side.
    auto moved = [](int v, int by) {
        return std::clamp(v + by, int{std::numeric_limits<std::int16_t>::min()}, int{std::numeric_limits<std::int16_t>::max()});
    };
    anchorPt_ = {moved(anchorPt_.x(), d.x()), moved(anchorPt_.y(), d.y())};
    return this;
}

Rectangle* ContextView::extent(PackedPoint e) {
    const PackedPoint old = extent();
    super::extent(e);
    // Lines at the context's own pins end at the edges, so they must follow a new size. The scroll
    // bars are laid out even when the size stayed the same.
    if (extent() != old) updateInternalLinesRepaint(false);
    layoutScrollbars();
    return this;
}

// The distance is used as given, without rounding it to the grid unit.
View* ContextView::scroll(int dx, int dy) { return scrollNoSnap(dx, dy); }

// Adds in int, so the test itself cannot wrap at 16 bits: a corner at 32700 scrolled by 100 gives
// 32800, above 32767, and the scroll is refused.
bool ContextView::scrollKeepsCoordinates(int dx, int dy) {
    auto fits = [](int v) {
        return std::numeric_limits<std::int16_t>::min() <= v && v <= std::numeric_limits<std::int16_t>::max();
    };
    auto moved = [&](PackedPoint from, PackedPoint to) {
        return fits(from.x() + dx) && fits(from.y() + dy) && fits(to.x() + dx) && fits(to.y() + dy);
    };
    for (int i = 0; i < numDevices(); ++i)
        if (!moved(deviceAt(i)->outsideOrigin(), deviceAt(i)->outsideCorner())) return false;
    for (int i = 0; lineList_ && i < lineList_->size(); ++i) {
        const auto* line = static_cast<Connection*>(lineList_->at(i));
        if (!moved(line->origin(), line->corner())) return false;
    }
    return fits(dataLeft_ + dx) && fits(dataRight_ + dx) && fits(dataTop_ + dy) && fits(dataBottom_ + dy) &&
           moved(anchorPt_, anchorPt_);
}

ContextView* ContextView::scrollNoSnap(int dx, int dy) {
    if (dx == 0 && dy == 0) return this;
    // Tested before anything moves, so a refused scroll leaves no part shifted; the user hears a
    // beep.
    if (!scrollKeepsCoordinates(dx, dy)) {
        if (currentDispDriver) currentDispDriver->beep();
        return this;
    }
    const PackedPoint d(dx, dy);
    for (int i = 0; lineList_ && i < lineList_->size(); ++i) static_cast<Connection*>(lineList_->at(i))->moveBy(d);
    // Empty bounds stay at zero. Shifting them would store a position for data that is not there.
    if (dataRight_ > dataLeft_ || dataBottom_ > dataTop_) {
        dataLeft_ = static_cast<std::int16_t>(dataLeft_ + dx);
        dataRight_ = static_cast<std::int16_t>(dataRight_ + dx);
        dataTop_ = static_cast<std::int16_t>(dataTop_ + dy);
        dataBottom_ = static_cast<std::int16_t>(dataBottom_ + dy);
    }
    anchorPt_ += d;
    super::scroll(dx, dy);
    // Lines at the context's own pins were shifted with the rest above, though those pins stay at
    // the edges, so they are put back last.
    updateInternalLinesRepaint(true);
    return this;
}

View* ContextView::scrollComplete() {
    // scrollNoSnap shifts the bounds without laying out the bars itself; that is done here, once
    // the scroll has ended.
    layoutScrollbars();
    return this;
}

}  // namespace qel
