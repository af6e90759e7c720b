/*
 * Keeps the frames of an operator panel: places copies of work-area views on it, removes them,
 * orders them for tabbing and tracks the rectangle they cover. Frames live in two lists, the
 * sub-views for drawing and hit testing and the fields for tabbing, and adding or removing a frame
 * must update both. Moves and additions can make the tab order and the bounds out of date, so the
 * methods here recompute them after the frames have reached their final places. A carbon copy is
 * rebuilt from the panel view of the context's window, and changes travel from that source to the
 * copies.
 */
#include "editor/panelview.h"

#include <algorithm>
#include <climits>

#include "editor/devcarrier.h"
#include "editor/framecolors.h"
#include "editor/panelcarrier.h"
#include "editor/titlebar.h"
#include "model/context.h"
#include "model/nportdev.h"
#include "runtime/classrecord.h"
#include "runtime/collection.h"
#include "runtime/msgruntime.h"
#include "toolkit/dispdriver.h"
#include "toolkit/pixmapview.h"

namespace qel {

QEL_DEFINE_CLASS(PanelView, nullptr, QEL_METHOD("computeFieldOrdering", &PanelView::computeFieldOrdering),
                 QEL_METHOD("syncUpCarbonCopies", &PanelView::syncUpCarbonCopies),
                 QEL_METHOD("openPanel", &PanelView::openPanel),
                 QEL_METHOD("openCallerSource", &PanelView::openCallerSource),
                 QEL_METHOD("openSource", &PanelView::openSource));

// Rounds to the nearest grid multiple, halves away from zero: with grid 10, 14 gives 10, 15 gives
// 20 and -15 gives -20. Division truncates towards zero, so negative values need half subtracted
// instead of added. A grid below 1 leaves the distance as it is.
int PanelView::snap(int d, int grid) {
    if (grid < 1) return d;
    const int half = grid / 2;
    return d >= 1 ? grid * ((d + half) / grid) : grid * ((d - half) / grid);
}

// Orders frames like lines of text: takes the topmost one left, gathers those starting less than
// tabRowHeight below it, sorts that row by x and repeats. Were the height 20, frames at y 0, 15
// and 25 would give a row of the first two and then a row of the third.
std::vector<View*> PanelView::tabOrderOf(const std::vector<View*>& frames) {
    struct Place {
        View* frame;
        int x, y;
    };
    std::vector<Place> rest;
    rest.reserve(frames.size());
    for (View* f : frames) rest.push_back({f, f->outsideOrigin().x(), f->outsideOrigin().y()});
    std::vector<View*> order;
    order.reserve(frames.size());
    while (!rest.empty()) {
        const int top = std::min_element(rest.begin(), rest.end(), [](auto& a, auto& b) { return a.y < b.y; })->y;
        std::vector<Place> row;
        std::vector<Place> later;
        // Distance is measured from the row's top frame, not from its neighbour, so a staircase of
        // frames cannot chain into one row. The top frame itself always falls in the row while
        // tabRowHeight is positive, which is what makes the loop end.
        for (const Place& p : rest) (p.y - top < tabRowHeight ? row : later).push_back(p);
        // Stable: on equal x the frame earlier in the list comes first.
        std::stable_sort(row.begin(), row.end(), [](auto& a, auto& b) { return a.x < b.x; });
        for (const Place& p : row) order.push_back(p.frame);
        rest = std::move(later);
    }
    return order;
}

Object* PanelView::initialize() {
    super::initialize();
    doLayout(false);
    borderWidth(0);
    gridSize_ = defaultGridSize;
    backgroundColorIndex(frameColors().panelView);
    onDetailView(false);
    return this;
}

// The twin counts as a carbon copy from the start. Its picture and button pointers are cleared
// before the frames are copied, so that it never refers to views belonging to the source.
Object* PanelView::copy() const {
    auto* twin = static_cast<PanelView*>(super::copy());
    twin->carbonCopy_ = true;
    twin->pictureView_ = nullptr;
    twin->defaultButtonCarrier_ = twin->escapeButtonCarrier_ = nullptr;
    twin->cancelledPropertiesFrom(nullptr);
    twin->copyFramesFrom(this);
    return twin;
}

// Adds to what the panel already holds, so a panel being refilled must be cleared first, as
// makeCarbonCopy does. The picture is sent to the back to lie under the frames, and the frames
// keep their copied positions.
PanelView* PanelView::copyFramesFrom(const PanelView* source) {
    pictureMode_ = source->pictureMode_;
    if (source->pictureView_) {
        pictureView_ = static_cast<PixmapView*>(source->pictureView_->copy());
        pictureView_->attachTo(this);
        pictureView_->moveToBack();
    }
    for (PanelCarrier* f : source->frames()) {
        auto* twin = static_cast<PanelCarrier*>(f->copy());
        addDevice(twin, false);
    }
    fieldOrderStale_ = true;
    computeFieldOrdering();
    return this;
}

Object* PanelView::free() {
    clear();
    return super::free();
}

// Placing and removing frames

namespace {

// A view on a panel has no border of its own: its frame draws one.
void borderless(View* v) {
    if (auto* shown = dynamic_cast<View3d*>(v)) shown->borderWidth(0);
}

}  // namespace

// Puts a copy of a work-area frame's client on the panel in a new frame, leaving the work area's
// own view in place. Answers nil when there is no frame or no client to copy.
PanelCarrier* PanelView::addDeviceFor(DevCarrier* frame) {
    View* shown = frame ? frame->clientView() : nullptr;
    if (!shown) return nullptr;
    auto* view = static_cast<View*>(shown->copy());
    borderless(view);
    // Noted now: a title bar taken off hands its height to the client.
    const PackedPoint e = view->outsideExtent();
    if (auto* detail = dynamic_cast<PTabVG*>(view)) detail->onDetailView(false);
    if (auto* fields = dynamic_cast<TabVG*>(view)) fields->doWrap(false);
    PanelCarrier* carrier = PanelCarrier::new_();
    carrier->model(frame->device());
    carrier->clientType(frame->clientType() == clientIcon ? panelClientIcon : panelClientOpen);
    carrier->clientView(view);
    carrier->backgroundColorIndex(view->backgroundColorIndex());
    if (frame->clientType() == clientIcon) {
        if (auto* detail = dynamic_cast<PTabVG*>(view)) {
            carrier->foregroundColorIndex(detail->foregroundColorIndex());
            carrier->font(detail->font());
        }
    } else {
        carrier->foregroundColorIndex(frame->foregroundColorIndex());
        carrier->font(frame->font());
    }
    // The bar goes when the detail view asks for it or the work-area frame has none; only the
    // detail view's request also removes the border.
    auto* detail = dynamic_cast<PTabVG*>(view);
    if ((detail && detail->deleteTitleBarOnPanel()) || !frame->hasTitleBar()) {
        carrier->disableTitleBar();
        if (detail && detail->deleteTitleBarOnPanel()) carrier->borderWidth(0);
    } else {
        carrier->titleBarBackgroundColorIndex(frame->titleBarBackgroundColorIndex());
        carrier->titleBarForegroundColorIndex(frame->titleBarForegroundColorIndex());
        carrier->titleBarFont(frame->titleBarFont());
    }
    // Set after the bar is settled, so that the client gets back the size noted earlier, widened
    // if needed to the frame's minimum.
    carrier->clientExtent({std::max<int>(e.x(), carrier->minimumClientWidth()), e.y()});
    // Carries the offset from the work area's origin over to the panel. With the host at (100,50),
    // the frame at (130,90) and the panel at (10,10), the new frame lands at (40,50).
    carrier->outsideOrigin(outsideOrigin() + (frame->outsideOrigin() - frame->context()->hostView()->origin()));
    addDevice(carrier, false);
    snapFrame(carrier);
    // addDevice has already computed the bounds, but snapping may have moved the frame since. The
    // tab order also depends on the final position.
    computeBounds();
    computeFieldOrdering();
    return carrier;
}

// Snaps relative to the panel's origin and keeps the frame from starting left of or above it: with
// grid 10, an offset of (-7,23) becomes (0,20).
PanelView* PanelView::snapFrame(PanelCarrier* frame) {
    const PackedPoint at = frame->outsideOrigin() - origin();
    const PackedPoint snapped(snap(at.x(), gridSize_), snap(at.y(), gridSize_));
    frame->outsideOrigin(origin() + PackedPoint::max(snapped, PackedPoint()));
    return this;
}

// Attaches the frame and enters it as a field. The tab order is only marked stale, so the caller
// computes it once its frames are placed. With translate set, a frame beyond the top or left edge
// is pulled back to that edge.
PanelView* PanelView::addDevice(PanelCarrier* frame, bool translate) {
    frame->attachTo(this);
    if (translate) {
        const PackedPoint at = frame->outsideOrigin();
        frame->outsideOrigin(PackedPoint::max(at, origin()));
    }
    addField(frame);
    fieldOrderStale_ = true;
    if (View* client = frame->clientView()) {
        borderless(client);
        if (auto* detail = dynamic_cast<PTabVG*>(client)) detail->onDetailView(false);
        if (auto* fields = dynamic_cast<TabVG*>(client)) fields->doWrap(false);
    }
    handleButtonCarrierStuffFor(frame->clientView(), frame);
    computeBounds();
    return this;
}

// Takes the frame off both lists and drops the button pointers to it, which would dangle once it
// is freed. The frame is not freed here; that is left to the caller.
PanelView* PanelView::removeDevice(PanelCarrier* frame) {
    if (defaultButtonCarrier_ == frame) defaultButtonCarrier_ = nullptr;
    if (escapeButtonCarrier_ == frame) escapeButtonCarrier_ = nullptr;
    removeField(frame);
    fieldOrderStale_ = true;
    frame->removeFromSuperView();
    return this;
}

// The frame is erased while still attached and freed only after removal. The copies are
// synchronised last, so that they are rebuilt without it.
PanelView* PanelView::deleteDevice(PanelCarrier* frame) {
    if (!frame->erased()) frame->erase();
    removeDevice(frame);
    frame->free();
    computeBounds();
    setModified();
    syncUpCarbonCopies();
    return this;
}

PanelView* PanelView::clear() {
    // frames() answers a separate list, so removing sub-views inside the loop does not disturb it.
    for (PanelCarrier* f : frames()) {
        removeDevice(f);
        f->free();
    }
    freePicture();
    removeAllSubViews();
    boundsLeft_ = boundsTop_ = boundsRight_ = boundsBottom_ = 0;
    return this;
}

PanelView* PanelView::freeViewsOf(const NPortDevice* model) {
    bool gone = false;
    for (PanelCarrier* f : frames()) {
        // Nested panels are searched first, because the frame holding one may itself be freed
        // below.
        if (PanelView* nested = f->panelView()) nested->freeViewsOf(model);
        if (f->model() != model) continue;
        if (!f->erased()) f->erase();
        removeDevice(f);
        f->free();
        gone = true;
    }
    if (gone) computeBounds();
    return this;
}

std::vector<PanelCarrier*> PanelView::frames() const {
    std::vector<PanelCarrier*> list;
    Collection* subs = subViews();
    for (int i = 0; subs && i < subs->size(); ++i)
        if (auto* f = dynamic_cast<PanelCarrier*>(static_cast<Object*>(subs->at(i)))) list.push_back(f);
    return list;
}

View* PanelView::presentationViewFor(const Object* model) {
    for (PanelCarrier* f : frames())
        if (f->model() == model) return f;
    return nullptr;
}

// Searches the fields, not the sub-views, so a frame must have been entered as a field to be
// found.
PanelCarrier* PanelView::carrierForClient(const View* client) {
    Collection* list = fields();
    for (int i = 0; list && i < list->size(); ++i) {
        auto* f = dynamic_cast<PanelCarrier*>(static_cast<Object*>(list->at(i)));
        if (f && f->clientView() == client) return f;
    }
    return nullptr;
}

View* PanelView::deviceContainingPt(PackedPoint p) {
    const std::vector<PanelCarrier*> list = frames();
    // The frontmost frame first: the last sub-view lies on top.
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if ((*it)->entireRectContainsPt(p)) return *it;
    return nullptr;
}

// Tab order and focus

PanelView* PanelView::computeFieldOrdering() {
    Collection* list = fields();
    std::vector<View*> now;
    // Copied out first, since taking fields off would shift the list being walked.
    for (int i = 0; list && i < list->size(); ++i) now.push_back(static_cast<View*>(static_cast<Object*>(list->at(i))));
    // Taken off the list only: removeAllFields would detach the frames too.
    for (View* f : now) removeField(f);
    for (View* f : tabOrderOf(now)) addField(f);
    fieldOrderStale_ = false;
    return this;
}

// Relies on the field list's present order and does not check whether it is stale. Frames whose
// model is an auto trigger are passed over even when they could take the focus.
View* PanelView::firstEditFieldNoAutoExec() {
    Collection* list = fields();
    for (int i = 0; list && i < list->size(); ++i) {
        auto* f = static_cast<View*>(static_cast<Object*>(list->at(i)));
        auto* m = dynamic_cast<NPortDevice*>(f->model());
        if (f->canTakeFocus() && !(m && m->isAutoTrigger())) return f;
    }
    return nullptr;
}

// A client with fields of its own is entered at its first field, so tabbing goes on inside it;
// other views take the focus themselves.
void PanelView::activateFieldOnTab(View* v) {
    if (auto* fields = dynamic_cast<TabVG*>(v->clientView())) fields->activateFirstField();
    else v->setFocus();
}

// Going backwards enters at the last inner field, so the fields are visited in reverse.
void PanelView::activateFieldOnBackTab(View* v) {
    if (auto* fields = dynamic_cast<TabVG*>(v->clientView())) fields->activateLastField();
    else v->setFocus();
}

// Bounds and scrolling

PanelView* PanelView::computeBounds() {
    // The limits start inverted so that the first sub-view sets all four. With no sub-views they
    // stay inverted, and the tests after the loop turn them into an empty range.
    int left = SHRT_MAX, top = SHRT_MAX, right = SHRT_MIN, bottom = SHRT_MIN;
    Collection* subs = subViews();
    for (int i = 0; subs && i < subs->size(); ++i) {
        auto* v = static_cast<View*>(static_cast<Object*>(subs->at(i)));
        const PackedPoint o = v->outsideOrigin(), c = o + v->outsideExtent();
        left = std::min<int>(left, o.x());
        top = std::min<int>(top, o.y());
        right = std::max<int>(right, c.x());
        bottom = std::max<int>(bottom, c.y());
    }
    if (right < left) left = right = 0;
    if (bottom < top) top = bottom = 0;
    const PackedPoint at = origin();
    boundsLeft_ = left - at.x();
    boundsRight_ = right - at.x();
    boundsTop_ = top - at.y();
    boundsBottom_ = bottom - at.y();
    return this;
}

View* PanelView::scroll(int dx, int dy) {
    // Steps are snapped so that scrolling keeps frames aligned to the grid: with grid 10, 26
    // scrolls by 30 and 4 does not scroll at all.
    dx = snap(dx, gridSize_);
    dy = snap(dy, gridSize_);
    if (dx == 0 && dy == 0) return this;
    // The bounds are shifted along with the scroll instead of being recomputed, so an empty range
    // has to be computed before the shift.
    if (boundsLeft_ >= boundsRight_ || boundsTop_ >= boundsBottom_) computeBounds();
    boundsLeft_ += dx;
    boundsRight_ += dx;
    boundsTop_ += dy;
    boundsBottom_ += dy;
    return super::scroll(dx, dy);
}

// Large enough to leave 10 units beyond the farthest sub-view, and never smaller than the base's
// default: a frame ending 120 from the origin asks for a width of at least 130.
PackedPoint PanelView::defaultExtent() {
    PackedPoint e = super::defaultExtent();
    const PackedPoint at = origin();
    Collection* subs = subViews();
    int w = 10, h = 10;
    for (int i = 0; subs && i < subs->size(); ++i) {
        auto* v = static_cast<View*>(static_cast<Object*>(subs->at(i)));
        const PackedPoint c = v->outsideOrigin() + v->outsideExtent() - at;
        w = std::max(w, c.x() + 10);
        h = std::max(h, c.y() + 10);
    }
    return {std::max<int>(e.x(), w), std::max<int>(e.y(), h)};
}

// Carbon copies

PanelView* PanelView::makeCarbonCopy() {
    auto* context = dynamic_cast<Context*>(model());
    Object* window = context ? context->contextCarrier() : nullptr;
    auto* source = window ? dynamic_cast<PanelView*>(reinterpret_cast<Object*>(msgSend(window, "panelView"))) : nullptr;
    // With no source there is nothing to copy, and the source itself must not go on, since clear()
    // would free the very frames to be copied.
    if (!source || source == this) return this;
    const PackedPoint o = outsideOrigin(), e = outsideExtent();
    clear();
    gridSize_ = source->gridSize_;
    // Calls the base directly, because this class's own setter ignores colours on a carbon copy.
    View3d::backgroundColorIndex(source->backgroundColorIndex());
    copyFramesFrom(source);
    outsideOrigin(o);
    outsideExtent(e);
    carbonCopy_ = true;
    return this;
}

PanelView* PanelView::syncUpCarbonCopies() {
    // Only the source panel passes changes on, so a copy being rebuilt cannot start another round.
    if (carbonCopy_) return this;
    if (View* window = superView(); window && msgRespondsTo(window, "syncUpCarbonCopies"))
        msgSend(window, "syncUpCarbonCopies");
    return this;
}

// Colours and the model

ColorIndex PanelView::defaultBgIndex() { return frameColors().panelView; }

// A carbon copy keeps the colour taken from its source. On other panels the picture gets the same
// background as the panel.
View3d* PanelView::backgroundColorIndex(ColorIndex c) {
    if (carbonCopy_) return this;
    if (pictureView_) pictureView_->backgroundColorIndex(c);
    return super::backgroundColorIndex(c);
}

bool PanelView::isModified() const {
    auto* m = dynamic_cast<NPortDevice*>(model());
    return m && m->isModified();
}

PanelView* PanelView::setModified() {
    if (auto* m = dynamic_cast<NPortDevice*>(model())) m->setModified();
    return this;
}

bool PanelView::notSecured() const {
    auto* context = dynamic_cast<Context*>(model());
    return !context || !context->isSecured();
}

// A copy is locked whatever its model. Without a context as model, nothing else locks the panel,
// just as notSecured answers true there.
bool PanelView::isLocked() const {
    auto* context = dynamic_cast<Context*>(model());
    return carbonCopy_ || (context && (context->isSecured() || context->isRunning() || context->isImported()));
}

void PanelView::updateBecauseChangedAt(Object* sender, Change change, int index) {
    // The test for a nil sender keeps it from matching a panel without a model. A copy rebuilds
    // itself when its model announces panelCopies and repaints only while shown; the base still
    // receives the change in either case.
    if (sender && sender == model()) {
        if (change == Change::panelCopies && carbonCopy_) {
            makeCarbonCopy();
            if (!erased() && isAttachedToDisplay()) repaint();
        }
    }
    super::updateBecauseChangedAt(sender, change, index);
}

}  // namespace qel
