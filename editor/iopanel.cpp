/*
 * Manages the strip of pin views along one side of an object: inputs on its left, outputs on its
 * right. forCarrier() builds a strip and inserts a view for each pin; from then on model changes,
 * colours, layout and hit tests all work through the termViews_ collection, whose order is the pin
 * order. Pins are numbered from 1 while collection offsets start at 0, so many methods convert
 * between the two. The strip owns its pin views, which are also its child views, and both ties
 * have to be undone when one is removed.
 */
#include "editor/iopanel.h"

#include <algorithm>

#include "editor/devcarrier.h"
#include "editor/termattred.h"
#include "editor/termview.h"
#include "model/context.h"
#include "model/inbuffer.h"
#include "model/inputterm.h"
#include "model/nportdev.h"
#include "model/outbuffer.h"
#include "model/outputterm.h"
#include "model/terminal.h"
#include "runtime/classrecord.h"
#include "runtime/collection.h"
#include "toolkit/dispdriver.h"
#include "toolkit/inputevent.h"
#include "toolkit/polyline.h"

namespace qel {

QEL_DEFINE_CLASS(IOPanel, nullptr);

namespace {

// Pin i of the strip's model: the object's own pin, or the buffer inside a context
// that stands for the context's pin.
Object* pinOf(Object* model, bool input, int i) {
    const auto n = static_cast<std::int16_t>(i);
    if (model->isKindOf(Context::classRecord())) {
        auto* c = static_cast<Context*>(model);
        return input ? static_cast<Object*>(c->inputBufferAt(n)) : c->outputBufferAt(n);
    }
    auto* d = static_cast<NPortDevice*>(model);
    return input ? static_cast<Object*>(d->inputBufferAt(n)) : d->outputBufferAt(n);
}

}  // namespace

// The order matters: model() reads the side, and atInsertViewOf() hands side, colours, font and
// context on to each new view, so all of them are set before the loop. model() finds no pin views
// yet and so has none to rebind or remove.
IOPanel* IOPanel::forCarrier(LineEnd* carrier, bool input, Object* model, FrameHost* context, int count,
                             ColorIndex bg, ColorIndex fg, FontIndex f) {
    IOPanel* strip = IOPanel::new_();
    if (input)
        strip->asInput();
    else
        strip->asOutput();
    strip->model(model);
    strip->carrier(carrier);
    strip->backgroundColorIndex(bg);
    strip->foregroundColorIndex(fg);
    strip->font(f);
    strip->context(context);
    for (int i = 1; i <= count; ++i) {
        const auto pin = static_cast<std::int16_t>(i);
        strip->atInsertViewOf(i, input ? carrier->inputAt(pin) : carrier->outputAt(pin));
    }
    return strip;
}

IOPanel* IOPanel::placeBeside(View* v) {
    const int w = defaultExtent().x();
    const PackedPoint o = v ? v->outsideOrigin() : PackedPoint();
    // An input strip ends where v begins, an output strip starts at its top right corner. With v
    // at x 100 and a strip 20 wide, the input strip goes to x 80. Without v the strip gets no
    // height.
    outsideOrigin(isInput_ ? PackedPoint(o.x() - w, o.y()) : (v ? v->outsideTopRight() : PackedPoint()));
    outsideExtent({w, v ? v->outsideHeight() : 0});
    return this;
}

Object* IOPanel::initialize() {
    super::initialize();
    borderWidth(1);
    makeConcave();
    return this;
}

// Drops whatever pointers the twin took over and gives it copies of the pin views, since two
// strips sharing one collection would both free it. The twin has no carrier or context until it is
// given them.
Object* IOPanel::copy() const {
    auto* twin = static_cast<IOPanel*>(super::copy());
    twin->termViews_ = nullptr;
    twin->context_ = nullptr;
    twin->carrier_ = nullptr;
    for (int i = 0; i < count(); ++i) {
        auto* v = static_cast<TermView*>(terminalAt(i + 1)->copy());
        if (!twin->termViews_) twin->termViews_ = Collection::new_(count());
        twin->termViews_->add(v);
        v->attachTo(twin);
    }
    return twin;
}

Object* IOPanel::free() {
    if (termViews_) {
        // The views leave the strip before they are freed, so it holds no dead children when
        // super::free() runs.
        for (int i = 0; i < count(); ++i) terminalAt(i + 1)->removeFromSuperView();
        termViews_->freeContents();
        termViews_ = static_cast<Collection*>(termViews_->free());
    }
    return super::free();
}

int IOPanel::count() const { return termViews_ ? termViews_->size() : 0; }

// Takes a pin number from 1 and answers null outside the range, which deleteViewAt(), atPut() and
// the location methods rely on for their own checks.
TermView* IOPanel::terminalAt(int i) const {
    return i >= 1 && i <= count() ? static_cast<TermView*>(termViews_->at(i - 1)) : nullptr;
}

// Answers the pin number, 1 for the first view. A view that is not in the strip gives 0, and a
// strip without a collection gives -1.
int IOPanel::offsetOf(TermView* v) const {
    if (!termViews_) return -1;
    const int at = termViews_->offsetOf(v);
    return at < 0 ? 0 : at + 1;
}

// Only data pins follow the strip's colour; pins of other types keep their own.
View3d* IOPanel::backgroundColorIndex(ColorIndex c) {
    super::backgroundColorIndex(c);
    for (int i = 1; i <= count(); ++i)
        if (pinTypeOf(terminalAt(i)->model()) == PIN_DATA) terminalAt(i)->backgroundColorIndex(c);
    return this;
}

View* IOPanel::foregroundColorIndex(ColorIndex c) {
    textColor_ = c;
    for (int i = 1; i <= count(); ++i)
        if (pinTypeOf(terminalAt(i)->model()) == PIN_DATA) terminalAt(i)->foregroundColorIndex(c);
    return this;
}

// Only views inserted later get this font; those already in the strip are not changed.
View* IOPanel::font(FontIndex f) {
    textFont_ = f;
    return this;
}

// Rebinds the views to the new model's pins and removes surplus ones from the end: with five views
// and three pins, views 1 to 3 are rebound, then 5 and 4 go. Missing views are not added. A model
// that is not null must be an NPortDevice, as the cast is unchecked. Null unbinds the views but
// keeps them.
View* IOPanel::model(Object* m) {
    if (m) {
        auto* d = static_cast<NPortDevice*>(m);
        const int k = isInput_ ? d->numInputs() : d->numOutputs();
        for (int i = 1; i <= std::min(k, count()); ++i) terminalAt(i)->model(pinOf(m, isInput_, i));
        while (count() > k) {
            TermView* v = terminalAt(count());
            v->freeConnections();
            deleteViewAt(count());
        }
    } else {
        for (int i = 1; i <= count(); ++i) terminalAt(i)->model(nullptr);
    }
    return super::model(m);
}

// Each pin view is centred on its carrier's pin.
Rectangle* IOPanel::extent(PackedPoint e) {
    super::extent(e);
    for (int n = count() - 1; n >= 0; --n) {
        TermView* v = terminalAt(n + 1);
        const auto pin = static_cast<std::int16_t>(n + 1);
        // A pin at y 50 with a view 16 high puts the view's top at 42. Without a carrier every pin
        // counts as lying at y 0.
        const int y = carrier_ ? (isInput_ ? carrier_->locationOfInput(pin) : carrier_->locationOfOutput(pin)).y() : 0;
        v->outsideExtent({extent().x(), v->defaultExtent().y()});
        v->outsideOrigin({origin().x(), y - v->outsideHeight() / 2});
    }
    return this;
}

PackedPoint IOPanel::defaultExtent() {
    const PackedPoint base = super::defaultExtent();
    int w = 0, h = 0;
    for (int i = 1; i <= count(); ++i) {
        const PackedPoint d = terminalAt(i)->defaultExtent();
        w = std::max<int>(w, d.x());
        // With the grid on, each pin's height is rounded up to whole grid units before it is
        // added: if the unit were 10, a height of 16 would count as 20.
        h += DevCarrier::snapToGridEnabled() ? (d.y() + DevCarrier::gridUnit - 1) / DevCarrier::gridUnit *
                                                   DevCarrier::gridUnit
                                             : d.y();
    }
    return {std::max(20, base.x() + w), std::max(20, base.y() + h)};
}

TermView* IOPanel::atInsertViewOf(int i, Object* pin) {
    TermView* v = TermView::new_();
    v->context(context_);
    if (isInput_)
        v->asInput();
    else
        v->asOutput();
    v->font(textFont_);
    v->model(pin);
    if (pinTypeOf(pin) == PIN_DATA) {
        v->backgroundColorIndex(backgroundColorIndex());
        v->foregroundColorIndex(textColor_);
    }
    v->setDefaultExtent();
    v->attachTo(this);
    if (!termViews_) termViews_ = Collection::new_(4);
    // The clamp turns a number below 1 into the front and one past the end into an append: with
    // three views, 9 becomes offset 3.
    termViews_->atInsert(std::clamp(i - 1, 0, count()), v);
    // Raising the new view and then each later one in turn makes the stacking follow the pin
    // order, the last pin in front.
    for (int k = termViews_->offsetOf(v); k < count(); ++k) terminalAt(k + 1)->moveToFront();
    return v;
}

// The pins after i move down one number. Connections are not released here; model() does that
// before it calls.
IOPanel* IOPanel::deleteViewAt(int i) {
    if (TermView* v = terminalAt(i)) {
        termViews_->removeAt(i - 1);
        v->removeFromSuperView();
        v->free();
    }
    return this;
}

// The replaced view is freed, so no one may go on using it. When i has no view, nothing changes
// and v stays with the caller.
IOPanel* IOPanel::atPut(int i, TermView* v) {
    TermView* old = terminalAt(i);
    if (!old) return this;
    termViews_->atPut(i - 1, v);
    old->removeFromSuperView();
    old->free();
    return this;
}

// Answers an offset from 0, or -1 for no hit, unlike the pin numbers used elsewhere. The search
// runs from the last pin, so where views overlap the later one wins.
int IOPanel::terminalContaining(PackedPoint p) const {
    for (int i = count(); i >= 1; --i)
        if (terminalAt(i)->containsPt(p)) return i - 1;
    return -1;
}

// Counts the pins that start at or above p, given views in order from top to bottom. With tops at
// 0, 20 and 40, y 25 gives 2; a point below all the tops gives count().
int IOPanel::terminalAbove(PackedPoint p) const {
    for (int i = 1; i <= count(); ++i)
        if (terminalAt(i)->outsideTop() > p.y()) return i - 1;
    return count();
}

// The point lies just outside the strip, at half the pin's height, where a line meets it: for a
// strip at x 80 and 20 wide, inputs are at 79 and outputs at 100. An unknown pin gives a default
// point.
PackedPoint IOPanel::locationOfInput(int i) const {
    TermView* v = terminalAt(i);
    return v ? PackedPoint(outsideLeft() - 1, v->outsideTop() + v->outsideHeight() / 2) : PackedPoint();
}

PackedPoint IOPanel::locationOfOutput(int i) const {
    TermView* v = terminalAt(i);
    return v ? PackedPoint(outsideLeft() + outsideWidth(), v->outsideTop() + v->outsideHeight() / 2) : PackedPoint();
}

// Only pins within about 181 pixels qualify; a tie goes to the later pin. Error pins
// take no line in, trigger pins none out.
PinHit IOPanel::nearest(PackedPoint p, bool inputs) const {
    PinHit best{nullptr, 0, {}};
    // Distances are compared squared: 181 * 181 = 32761 is below this limit, 182 * 182 = 33124 is
    // not. When no pin qualifies, the hit keeps its null view.
    std::int32_t bestDist = 0x7fff;
    for (int i = count(); i >= 1; --i) {
        TermView* v = terminalAt(i);
        if (v->pinType() == (inputs ? PIN_EXCEPTION : PIN_TRIGGER)) continue;
        const PackedPoint at = inputs ? v->locationOfInput(1) : v->locationOfOutput(1);
        const std::int32_t dist = pointDistSquared(p, at);
        if (dist < bestDist) best = {v, 1, at}, bestDist = dist;
    }
    return best;
}

PinHit IOPanel::findInputNearest(PackedPoint p) const { return nearest(p, true); }
PinHit IOPanel::findOutputNearest(PackedPoint p) const { return nearest(p, false); }

bool IOPanel::leftButtonDown() {
    if (currentDispDriver) currentDispDriver->setFocus(static_cast<View*>(nullptr));
    return false;
}

bool IOPanel::doubleClick() {
    const int i = terminalContaining(currentEvent.position);
    auto* owner = dynamic_cast<NPortDevice*>(model());
    // terminalContaining() answers an offset, hence the + 1. The owner is marked modified only
    // when the editor reports a change and the model is an NPortDevice.
    if (i >= 0 && editAttributes(terminalAt(i + 1), owner) && owner) owner->setModified();
    return true;
}

IOPanel* IOPanel::pullCNameForTermView(TermView* v) {
    // Dependents of the model get the pin number along with the title change, so they can tell
    // which pin was renamed.
    if (auto* m = static_cast<DepObject*>(model())) m->changedAt(Change::title, offsetOf(v));
    return this;
}

}  // namespace qel
