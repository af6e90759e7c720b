// Where the slider's parts go, how it draws, and how its thumb follows the mouse.

#include <algorithm>
#include <cmath>

#include "editor/cxfield.h"
#include "editor/spinfield.h"
#include "editor/realslider.h"
#include "toolkit/dispdriver.h"
#include "toolkit/inputevent.h"
#include "toolkit/ticmarks.h"
#include "values/container.h"
#include "values/real.h"

namespace qel {

namespace {

// Length in pixels of the strokes drawn at the track's ends and at zero.
constexpr int endMark = 10;

// The colour is allocated on the first call and kept, so later draws do not ask for it again.
ColorIndex black() {
    static ColorIndex c = currentDispDriver ? currentDispDriver->allocColorByName("Black") : 0;
    return c;
}

}  // namespace

// Tests whether the read-out is attached, not the brief flag, so the geometry follows what is
// really on the slider.
int RealSlider::readOutHeight() const { return digital_->superView() == this ? digital_->outsideExtent().y() : 0; }

Rectangle* RealSlider::extent(PackedPoint e) {
    super::extent(e);
    organizeContents();
    return this;
}

// Relative to the slider's origin. The 6 is the track's inset of 14 less half the 16-pixel thumb,
// which puts the thumb's middle at the value's place. The 35 leaves 4 pixels between the 31-pixel
// thumb and the edge.
PackedPoint RealSlider::thumbOffsetNow() {
    const PackedPoint e = extent();
    const int p = pixelOffsetOf(realValue());
    return vertical_ ? PackedPoint(e.x() - 35, 6 + readOutHeight() + p) : PackedPoint(6 + p, e.y() - 35);
}

void RealSlider::organizeContents() {
    // Resizing may come before initialize() has made the parts or after free() has dropped them,
    // and the text sizes need a display.
    if (!minText_ || !currentDispDriver) return;
    const PackedPoint o = origin(), e = extent();
    const int bottom = o.y() + e.y() - 1, right = o.x() + e.x() - 1;
    PackedPoint rd = digital_->defaultExtent();
    PackedPoint maxExt = maxText_->defaultExtent(), minExt = minText_->defaultExtent();
    const PackedPoint zeroExt = zero_->defaultExtent();
    bool zeroShown = false;
    auto* whole = dynamic_cast<Container*>(model());
    // The scale has its own copy of kind, direction and limits, refreshed here, so a changed limit
    // shows on it after the next layout.
    tics_->doIntTics(whole && whole->isLongInt());
    tics_->doVerticalTics(vertical_);
    tics_->doLogTicMarks(logarithmic_);
    tics_->setLowerLimit(lowerLimit())->setUpperLimit(upperLimit());
    if (vertical_) {
        // The read-out is placed first because pixelOffsetOf(), called below, measures a vertical
        // track from its bottom edge.
        digital_->outsideExtent({e.x(), rd.y()});
        digital_->outsideOrigin(o);
        const int trackTop = o.y() + readOutHeight() + inset, trackBottom = bottom - inset;
        // The labels leave 42 pixels at the right, of which the thumb and its margin take the last
        // 35.
        const int labelWidth = e.x() - 42;
        maxText_->outsideExtent({labelWidth, maxExt.y()});
        maxText_->outsideOrigin({o.x(), trackTop - maxExt.y() / 2});
        minText_->outsideExtent({labelWidth, minExt.y()});
        minText_->outsideOrigin({o.x(), trackBottom - minExt.y() / 2});
        const int p0 = pixelOffsetOf(0.0);
        zero_->outsideExtent({labelWidth, zeroExt.y()});
        zero_->outsideOrigin({o.x(), trackTop + p0 - minExt.y() / 2});
        // Zero is labelled if it lies within the limits and its text touches neither limit label;
        // offTrack rules out a zero beyond the limits.
        zeroShown = p0 != offTrack && zero_->outsideBottom() < minText_->outsideTop() &&
                    zero_->outsideTop() > maxText_->outsideBottom();
    } else {
        // With room to spare the read-out takes what the labels leave; otherwise all three give up
        // a third of the shortfall. For a width of 200, labels of 60 and a read-out of 120, 248
        // pixels are wanted, so each loses 16.
        const int w = std::max(minExt.x(), maxExt.x());
        if (e.x() > 2 * (w + margin) + rd.x()) {
            rd = PackedPoint(e.x() - 2 * (w + margin), rd.y());
        } else {
            const int s = (rd.x() + 2 * (w + margin) - e.x()) / 3;
            minExt = minExt - PackedPoint(s, 0), maxExt = maxExt - PackedPoint(s, 0), rd = rd - PackedPoint(s, 0);
        }
        maxText_->outsideExtent(maxExt);
        maxText_->outsideOrigin({right - maxExt.x() + 1, o.y()});
        minText_->outsideExtent(minExt);
        minText_->outsideOrigin(o);
        digital_->outsideExtent(rd);
        digital_->outsideOrigin({(o.x() + right) / 2 - rd.x() / 2, o.y()});
        const int p0 = pixelOffsetOf(0.0);
        zero_->outsideExtent(zeroExt);
        zero_->outsideOrigin({o.x() + 12 + p0 - zeroExt.x() / 2, bottom - 42 - zeroExt.y()});
        zeroShown = p0 != offTrack && zero_->outsideTop() > digital_->outsideBottom();
    }
    // The scale labels zero itself.
    zeroShown = zeroShown && !doSliderTics();
    // Attaches or detaches only on a change, so the label is not attached twice, and zeroShown_
    // tells free() whether it must free the label separately.
    if (zeroShown && !zeroShown_) zero_->attachTo(this);
    if (!zeroShown && zeroShown_) zero_->removeFromSuperView();
    zeroShown_ = zeroShown;
    // Comes last, as the thumb's place depends on the limits and on the read-out's height.
    thumb_ = thumbOffsetNow();
}

// The length leaves out the 14-pixel inset at both ends. Horizontally, a width of 228 gives 200
// pixels, so 2.5 between 0 and 10 lies at 50; a vertical track of that length counts from the top
// and gives 150. Reversed limits work too, since both differences change sign. Equal limits return
// 0 before the division.
int RealSlider::pixelOffsetOf(double v) {
    const double lo = lowerLimit(), hi = upperLimit();
    if (v < std::min(lo, hi) || v > std::max(lo, hi)) return offTrack;
    const int len = vertical_ ? bottom() - 28 - (readOutHeight() ? digital_->outsideBottom() : top()) : width() - 28;
    if (hi == lo) return 0;
    double t = 0;
    if (logarithmic_) {
        if (v <= 0 || lo <= 0 || hi <= 0) return 0;
        // Places by share of the decades: 10 between 1 and 100 gives 0.5, the middle of the track.
        t = (std::log10(v) - std::log10(lo)) / (std::log10(hi) - std::log10(lo));
    } else {
        t = (v - lo) / (hi - lo);
    }
    const int q = static_cast<int>(t * len);
    return vertical_ ? len - q : q;
}

bool RealSlider::zeroBetweenLabels() const { return zeroShown_; }

// Draws the thumb at the cached thumb_, not from the model, so whoever changes the value or the
// layout must refresh thumb_ first. The marks come first, then the channel, then the thumb, which
// covers both.
void RealSlider::displayView(DispDriver& d, Region* clip) {
    d.setClipRegion(clip);
    const PackedPoint o = origin(), e = extent();
    const bool tics = doSliderTics();
    const int along = tics ? thumbNarrow : thumbLong;
    const PackedPoint S = vertical_ ? PackedPoint(along, thumbShort) : PackedPoint(thumbShort, along);
    const int p0 = pixelOffsetOf(0.0);
    PackedPoint channelAt, channelSize, T = o + thumb_;
    if (vertical_) {
        const int base = readOutHeight() ? digital_->outsideBottom() : o.y();
        const int trackTop = base + inset, trackBottom = o.y() + e.y() - 15;
        const int len = trackBottom - trackTop + 1;
        // Centres the 6-pixel channel under the thumb: for the 31-pixel thumb both have their
        // middle 20 pixels from the right edge, for the 21-pixel one 15.
        const int lineX = o.x() + e.x() - S.x() / 2 - 8;
        channelAt = {lineX, trackTop}, channelSize = {6, len};
        auto mark = [&](int y) { d.drawLineFromToColorIndexLineTypeRule({lineX - 6, y}, {lineX - 6 - endMark, y}, foreground_, 1, ruleCopy); };
        if (tics) {
            // The narrow thumb is 10 pixels shorter, so moving it by 10 keeps its outer edge in
            // place and frees the room on the scale's side.
            T = T + PackedPoint(10, 0);
            tics_->drawTicMarksAt(d, {1, trackTop - o.y()}, {lineX - o.x() - 4, len - 1}, o, foreground_, clip);
        } else {
            mark(trackTop);
            mark(trackBottom);
            if (zeroBetweenLabels()) mark(trackTop + p0);
        }
    } else {
        const int trackLeft = o.x() + inset, trackRight = o.x() + e.x() - 15;
        const int len = trackRight - trackLeft + 1;
        const int lineY = o.y() + e.y() - S.y() / 2 - 8;
        channelAt = {trackLeft, lineY}, channelSize = {len, 6};
        auto mark = [&](int x) { d.drawLineFromToColorIndexLineTypeRule({x, lineY - 6}, {x, lineY - 6 - endMark}, foreground_, 1, ruleCopy); };
        if (tics) {
            T = T + PackedPoint(0, 10);
            tics_->drawTicMarksAt(d, {trackLeft - o.x(), 1}, {len - 1, lineY - o.y() - 4}, o, foreground_, clip);
        } else {
            mark(trackRight);
            mark(trackLeft);
            if (zeroBetweenLabels()) mark(trackLeft + p0);
        }
    }
    // The frame lies two pixels outside the channel. Dark above and light below makes it look
    // sunken; the thumb's frame swaps them and looks raised.
    d.draw3dFieldAtSizeTopBorderIndexTopIndexBottomIndexBottomBorderIndex(channelAt - PackedPoint(2, 2), channelSize + PackedPoint(4, 4),
                                                                          shadowColorIndex(), black(), backgroundColorIndex(),
                                                                          highlightColorIndex(), clip);
    d.fillColorIndexAtSizeRule(shadowColorIndex(), channelAt, channelSize, ruleCopy);
    d.fillColorIndexAtSizeRule(backgroundColorIndex(), T + PackedPoint(2, 2), S - PackedPoint(4, 4), ruleCopy);
    d.draw3dFieldAtSizeTopBorderIndexTopIndexBottomIndexBottomBorderIndex(T, S, highlightColorIndex(), backgroundColorIndex(),
                                                                          shadowColorIndex(), black(), clip);
    // A light and a dark line across the thumb's middle show the spot that stands for the value.
    if (vertical_) {
        d.fillColorIndexAtSizeRule(highlightColorIndex(), T + PackedPoint(2, S.y() / 2 - 1), {S.x() - 4, 1}, ruleCopy);
        d.fillColorIndexAtSizeRule(shadowColorIndex(), T + PackedPoint(2, S.y() / 2), {S.x() - 4, 1}, ruleCopy);
    } else {
        d.fillColorIndexAtSizeRule(highlightColorIndex(), T + PackedPoint(S.x() / 2 - 1, 2), {1, S.y() - 4}, ruleCopy);
        d.fillColorIndexAtSizeRule(shadowColorIndex(), T + PackedPoint(S.x() / 2, 2), {1, S.y() - 4}, ruleCopy);
    }
}

// Whatever changed, the thumb goes where the value now is; only the strip it left and
// the one it takes are drawn again.
void RealSlider::updateBecauseChangedAt(Object* sender, Change change, int index) {
    super::updateBecauseChangedAt(sender, change, index);
    const PackedPoint now = thumbOffsetNow();
    if (now == thumb_) return;
    // The full-length thumb is taken even when the scale narrows it, so the strip covers either
    // form.
    const PackedPoint S = vertical_ ? PackedPoint(thumbLong, thumbShort) : PackedPoint(thumbShort, thumbLong);
    const PackedPoint from(std::min(now.x(), thumb_.x()), std::min(now.y(), thumb_.y()));
    // A vertical thumb going from 100 to 130 needs a strip from 100 that is 30 + 16 + 1 = 47
    // pixels high.
    const PackedPoint size(std::abs(now.x() - thumb_.x()) + S.x() + 1, std::abs(now.y() - thumb_.y()) + S.y() + 1);
    // Must be set before the redraw, which draws the thumb from it, and is set even when nothing
    // is on display.
    thumb_ = now;
    if (currentDispDriver && isAttachedToDisplay()) displayAtSize(origin() + from, size);
}

PackedPoint RealSlider::defaultExtent() {
    const PackedPoint base = super::defaultExtent();
    const PackedPoint label = maxText_->defaultExtent();
    return base + (vertical_ ? PackedPoint(44 + label.x(), 220) : PackedPoint(220, 62 + label.y()));
}

// ---- Mouse

bool RealSlider::leftButtonDown() {
    // Returning false leaves the press unused by the slider. A press off the handle also closes a
    // drag that is still open.
    if (!editEnabled_) return false;
    if (!pressTakesHandle()) {
        endEdit();
        return false;
    }
    DispDriver* d = currentDispDriver;
    // Taking the focus away first lets a field finish its entry, so valueAtPress_ below already
    // includes it.
    d->setFocus(static_cast<View*>(nullptr));
    // A field that refused to give up the focus keeps it: its entry was not taken.
    if (d->getFocus()) return true;
    // Noted before the thumb jumps to the pointer, since cursorMove() returns to this value when
    // the pointer strays.
    valueAtPress_ = realValue();
    updateSliderPosition();
    d->setMouseFocus(this);
    dragging_ = true;
    return true;
}

// Tests only the direction across the track, so a press anywhere along it counts and brings the
// thumb there.
bool RealSlider::pressTakesHandle() const {
    const PackedPoint p = currentEvent.position;
    return vertical_ ? p.x() >= left() + thumb_.x() && p.x() <= left() + thumb_.x() + thumbLong
                     : p.y() >= top() + thumb_.y() && p.y() <= top() + thumb_.y() + thumbLong;
}

void RealSlider::updateSliderPosition() {
    const int a = vertical_ ? top() + inset + readOutHeight() : left() + inset;
    const int b = vertical_ ? bottom() - inset : right() - inset;
    if (b - a + 1 <= 0) return;
    // A pointer beyond an end counts as at that end. With a vertical track from 100 to 300 and the
    // pointer at 150, f is 0.75: 7.5 for limits 0 to 10, or 1000 on a logarithmic scale from 1 to
    // 10000.
    const int pos = std::clamp(vertical_ ? int{currentEvent.position.y()} : int{currentEvent.position.x()}, a, b);
    const double f = vertical_ ? double(b - pos) / double(b - a) : double(pos - a) / double(b - a);
    const double lo = lowerLimit(), hi = upperLimit();
    const double v = logarithmic_ && lo > 0 && hi > 0
                         ? std::pow(10.0, std::log10(lo) + (std::log10(hi) - std::log10(lo)) * f)
                         : lo + f * (hi - lo);
    // realValue() may snap v to a detent. The continuous message goes out on each move, even if
    // the stored value stays the same.
    if (v != realValue()) realValue(v);
    if (continuous_) tellDependent(aspectOf(Change::value));
}

bool RealSlider::cursorMove() {
    if (!dragging_) return false;
    if (isInHotArea()) {
        updateSliderPosition();
    } else {
        // The drag is not over: coming back into the hot area picks the pointer up again.
        realValue(valueAtPress_);
        if (continuous_) tellDependent(aspectOf(Change::value));
    }
    return true;
}

bool RealSlider::isInHotArea() const {
    const PackedPoint o = origin(), e = extent();
    // The centre is the middle of the full-length thumb, and only the distance across the track
    // counts. A vertical slider 200 wide at origin 0 has its centre at 180 and is hot from 81 to
    // 279.
    const int c = vertical_ ? o.x() + e.x() - 20 : o.y() + e.y() - 20;
    const int at = vertical_ ? currentEvent.position.x() : currentEvent.position.y();
    return at > c - hotBand && at < c + hotBand;
}

void RealSlider::endEdit() {
    // Callers need not check for a drag: without one nothing happens and the dependent hears
    // nothing.
    if (!dragging_) return;
    if (currentDispDriver && currentDispDriver->getMouseFocus() == this) currentDispDriver->setMouseFocus(nullptr);
    dragging_ = false;
    // Outside the hot area the value restored by cursorMove() stays. The dependent is told in both
    // cases.
    if (isInHotArea()) updateSliderPosition();
    tellDependent(aspectOf(Change::value));
}

bool RealSlider::leftButtonUp() {
    endEdit();
    return true;
}

}  // namespace qel
