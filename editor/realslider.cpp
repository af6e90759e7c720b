/*
 * Holds a slider's value and limits and keeps its labels, read-out and scale in step with them. A
 * new value, set by call, by typing or by dragging, goes through realValue(double), which clamps
 * and snaps it, and storeValue(), which writes it into the model and sends the change notice. The
 * limits live in the models of the two limit labels, so the labels must exist before a limit is
 * read out or set. A limit edit arrives at setRange(), which passes the new bounds to the
 * read-out, lays the parts out and tells the dependent.
 */
#include "editor/realslider.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "editor/cxfield.h"
#include "editor/detentsnap.h"
#include "editor/framecolors.h"
#include "editor/logrange.h"
#include "editor/spinfield.h"
#include "runtime/classrecord.h"
#include "runtime/collection.h"
#include "toolkit/dispdriver.h"
#include "toolkit/ticmarks.h"
#include "values/longint.h"
#include "values/real.h"

namespace qel {

QEL_DEFINE_CLASS(RealSlider, nullptr, QEL_METHOD("setValue", &RealSlider::setValue),
                 QEL_METHOD("setRange", &RealSlider::setRange));

namespace {

// Makes a new Real per call, so the two limit labels do not end up sharing one limit.
Real* realOf(double v) { return static_cast<Real*>(Real::new_())->realValue(v); }

// A null label, or one whose model is not a Real, reads as 0.0, which the caller cannot tell from
// a limit of zero.
double limitOf(const CXField* label) {
    auto* value = label ? dynamic_cast<Real*>(label->model()) : nullptr;
    return value ? value->realValue() : 0.0;
}

}  // namespace

Object* RealSlider::initialize() {
    super::initialize();
    borderWidth(0);
    font_ = frameColors().textFont;
    auto limitLabel = [this](double v) {
        CXField* label = CXField::new_();
        label->privateModel(realOf(v));
        label->dependentMessage(this, Selector("setRange"));
        label->rightJustify();
        label->attachTo(this);
        return label;
    };
    // Both limit labels must be there before readOutLimits(), and all four parts before the font
    // loop, which calls through them without a null test.
    minText_ = limitLabel(0.0);
    maxText_ = limitLabel(1.0);
    // The zero label is made but not attached: organizeContents() attaches it when there is room
    // for it between the other parts.
    zero_ = GenField::new_();
    zero_->privateModel(realOf(0.0));
    zero_->disableEditing();
    zero_->borderWidth(0);
    zero_->rightJustify();
    digital_ = SpinField::new_();
    digital_->attachTo(this);
    readOutLimits();
    digital_->detentSize(detent_);
    digital_->dependentMessage(this, Selector("setValue"));
    digital_->centerJustify();
    for (View* v : parts()) v->font(font_);
    tics_ = TicMarks::new_();
    tics_->setFont(font_);
    tics_->labelFormatter(digital_->formatter());
    // The limit labels stand at the ends already.
    tics_->drawTicMarks(false)->labelMaxMin(false);
    tics_->setUserLabelSpacing(2);
    makeVertical();
    return this;
}

// The attached labels and read-out go with the slider; the zero label too while it is
// hidden (detached, so no one else frees it).
Object* RealSlider::free() {
    // The driver must not keep a pointer to a freed view, so a drag still under way gives up the
    // mouse focus first.
    if (dragging_ && currentDispDriver && currentDispDriver->getMouseFocus() == this)
        currentDispDriver->setMouseFocus(nullptr);
    if (zero_ && !zeroShown_) zero_->free();
    // In brief mode the read-out is detached, so the loop over the subviews below would not reach
    // it.
    if (digital_ && brief_) digital_->free();
    if (tics_) tics_->free();
    tics_ = nullptr;
    // The loop ends because removeFromSuperView() shortens the list; the last view is fetched
    // afresh on each pass.
    while (subViews() && subViews()->size() > 0) {
        auto* v = static_cast<View*>(subViews()->at(subViews()->size() - 1));
        v->removeFromSuperView();
        v->free();
    }
    // A null minText_ also makes organizeContents() return at once, should the base class still
    // lead there.
    minText_ = maxText_ = digital_ = nullptr;
    zero_ = nullptr;
    return super::free();
}

std::array<View*, 4> RealSlider::parts() const { return {minText_, maxText_, zero_, digital_}; }

// ---- Value and limits

double RealSlider::realValue() const {
    auto* value = dynamic_cast<Container*>(model());
    return value ? value->realValue() : 0.0;
}

// Without a model the slider makes itself a Real. The limits may stand in reverse order (10 down
// to 0), and std::clamp needs them sorted, hence min and max. A detent of 0 skips the snapping.
RealSlider* RealSlider::realValue(double v) {
    const double d = detent_;
    if (!model()) privateModel(realOf(0.0));
    const double lo = lowerLimit(), hi = upperLimit();
    const double min = std::min(lo, hi), max = std::max(lo, hi);
    v = std::clamp(v, min, max);
    if (d != 0) {
        if (logarithmic_) {
            // Limits that are not positive have no logarithmic steps: clamped only.
            if (min <= 0) return storeValue(v <= 0 ? min : v);
            v = snapToDecades(v, min, max, d);
        } else {
            v = snapToDetent(v, d);
        }
    }
    // Snapping can carry a clamped value past a limit again. With limits 0 to 10 and a detent of
    // 4, a 10 snapped to 12 comes back one step to 8.
    if (v > max)
        v -= d;
    else if (v < min)
        v += d;
    return storeValue(v);
}

// An Int32 value takes the nearest whole number.
RealSlider* RealSlider::storeValue(double v) {
    // Real is tried first, then LongInt; a model of another kind is left alone and no notice goes
    // out. The clamp to the Int32 range comes before the rounding, so 3e9 is stored as 2147483647
    // instead of overflowing the cast.
    auto* value = dynamic_cast<Container*>(model());
    if (auto* real = dynamic_cast<Real*>(value))
        real->realValue(v);
    else if (auto* whole = dynamic_cast<LongInt*>(value))
        whole->longValue(static_cast<std::int32_t>(std::lround(std::clamp(v, -2147483648.0, 2147483647.0))));
    else
        return this;
    // The thumb is not moved here: updateBecauseChangedAt() does that when the notice reaches the
    // slider.
    value->changed(Change::any);
    return this;
}

// The read-out shares the model, so the typed number is already in it. Reading it and setting it
// again applies the limits and the detent before the dependent hears of it.
RealSlider* RealSlider::setValue() {
    realValue(realValue());
    tellDependent(aspectOf(Change::value));
    return this;
}

double RealSlider::lowerLimit() const { return limitOf(minText_); }
double RealSlider::upperLimit() const { return limitOf(maxText_); }

// Changes the label's Real in place and passes the bounds to the read-out, but neither lays out
// nor tells the dependent; setRange() does both.
RealSlider* RealSlider::lowerLimit(double lo) {
    if (auto* value = dynamic_cast<Real*>(minText_->model())) value->realValue(lo);
    readOutLimitSet(true);
    return this;
}

RealSlider* RealSlider::upperLimit(double hi) {
    if (auto* value = dynamic_cast<Real*>(maxText_->model())) value->realValue(hi);
    readOutLimitSet(false);
    return this;
}

void RealSlider::readOutLimitSet(bool) { readOutLimits(); }

// A typed value is held to the limits however they were given.
void RealSlider::readOutLimits() {
    const double lo = lowerLimit(), hi = upperLimit();
    digital_->lowerLimit(std::min(lo, hi))->upperLimit(std::max(lo, hi));
}

// The order matters: a logarithmic range is corrected first, so that the read-out and the layout
// see the final limits. Setting the extent to itself runs organizeContents(), which also hands the
// limits to the scale.
RealSlider* RealSlider::setRange() {
    if (logarithmic_) checkMaxMin();
    readOutLimits();
    extent(extent());
    if (model()) static_cast<DepObject*>(model())->changed(Change::configuration);
    repaint();
    tellDependent(13);
    return this;
}

// Between the two setters the read-out gets the new lower limit with the old upper one;
// readOutLimits() sorts the pair, so it is not given reversed bounds.
RealSlider* RealSlider::checkMaxMin() {
    double lo = lowerLimit(), hi = upperLimit();
    makeLogRange(lo, hi);
    return lowerLimit(lo)->upperLimit(hi);
}

// A negative size becomes 0, which turns snapping off. The present value is snapped to the new
// step at once.
RealSlider* RealSlider::detentSize(double d) {
    detent_ = std::max(d, 0.0);
    realValue(realValue());
    digital_->detentSize(detent_);
    return this;
}

// Switching on goes through setRange() because the present limits may not suit a logarithmic
// scale; switching off leaves them as they are.
RealSlider* RealSlider::isLogarithmic(bool flag) {
    logarithmic_ = flag;
    digital_->doLogStepping(flag);
    if (flag) setRange();
    return this;
}

// ---- Notification

RealSlider* RealSlider::dependentMessage(Object* dependent, Selector message) {
    dependent_ = dependent;
    message_ = message;
    return this;
}

void RealSlider::tellDependent(int code) {
    if (dependent_ && message_.value) dependent_->performWithWith(message_, Word(code), Word(0));
}

// ---- Looks

bool RealSlider::doSliderTics() const { return tics_->drawingTicMarks(); }

// The layout must run before the repaint, since it hides the zero label while the scale is on.
RealSlider* RealSlider::doSliderTics(bool flag) {
    flag ? tics_->drawTicMarks(true)->drawTicLabels(true) : tics_->drawTicMarks(false);
    organizeContents();
    repaint();
    return this;
}

std::int16_t RealSlider::userSpacing() const { return tics_->getUserLabelSpacing(); }

RealSlider* RealSlider::userSpacing(std::int16_t mode) {
    tics_->setUserLabelSpacing(mode);
    repaint();
    return this;
}

// Sets only the direction and the text alignment; the parts move at the next organizeContents().
RealSlider* RealSlider::makeVertical() {
    vertical_ = true;
    minText_->rightJustify();
    zero_->rightJustify();
    return this;
}

RealSlider* RealSlider::makeHorizontal() {
    vertical_ = false;
    minText_->leftJustify();
    zero_->centerJustify();
    return this;
}

// The limits start at the value until they are set.
View* RealSlider::model(Object* m) {
    // Set the model before the limits: this replaces both limit objects with new ones at the
    // model's value, so limits set earlier are lost. The read-out gets the same model object,
    // which is how typing reaches the slider.
    View::model(m);
    digital_->model(m);
    auto* value = dynamic_cast<Container*>(m);
    const double v = value ? value->realValue() : 0.0;
    minText_->privateModel(realOf(v));
    maxText_->privateModel(realOf(v));
    return this;
}

// The detached read-out keeps its model, colours and font for its return.
RealSlider* RealSlider::fastModeOn() {
    if (brief_) return this;
    // The flag also tells free() that the read-out is detached and has to be freed separately.
    brief_ = true;
    digital_->removeFromSuperView();
    organizeContents();
    repaint();
    return this;
}

RealSlider* RealSlider::fastModeOff() {
    if (!brief_) return this;
    brief_ = false;
    digital_->attachTo(this);
    organizeContents();
    repaint();
    return this;
}

View3d* RealSlider::backgroundColorIndex(ColorIndex c) {
    super::backgroundColorIndex(c);
    for (View* v : parts())
        if (v) v->backgroundColorIndex(c, 0, 0);
    return this;
}

// The base method is not called; the colour is kept for displayView(), which draws the end marks
// and the scale in it.
View* RealSlider::foregroundColorIndex(ColorIndex c) {
    foreground_ = c;
    for (View* v : parts())
        if (v) v->foregroundColorIndex(c);
    return this;
}

View* RealSlider::font(FontIndex f) {
    font_ = f;
    tics_->setFont(f);
    for (View* v : parts())
        if (v) v->font(f);
    return this;
}

RealSlider* RealSlider::formatter(Formatter* f) {
    if (!f) f = GenField::defaultFormatter();
    for (GenField* label : {static_cast<GenField*>(minText_), static_cast<GenField*>(maxText_), zero_})
        label->formatter(GenField::copyFormatter(f));
    digital_->formatter(f);
    tics_->labelFormatter(f);
    // Another format can change the size of the label texts, so the parts are placed afresh before
    // the repaint.
    organizeContents();
    repaint();
    return this;
}

Formatter* RealSlider::formatter() const { return digital_->formatter(); }

bool RealSlider::hasOwnFormatter() const { return formatter() && formatter() != GenField::defaultFormatter(); }

View* RealSlider::enableEditing() {
    // leftButtonDown() tests this flag, so it stops dragging as well as typing. The zero label is
    // never editable and is left out.
    editEnabled_ = true;
    minText_->enableEditing();
    maxText_->enableEditing();
    digital_->enableEditing();
    return this;
}

View* RealSlider::disableEditing() {
    editEnabled_ = false;
    minText_->disableEditing();
    maxText_->disableEditing();
    digital_->disableEditing();
    return this;
}

}  // namespace qel
