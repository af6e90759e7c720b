/*
 * Lets the user choose a string of an Enum by moving a knob along a track that has a label and a
 * tick for each choice. A change of the model arrives in updateBecauseChangedAt and goes on to
 * relabel, which renews the labels or just moves the knob. During a drag only current_ and the
 * knob change; endEdit writes the model at the release and tells the dependent. The arrow keys
 * write the model at once and leave the knob to the update. Layout, drawing and mouse handling all
 * start from rectOfTrack, so they shift together when it changes.
 */
#include "editor/enumslider.h"

#include <algorithm>
#include <cstring>

#include "runtime/classrecord.h"
#include "toolkit/dispdriver.h"
#include "toolkit/inputevent.h"
#include "toolkit/stringview.h"
#include "values/enum.h"

namespace qel {

QEL_DEFINE_CLASS(EnumSlider, nullptr);

namespace {

constexpr int solid = 1;

// One font and one black for all sliders, allocated by the first slider made while a driver with a
// colour table exists. Until then allocated stays false and each new slider tries again.
struct EnumsliderShared {
    bool allocated = false;
    FontIndex font = 0;
    ColorIndex black = 0;
} enumsliderShared;

}  // namespace

Object* EnumSlider::initialize() {
    super::initialize();
    if (!enumsliderShared.allocated && currentDispDriver && currentDispDriver->colorTable()) {
        DispDriver* d = currentDispDriver;
        enumsliderShared.font = d->fontTable() ? d->allocFontByPropertyName("Dialog Box Text") : 0;
        enumsliderShared.black = d->allocColorByName("Black");
        enumsliderShared.allocated = true;
    }
    font_ = enumsliderShared.font;
    borderWidth(0);
    return this;
}

Object* EnumSlider::copy() const {
    auto* twin = static_cast<EnumSlider*>(super::copy());
    // The copied pointers are the original's views, so they are dropped without being freed and
    // the loop below makes the twin its own.
    twin->labels_.clear();
    twin->dependent_ = nullptr;
    twin->message_ = Selector(0);
    twin->dragging_ = false;
    for (StringView* s : labels_) {
        StringView* mine = twin->addLabel(s->str());
        mine->backgroundColorIndex(s->backgroundColorIndex(), 0, 0);
        mine->foregroundColorIndex(s->foregroundColorIndex());
        mine->font(s->font());
        mine->setDefaultExtent();
    }
    // Setting the same extent again changes no size; it is called for the layout that extent does,
    // which places the new labels.
    twin->extent(twin->extent());
    return twin;
}

// The labels are sub-views: they go with the slider.
Object* EnumSlider::free() {
    for (StringView* s : labels_) {
        s->removeFromSuperView();
        s->free();
    }
    labels_.clear();
    // If the driver kept this slider as mouse focus, it would send later mouse events to a freed
    // object.
    if (dragging_ && currentDispDriver && currentDispDriver->getMouseFocus() == this)
        currentDispDriver->setMouseFocus(nullptr);
    return super::free();
}

// ---- The model

Enum* EnumSlider::choices() const { return dynamic_cast<Enum*>(model()); }

// Makes a private Enum when there is no model or one of another class, so the setters can use
// choices() without a test.
Enum* EnumSlider::choicesMade() {
    if (!choices()) privateModel(Enum::new_());
    return choices();
}

int EnumSlider::size() const { return choices() ? choices()->numEnumPairs() : 0; }

EnumSlider* EnumSlider::str(const char* text) {
    choicesMade()->strValue(text);
    choices()->changed(Change::limits);
    return this;
}

const char* EnumSlider::str() const { return choices() ? choices()->strValue() : nullptr; }

std::int32_t EnumSlider::enumValue() const { return choices() ? choices()->enumValue() : 0; }

EnumSlider* EnumSlider::enumValue(std::int32_t ordinal) {
    choicesMade()->enumValue(ordinal);
    choices()->changed(Change::any);
    return this;
}

EnumSlider* EnumSlider::addEnumStr(const char* text) {
    choicesMade()->addEnumStr(text);
    return this;
}

EnumSlider* EnumSlider::addEnumStrValue(const char* text, std::int32_t ordinal) {
    choicesMade()->addEnumStrValue(text, ordinal);
    return this;
}

EnumSlider* EnumSlider::dependentMessage(Object* dependent, Selector message) {
    dependent_ = dependent;
    message_ = message;
    return this;
}

// The receiver gets the model, not the string or the ordinal.
void EnumSlider::sendDependentMessage() {
    if (dependent_ && message_.value) dependent_->performWith(message_, reinterpret_cast<Word>(model()));
}

// ---- Looks

int EnumSlider::fontHeight() const { return currentDispDriver ? currentDispDriver->heightOf(font_) : 0; }

View* EnumSlider::font(FontIndex f) {
    font_ = f;
    for (StringView* s : labels_) s->font(f)->setDefaultExtent();
    return this;
}

View3d* EnumSlider::backgroundColorIndex(ColorIndex c) {
    super::backgroundColorIndex(c);
    for (StringView* s : labels_) s->backgroundColorIndex(c, 0, 0);
    return this;
}

View* EnumSlider::foregroundColorIndex(ColorIndex c) {
    foreground_ = c;
    for (StringView* s : labels_) s->foregroundColorIndex(c);
    return this;
}

// The label is sized but not placed. The caller sets the extent after adding the last one, so that
// the layout runs once over all of them.
StringView* EnumSlider::addLabel(const char* text) {
    StringView* s = StringView::new_();
    s->attachTo(this);
    s->str(text);
    vertical_ ? s->rightJustify() : s->centerJustify();
    s->setDefaultExtent();
    labels_.push_back(s);
    return s;
}

View* EnumSlider::enableEditing() {
    if (editEnabled_) return this;
    for (StringView* s : labels_) s->enableEditing();
    editEnabled_ = true;
    return this;
}

View* EnumSlider::disableEditing() {
    if (!editEnabled_) return this;
    for (StringView* s : labels_) s->disableEditing();
    editEnabled_ = false;
    return this;
}

// ---- Geometry

Rectangle* EnumSlider::extent(PackedPoint e) {
    super::extent(e);
    // Labels and knob are placed from the track, which depends on the size, so each change of
    // extent has to lay them out again.
    organizeContents();
    return this;
}

// Gives the inner area of the track, 8 pixels thick, in the same coordinates as origin().
// Horizontal, without labels, at 0,0 and 200 by 50, it is x 6, y 35, 188 by 8.
EnumSlider::Track EnumSlider::rectOfTrack() const {
    const PackedPoint o = origin(), e = extent(), k = knobExtent();
    Track t;
    if (vertical_) {
        t = {o.x() + e.x() - 1 - 14, o.y() + 6, 8, e.y() - 12};
        // Shortens both ends where half a text line reaches further than half the knob and the
        // margin. Font height 32 and knob height 12 give 16 - 6 - 6 = 4, so the track starts 4
        // lower and is 8 shorter.
        const int m = std::max(fontHeight() / 2 - k.y() / 2 - 4 - 2, 0);
        t.y += m;
        t.h -= 2 * m;
    } else {
        t = {o.x() + 6, o.y() + e.y() - 1 - 14, e.x() - 12, 8};
        if (!labels_.empty()) {
            // The end labels are centred near the track's ends and stick out by half their width.
            // Labels 40 and 60 wide move the start by 20 and take 50 off the length.
            t.x += labels_.front()->width() / 2;
            t.w -= labels_.front()->width() / 2 + labels_.back()->width() / 2;
        }
    }
    return t;
}

PackedPoint EnumSlider::pnpTrackOrigin() const {
    const Track t = rectOfTrack();
    return {t.x - 2, t.y - 2};
}

// The distance between neighbouring choices, rounded down: 102 pixels and five labels give 25, so
// the last choice lies at 100. Fewer than two labels give 0, which also avoids dividing by zero.
int EnumSlider::stepAlong(int length) const { return labels_.size() < 2 ? 0 : length / (numLabels() - 1); }

void EnumSlider::organizeContents() {
    const Track t = rectOfTrack();
    const PackedPoint k = knobExtent();
    // drawTics repeats these formulas for its marks. Change both together, or the ticks no longer
    // point at their labels.
    for (int i = 0; i < numLabels(); ++i)
        if (vertical_)
            labelAt(i)->centerRight({t.x - 16, t.y + i * stepAlong(t.h - 4)});
        else
            labelAt(i)->bottomCenter({t.x + k.x() / 2 + i * stepAlong(t.w - k.x()), t.y - 16});
    if (Enum* m = choices()) setKnobOriginAtIndex(m->offsetOfEnumStr(m->strValue()));
}

void EnumSlider::setKnobOriginAtIndex(int i) {
    // With fewer than two labels there is no scale, and the knob stays where it was.
    if (labels_.size() < 2) return;
    const Track t = rectOfTrack();
    const PackedPoint k = knobExtent();
    // The knob's own length is taken off first so that it stays within the track at the last
    // choice: 188 pixels, a knob of 12 and five labels give steps of 44, and the last knob covers
    // 176 to 188.
    const PackedPoint at = vertical_ ? PackedPoint(t.x, t.y + i * stepAlong(t.h - k.y()))
                                     : PackedPoint(t.x + i * stepAlong(t.w - k.x()), t.y);
    // Stored relative to the slider's origin, unlike the track, which already includes it.
    knob_ = at - origin();
}

PackedPoint EnumSlider::defaultExtent() {
    int widest = 0;
    for (StringView* s : labels_) widest = std::max<int>(widest, s->defaultExtent().x());
    const int p = size(), fh = fontHeight();
    // Upright, three labels at most 40 wide with font height 16 give 74 by 52, the 52 being 48
    // plus 4.8 cut to 4. Lying, the same labels give 152 by 46.
    const PackedPoint own = vertical_ ? PackedPoint(widest + 34, std::max(p * fh + int((p + 1) * 4 * 0.3), 3 * fh))
                                      : PackedPoint(std::max(widest * p + 8 * (p + 1), 20), fh + 30);
    return super::defaultExtent() + own;
}

// ---- Drawing

void EnumSlider::displayView(DispDriver& d, Region* clip) {
    // The fills and lines below take no region of their own, so the clip is set on the driver
    // first.
    d.setClipRegion(clip);
    const Track t = rectOfTrack();
    drawTics(d);
    d.draw3dFieldAtSizeTopBorderIndexTopIndexBottomIndexBottomBorderIndex({t.x - 2, t.y - 2}, {t.w + 4, t.h + 4},
                                                                          shadowColorIndex(), enumsliderShared.black,
                                                                          backgroundColorIndex(), highlightColorIndex(), clip);
    d.fillColorIndexAtSizeRule(shadowColorIndex(), {t.x, t.y}, {t.w, t.h}, ruleCopy);
    // The knob lies on the track and has to be drawn after it.
    drawKnobAt(d, knobOrigin(), clip);
    if (d.getFocus() == this)
        d.drawMarqueeAtCornerColorClipBy({t.x - 5, t.y - 5}, {t.x + t.w + 4, t.y + t.h + 4}, foreground_, clip);
}

void EnumSlider::drawTics(DispDriver& d) {
    const Track t = rectOfTrack();
    const PackedPoint k = knobExtent();
    const ColorIndex c = editEnabled_ ? foreground_ : shadowColorIndex();
    for (int i = 0; i < numLabels(); ++i) {
        if (vertical_) {
            const int y = t.y + i * stepAlong(t.h - 4);
            d.drawLineFromToColorIndexLineTypeRule({t.x - 6, y}, {t.x - 12, y}, c, solid, ruleCopy);
        } else {
            const int x = t.x + k.x() / 2 + i * stepAlong(t.w - k.x());
            d.drawLineFromToColorIndexLineTypeRule({x, t.y - 6}, {x, t.y - 12}, c, solid, ruleCopy);
        }
    }
}

// A raised knob with a grip across its middle.
void EnumSlider::drawKnobAt(DispDriver& d, PackedPoint p, Region* clip) {
    const PackedPoint k = knobExtent();
    d.fillColorIndexAtSizeRule(backgroundColorIndex(), p + PackedPoint(2, 2), k - PackedPoint(4, 4), ruleCopy);
    d.draw3dFieldAtSizeTopBorderIndexTopIndexBottomIndexBottomBorderIndex(p, k, highlightColorIndex(), backgroundColorIndex(),
                                                                          shadowColorIndex(), enumsliderShared.black, clip);
    // A dark line beside a light one looks like a groove. On an upright slider with a knob 20 high
    // they lie in rows 9 and 10.
    if (vertical_) {
        d.fillColorIndexAtSizeRule(shadowColorIndex(), {p.x() + 1, p.y() + k.y() / 2 - 1}, {k.x() - 3, 1}, ruleCopy);
        d.fillColorIndexAtSizeRule(highlightColorIndex(), {p.x() + 1, p.y() + k.y() / 2}, {k.x() - 3, 1}, ruleCopy);
    } else {
        d.fillColorIndexAtSizeRule(shadowColorIndex(), {p.x() + k.x() / 2 - 1, p.y() + 1}, {1, k.y() - 3}, ruleCopy);
        d.fillColorIndexAtSizeRule(highlightColorIndex(), {p.x() + k.x() / 2, p.y() + 1}, {1, k.y() - 3}, ruleCopy);
    }
}

// ---- Updates from the model

// Relabels in place while the count holds; otherwise the labels are made anew with the
// first old label's font and colours.
void EnumSlider::relabel(Enum* m) {
    bool relayout = false;
    const int p = m->numEnumPairs();
    if (p == numLabels()) {
        for (int i = 0; i < p; ++i) {
            const char* text = m->enumStrAt(i);
            // A label without text is compared as an empty string, since strcmp must not get a
            // null pointer.
            if (std::strcmp(labelAt(i)->str() ? labelAt(i)->str() : "", text) == 0) continue;
            labelAt(i)->str(text);
            labelAt(i)->setDefaultExtent();
            relayout = true;
        }
    } else {
        FontIndex font = 0;
        ColorIndex fg = 0;
        // Read before the loop frees the old labels.
        if (!labels_.empty()) font = labels_.front()->font(), fg = labels_.front()->foregroundColorIndex();
        for (StringView* s : labels_) {
            s->removeFromSuperView();
            s->free();
        }
        labels_.clear();
        for (int i = 0; i < p; ++i) {
            StringView* s = addLabel(m->enumStrAt(i));
            // With no old label to follow, or one with font 0, the new label keeps what addLabel
            // gave it.
            if (font <= 0) continue;
            s->foregroundColorIndex(fg);
            s->font(font);
            s->setDefaultExtent();
        }
        relayout = true;
    }
    const int i = m->offsetOfEnumStr(m->strValue());
    // A new layout places the knob through extent, which does not set current_, so that is done
    // first. With the labels unchanged only the knob moves, and an unchanged choice draws nothing.
    if (relayout) {
        current_ = i;
        extent(extent());
        repaint();
    } else if (i != current_) {
        moveKnobTo(i);
    }
}

void EnumSlider::updateBecauseChangedAt(Object* sender, Change change, int index) {
    super::updateBecauseChangedAt(sender, change, index);
    const int code = aspectOf(change);
    // Only this slider's own Enum counts, and only the change codes 0 and 12 to 15; for anything
    // else the labels and the knob stay as they are.
    if (!choices() || sender != choices() || (code != 0 && (code < 12 || code > 15))) return;
    relabel(choices());
}

void EnumSlider::moveKnobTo(int i) {
    // The old place is noted before the knob moves, because both places are redrawn: the first to
    // uncover the track, the second to show the knob.
    const PackedPoint k = knobExtent(), before = knobOrigin();
    current_ = i;
    setKnobOriginAtIndex(i);
    // current_ and the knob's place are already up to date here, so a slider that is not on the
    // screen appears correctly later.
    if (!isAttachedToDisplay()) return;
    displayAtSize(before, k);
    displayAtSize(knobOrigin(), k);
}

// ---- Input

// The arrows of the slider's own direction step through the choices and write at once.
bool EnumSlider::keyboardEvent() {
    if (!currentDispDriver || currentDispDriver->getFocus() != this) return false;
    const int key = currentEvent.keyCode;
    const bool back = vertical_ ? key == keyUp : key == keyLeft;
    const bool forward = vertical_ ? key == keyDown : key == keyRight;
    if (!back && !forward) return false;
    Enum* m = choices();
    const int i = m ? m->offsetOfEnum(m->enumValue()) : -1;
    // The current ordinal belongs to no choice: the key is used up, but there is nothing to step
    // from.
    if (i < 0) return true;
    // Stops at the ends instead of wrapping: with four choices, a step forward from 3 stays at 3.
    const int next = std::clamp(i + (forward ? 1 : -1), 0, std::max(numLabels() - 1, 0));
    m->enumValue(m->enumOrdinalAt(next));
    m->changed(Change::limits);
    sendDependentMessage();
    return true;
}

bool EnumSlider::leftButtonDown() {
    if (!editEnabled_) return false;
    const PackedPoint p = currentEvent.position, k = knobOrigin();
    // Only the distance across the track is tested, over 8 pixels from the knob's edge, so a press
    // at any point along it counts. A press on a label counts too.
    bool hit = vertical_ ? p.x() >= k.x() && p.x() < k.x() + 8 : p.y() >= k.y() && p.y() < k.y() + 8;
    for (StringView* s : labels_) hit = hit || s->containsPt(p);
    if (!hit) return false;
    DispDriver* d = currentDispDriver;
    // Clearing the focus first lets the view that holds it finish. If a view still has the focus
    // afterwards, the press is used up and the knob stays.
    d->setFocus(static_cast<View*>(nullptr));
    if (d->getFocus()) return true;
    d->setFocus(this);
    // Noted before updateKnobPosition changes current_; leaving the hot area returns to this
    // choice.
    atPress_ = current_;
    updateKnobPosition();
    if (currentEvent.leftDown) {
        d->setMouseFocus(this);
        // cursorMove and endEdit do nothing unless this is set.
        dragging_ = true;
    }
    return true;
}

// The nearest choice along the track; the model waits for the release.
void EnumSlider::updateKnobPosition() {
    const int p = size();
    if (p <= 1) return;
    const Track t = rectOfTrack();
    const int length = vertical_ ? t.h : t.w, start = vertical_ ? t.y : t.x;
    if (length <= 0) return;
    // A pointer beyond either end counts as being at that end.
    const int at = std::clamp<int>(vertical_ ? currentEvent.position.y() : currentEvent.position.x(), start,
                                   start + length - 1);
    // Adding 0.5 before the cut rounds to the nearest choice. On 188 pixels with five choices, 100
    // gives 2.13 + 0.5 and so 2; the last pixel, 187, gives 3.98 + 0.5 and so 4, which is the
    // highest index possible.
    const int i = static_cast<int>(double(at - start) * (p - 1) / length + 0.5);
    if (i != current_) moveKnobTo(i);
}

bool EnumSlider::isInHotArea() const {
    const PackedPoint p = currentEvent.position;
    for (StringView* s : labels_)
        if (s->containsPt(p)) return true;
    const Track t = rectOfTrack();
    const int centre = vertical_ ? t.x + t.w / 2 : t.y + t.h / 2;
    const int at = vertical_ ? p.x() : p.y();
    // Measures only across the track, from its centre line, so sliding past an end keeps the drag
    // alive.
    return at > centre - hotBand && at < centre + hotBand;
}

bool EnumSlider::cursorMove() {
    if (!dragging_) return false;
    if (isInHotArea())
        updateKnobPosition();
    else if (current_ != atPress_)
        moveKnobTo(atPress_);
    // The release went elsewhere: the drag ends here and writes no choice.
    if (!currentEvent.leftDown) stopDragging();
    return true;
}

void EnumSlider::stopDragging() {
    if (currentDispDriver && currentDispDriver->getMouseFocus() == this) currentDispDriver->setMouseFocus(nullptr);
    dragging_ = false;
}

// The choice is written once, at the release: the knob's place, or the choice held at
// the press when the pointer left the hot area.
void EnumSlider::endEdit() {
    // When cursorMove has already ended the drag, a release that still arrives writes nothing.
    if (!dragging_) return;
    stopDragging();
    if (isInHotArea())
        updateKnobPosition();
    else
        current_ = atPress_;
    Enum* m = choices();
    // current_ can be -1 when the model's string matches no choice; then nothing is written and
    // the dependent hears nothing.
    if (!m || current_ < 0 || current_ >= m->numEnumPairs()) return;
    m->enumValue(m->enumOrdinalAt(current_));
    m->changed(Change::limits);
    sendDependentMessage();
}

bool EnumSlider::leftButtonUp() {
    endEdit();
    return true;
}

}  // namespace qel
