// ContextView: painting the context's pin marks on the border, the lines under the
// frames and the nubs of a highlighted line; keeping the lines at the context's own pins
// on those pins when the view scrolls or changes size.

#include <algorithm>

#include "editor/connection.h"
#include "editor/contextview.h"
#include "editor/workareacarrier.h"
#include "model/context.h"
#include "model/inputterm.h"
#include "model/outputterm.h"
#include "runtime/collection.h"
#include "runtime/owned.h"
#include "toolkit/dispdriver.h"
#include "toolkit/region.h"

namespace qel {

namespace {

// Work area painting runs from background to border marks to lines. paintViewport lets the
// superclass paint and then lays a mark on the border beside the context's pins, while displayView
// draws what lineList_ holds, leaving out lines the clip box does not touch. When the context's
// pins shift, updateInternalLinesRepaint moves the lines that end there and sends their old and
// new boxes through displayAtSize, which needs a superview to paint.
ColorIndex pinMarkColor() {
    static ColorIndex color = -1;
    // Until a driver with a color table exists the static stays at -1, so a later call tries
    // again; callers get 0 meanwhile.
    if (color == -1 && currentDispDriver && currentDispDriver->colorTable())
        color = currentDispDriver->allocColorByName("Object Pin");
    return std::max<ColorIndex>(color, 0);
}

// The box around all rectangles of a clip region; the whole plane without one.
bool clipBox(const Region* region, PackedPoint& o, PackedPoint& e) {
    // On false, o and e are left as they were, so the caller must test the result before using
    // them.
    if (!region || region->size() == 0) return false;
    // The inverted start values let the first rectangle set all four edges. Rectangles 20 by 20 at
    // (10, 10) and 10 by 10 at (50, 0) give origin (10, 0) and extent (50, 30).
    int left = 32767, top = 32767, right = -32768, bottom = -32768;
    for (int i = 0; i < region->size(); ++i) {
        const RegionRect& r = region->rectList()[i];
        left = std::min<int>(left, r.x);
        top = std::min<int>(top, r.y);
        right = std::max<int>(right, r.x + r.width);
        bottom = std::max<int>(bottom, r.y + r.height);
    }
    o = {left, top};
    e = {right - left, bottom - top};
    return true;
}

}  // namespace

void ContextView::paintViewport(DispDriver& d, Region* region) {
    super::paintViewport(d, region);
    const Context* context = contextModel();
    if (!context || !carrier_) return;
    const ColorIndex color = pinMarkColor();
    // Seven high and started 3 above the pin, a mark is centred on it: a pin at y 100 covers 97 to
    // 103.
    const PackedPoint size(borderWidth(), 7);
    // The count stops at 1, so pin 0 gets no mark; the outputs below do the same.
    for (std::int16_t n = context->numInputs(); n >= 1; --n) {
        const InputTerm* pin = context->inputAt(n);
        if (pin->isTriggerPin() || pin->isControlPin()) continue;
        const PackedPoint at(outsideOrigin().x(), carrier_->locationOfInput(n).y() - 3);
        d.fillColorIndexAtSizeRuleClipBy(color, at, size, ruleCopy, region);
    }
    const int right = outsideOrigin().x() + outsideExtent().x() - borderWidth();
    for (std::int16_t n = context->numOutputs(); n >= 1; --n) {
        if (context->outputAt(n)->isExceptionPin()) continue;
        const PackedPoint at(right, carrier_->locationOfOutput(n).y() - 3);
        d.fillColorIndexAtSizeRuleClipBy(color, at, size, ruleCopy, region);
    }
}

void ContextView::displayView(DispDriver& d, Region* region) {
    d.setClipRegion(region);
    if (!lineList_) return;
    PackedPoint o, e;
    const bool clipped = clipBox(region, o, e);
    // Going from last to first paints the line at index 0 last, over the lines it crosses.
    for (int i = lineList_->size() - 1; i >= 0; --i) {
        auto* line = static_cast<Connection*>(lineList_->at(i));
        // Lines wholly outside the damage are not sent to the driver at all.
        if (clipped && !rectsIntersect(o, e, line->origin(), line->extent())) continue;
        line->displayOffsetColorIndexRuleOn(PackedPoint(), line->colorIndex(), ruleCopy, &d);
    }
}

DispObject* ContextView::displayAtSize(PackedPoint o, PackedPoint s) {
    // A work area taken off its window paints nothing.
    if (!superView()) return this;
    return super::displayAtSize(o, s);
}

void ContextView::paintNubPosHorizontalSource(ColorIndex c, PackedPoint p, bool horizontal, bool) {
    if (!isAttachedToDisplay() || !currentDispDriver) return;
    currentDispDriver->fillColorIndexAtSizeRule(c, p, horizontal ? PackedPoint(3, 7) : PackedPoint(7, 3), ruleCopy);
}

ContextView* ContextView::updateInternalLinesRepaint(bool repaint) {
    Owned<Region> damage(Region::new_());
    Owned<Collection> moved(Collection::new_());
    for (int i = lineList_ ? lineList_->size() - 1 : -1; i >= 0; --i) {
        auto* line = static_cast<Connection*>(lineList_->at(i));
        if (!isAtContextPin(line)) continue;
        // The old box must be read before updatePosition changes the line, or its former place
        // would not be repainted.
        const PackedPoint o = line->origin(), c = line->corner();
        if (!line->updatePosition()) continue;
        damage->add(o, c);
        moved->add(line);
    }
    // The lines have moved by now even if repaint is false; only the drawing depends on it.
    if (moved->size() > 0 && repaint && currentDispDriver && isDescendentOf(currentDispDriver)) {
        for (int i = 0; i < moved->size(); ++i) {
            const auto* line = static_cast<Connection*>(moved->at(i));
            damage->add(line->origin(), line->corner());
        }
        for (int i = 0; i < damage->size(); ++i) {
            const RegionRect& r = damage->rectList()[i];
            displayAtSize(r.origin(), r.extent());
        }
    }
    lastLineExtent_ = extent();
    return this;
}

}  // namespace qel
