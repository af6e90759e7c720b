/*
 * Keeps an indicator's view in step with its model: the scale and the fields of its two ends, the
 * read-out, and a bar's coloured fill. bindRange ties the fields to the model's minimum and
 * maximum, and an edit in either comes back as setRange, which corrects a logarithmic range,
 * resets the tic marks and lays out again. Painting turns a value into a fraction of the scale,
 * then into pixels from barStart_. drawnValue_ and fillEnd_ record the fill last painted, so that
 * a fall can erase just the difference.
 */
#include "editor/pindicator.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

#include "editor/cxfield.h"
#include "editor/logrange.h"
#include "editor/numformatvg.h"
#include "editor/ownformat.h"
#include "kinds/alphanumeric.h"
#include "kinds/indicator.h"
#include "kinds/meter.h"
#include "kinds/scalerange.h"
#include "kinds/thermometer.h"
#include "model/inputterm.h"
#include "runtime/classrecord.h"
#include "runtime/owned.h"
#include "runtime/selector.h"
#include "runtime/stream.h"
#include "runtime/textis.h"
#include "toolkit/dispdriver.h"
#include "toolkit/region.h"
#include "toolkit/ticmarks.h"
#include "values/container.h"
#include "values/real.h"

namespace qel {

// The quoted name is the one install puts in its Selector; the two spellings must agree for a
// field's edit to reach setRange.
QEL_DEFINE_CLASS(PIndicator, nullptr, QEL_METHOD("setRange", &PIndicator::setRange));

namespace {

ColorIndex colorNamed(const char* name) { return currentDispDriver ? currentDispDriver->allocColorByName(name) : -1; }

const char* const rangeEndTags[2] = {"Min Value", "Max Value"};

}  // namespace

// Both fields are made together, which is why other methods test ends_[0] alone.
void PIndicator::install() {
    for (CXField*& f : ends_) {
        f = CXField::new_();
        f->dependentMessage(this, Selector("setRange"));
        attachField(f);
    }
    endState_[0] = endState_[1] = EndState::enabled;
}

Object* PIndicator::initialize() {
    PValueView::initialize();
    // Each kind places its own parts.
    doLayout(false);
    // Current and default colours start equal; saveToLevel compares each pair and writes only a
    // zone that has moved away from its default.
    defaultHi_ = hi_ = colorNamed("Warning Red");
    defaultMid_ = mid_ = colorNamed("Yellow");
    defaultLow_ = low_ = colorNamed("Green");
    tics_ = TicMarks::new_();
    tics_->doIntTics(false)->labelMaxMin(true)->setUserLabelSpacing(labelSpacing_);
    return this;
}

// The twin needs tic marks of its own because free releases tics_; shared ones would be freed
// twice.
Object* PIndicator::copy() const {
    auto* twin = static_cast<PIndicator*>(PValueView::copy());
    twin->tics_ = static_cast<TicMarks*>(tics_->copy());
    twin->bindRange();
    twin->layOut();
    return twin;
}

// A field taken out of the view is this view's alone to free.
Object* PIndicator::free() {
    for (int end = 0; end < 2; ++end)
        if (ends_[end] && endState_[end] == EndState::removed) ends_[end]->free();
    ends_[0] = ends_[1] = nullptr;
    if (tics_) tics_ = static_cast<TicMarks*>(tics_->free());
    return PValueView::free();
}

AlphaNumeric* PIndicator::indicator() const { return dynamic_cast<AlphaNumeric*>(device()); }

ScaleRange* PIndicator::scaleRange() const {
    if (auto* m = dynamic_cast<Meter*>(device())) return &m->range();
    if (auto* t = dynamic_cast<Thermometer*>(device())) return &t->range();
    return nullptr;
}

std::int16_t PIndicator::indicatorType() const {
    if (auto* i = dynamic_cast<Indicator*>(device())) return i->indicatorType();
    return 0;
}

double PIndicator::realValue() const { return indicator() ? indicator()->shownReal() : 0; }
double PIndicator::minValue() const { return scaleRange() ? scaleRange()->min() : 0; }
double PIndicator::maxValue() const { return scaleRange() ? scaleRange()->max() : 1; }

DepObject* PIndicator::watchedPart() { return indicator() ? indicator()->container() : nullptr; }

void PIndicator::refresh() {
    if (currentDispDriver && isAttachedToDisplay()) display();
}

PIndicator* PIndicator::orient(bool vertical) {
    vertical_ = vertical;
    tics_->doVerticalTics(vertical);
    return this;
}

PIndicator* PIndicator::toggleHorizontalVertical() {
    orient(!vertical_);
    const PackedPoint e = outsideExtent();
    // A view of 60 by 200 becomes 200 by 60. With a side still at zero there is nothing to turn,
    // and the default extent is used.
    resize(e.x() > 0 && e.y() > 0 ? PackedPoint(e.y(), e.x()) : defaultExtent());
    refresh();
    return this;
}

PIndicator* PIndicator::brief(bool flag) {
    brief_ = flag;
    return this;
}

PIndicator* PIndicator::toggleBriefMode() {
    brief_ = !brief_;
    refresh();
    return this;
}

bool PIndicator::showsTics() const { return tics_->drawingTicMarks(); }

PIndicator* PIndicator::showTics(bool flag) {
    tics_->drawTicMarks(flag)->drawTicLabels(flag);
    return this;
}

Formatter* PIndicator::ownNumberFormat() {
    AlphaNumeric* m = indicator();
    return m && m->numberFormat().isOwn() ? m->numberFormat().get() : nullptr;
}

// The format is stored first because giveFormat reads it back through the getter.
void PIndicator::ownNumberFormat(Formatter* f) {
    if (AlphaNumeric* m = indicator()) {
        m->numberFormat().set(f);
        giveFormat();
        layOut();
        refresh();
    }
}

void PIndicator::giveFormat() {
    Formatter* own = ownNumberFormat();
    for (CXField* f : ends_)
        if (f) f->formatter(GenField::copyFormatter(own ? own : GenField::defaultFormatter()));
}

// Runs again on every value change of the device, so it has to bear repetition: the same models
// are set again, and endOnPin acts only on a real change of state.
void PIndicator::bindRange() {
    ScaleRange* r = scaleRange();
    if (!r || !ends_[0]) return;
    // The view's scale setting may have been read before the model was given.
    r->isLogarithmic(logarithmic_);
    Real* const reals[2] = {r->minValContainer(), r->maxValContainer()};
    for (int end = 0; end < 2; ++end) {
        ends_[end]->model(reals[end]);
        endOnPin(end, device()->inputTagged(rangeEndTags[end]) != nullptr);
    }
    giveFormat();
}

// Only a transition acts. A removed field counts as already taken, so being fed again does not
// disable it a second time, and an unfed end that is already enabled is not laid out again.
void PIndicator::endOnPin(int end, bool fed) {
    if (fed && endState_[end] == EndState::enabled) disableEnd(end);
    if (!fed && endState_[end] != EndState::enabled) enableEnd(end);
}

void PIndicator::disableEnd(int end) {
    CXField* f = ends_[end];
    f->disableEditing();
    f->borderWidth(0);
    endState_[end] = EndState::disabled;
    layOut();
    if (superView()) repaint();
}

void PIndicator::enableEnd(int end) {
    CXField* f = ends_[end];
    if (endState_[end] == EndState::removed) attachField(f);
    f->borderWidth(2);
    f->backgroundColorIndex(backgroundColorIndex());
    f->foregroundColorIndex(foregroundColorIndex());
    f->font(font());
    f->enableEditing();
    endState_[end] = EndState::enabled;
    layOut();
    if (superView()) repaint();
}

// The ends are corrected first because prepareTics hands them on to the tic marks.
PIndicator* PIndicator::setRange() {
    if (logarithmic_) checkMaxMin();
    prepareTics();
    layOut();
    if (currentDispDriver && isAttachedToDisplay()) display();
    setModified();
    return this;
}

void PIndicator::checkMaxMin() {
    ScaleRange* r = scaleRange();
    if (!r) return;
    double mn = r->min(), mx = r->max();
    makeLogRange(mn, mx);
    r->set(mn, mx);
}

void PIndicator::updateBecauseChangedAt(Object* sender, Change change, int index) {
    NPortDevice* m = device();
    if (m && sender == m) {
        if (change == Change::any || change == Change::value || change == Change::newModel) bindRange();
        // An input being deleted can still be read here by its index, so bindRange's lookup by tag
        // could not tell that it is going. Its state is passed to endOnPin directly instead.
        if ((change == Change::inputAdded || change == Change::inputDeleting) && index > 0 && ends_[0]) {
            const char* tag = m->inputAt(static_cast<std::int16_t>(index))->tag();
            for (int end = 0; end < 2 && tag; ++end)
                if (std::string_view(tag) == rangeEndTags[end]) endOnPin(end, change == Change::inputAdded);
        }
        if (change == Change::range) layOut();
    }
    PValueView::updateBecauseChangedAt(sender, change, index);
}

PTabVG* PIndicator::addPropertiesTo(PropDlg* dialog) {
    PValueView::addPropertiesTo(dialog);
    if (NumFormatVG* number = numberPage()) number->showInt(false)->configurePanel();
    return this;
}

// Sets the flag in the view, the tic marks and the model's range, but leaves the ends as they are;
// isLogarithmic adds their correction through setRange.
void PIndicator::logScale(bool flag) {
    logarithmic_ = flag;
    tics_->doLogTicMarks(flag);
    if (ScaleRange* r = scaleRange()) r->isLogarithmic(flag);
}

PIndicator* PIndicator::isLogarithmic(bool flag) {
    logScale(flag);
    if (flag && ends_[0]) setRange();
    return this;
}

PIndicator* PIndicator::labelSpacing(std::int16_t n) {
    labelSpacing_ = n;
    tics_->setUserLabelSpacing(n);
    return this;
}

PIndicator* PIndicator::zoneColors(ColorIndex hi, ColorIndex mid, ColorIndex low) {
    hi_ = hi, mid_ = mid, low_ = low;
    return this;
}


// The 4 is two pixels above the text, where drawReadOut starts writing, and two below.
int PIndicator::digitalHeight(DispDriver& d) const { return d.heightOf(font()) + 4; }

int PIndicator::rounded(double x) { return static_cast<std::int16_t>(x >= 0 ? std::trunc(x + 0.5) : std::trunc(x - 0.5)); }

// A height of 0, as readOutHeight gives in brief mode, draws nothing. In a width of 100, a text 30
// wide starts at 50 - 15 = 35.
void PIndicator::drawReadOut(DispDriver& d, PackedPoint at, PackedPoint size, Region* clip) {
    const int w = size.x(), h = size.y();
    if (h <= 0 || w <= 0) return;
    const PackedPoint o = origin() + at;
    d.fillColorIndexAtSizeRuleClipBy(backgroundColorIndex(), o, size, ruleCopy, clip);
    const AlphaNumeric* m = indicator();
    const std::string text = m ? m->text() : "";
    const int tw = d.widthOfStringLengthInFont(text.c_str(), int(text.size()), font());
    d.textWriteLengthAtFontForegroundBackgroundRuleClipBy(text.c_str(), int(text.size()), o + PackedPoint(w / 2 - tw / 2, 2),
                                                          font(), foregroundColorIndex(), backgroundColorIndex(),
                                                          ruleCopy, clip);
}

void PIndicator::prepareTics() {
    tics_->setFont(font());
    // The labels read as the read-out does: in the object's own format or the shared one.
    AlphaNumeric* m = indicator();
    tics_->labelFormatter(m ? m->numberFormat().get() : GenField::defaultFormatter());
    tics_->setLowerLimit(minValue())->setUpperLimit(maxValue());
}

// Gives 0 at the minimum and 1 at the maximum. On a logarithmic scale from 10 to 1000, 100 gives
// (2 - 1) / (3 - 1) = 0.5. Equal ends would divide by zero and ends at or below zero have no
// usable logarithm, so the callers deal with both.
double PIndicator::fraction(double v) const {
    const double min = minValue(), max = maxValue();
    if (logarithmic_) return (std::log10(v) - std::log10(min)) / (std::log10(max) - std::log10(min));
    return (v - min) / (max - min);
}

// On a scale of 0 to 100, 120 gives 100 and -5 gives 0. The minimum is applied last and so wins
// when the ends are reversed: on 100 to 0 every value gives 100, which is an empty fill.
double PIndicator::clampedToScale(double v) const {
    const double min = minValue(), max = maxValue();
    v = v < max ? v : max;
    return min < v ? v : min;
}

// Has to count pixels exactly as drawPiece paints them. With a vertical bar starting at row 100, a
// length of 80 and v halfway, the fill ends at row 60 and the reach is 100 - 60 + 1 = 41. The
// first pixel is counted, so a value just above the minimum already covers 1.
int PIndicator::fillReach(double v) const {
    const double min = minValue(), max = maxValue();
    v = clampedToScale(v);
    if (v == min || max == min) return 0;
    const double f = fraction(v);
    if (!std::isfinite(f)) return -1;
    // The fill's first pixel lies on barStart, as drawPiece places it.
    if (vertical_) return barStart_.y() - rounded(barStart_.y() - barLength_ * f) + 1;
    return rounded(barStart_.x() + barLength_ * f) - barStart_.x() + 1;
}

void PIndicator::erasePieceOfLine(DispDriver& d, Region* clip) {
    // Taken before drawnValue_ is overwritten, since from measures the fill now on the screen.
    const int from = fillReach(drawnValue_), to = fillReach(realValue());
    drawnValue_ = clampedToScale(realValue());
    if (from < 0 || to < 0) return;
    const PackedPoint s = barStart_;
    // Pixels n to m (from 1) along the bar, across its width.
    const auto span = [&](int n, int m, PackedPoint* at, PackedPoint* size) {
        if (vertical_)
            *at = origin() + PackedPoint(s.x() - barWidth_ / 2, s.y() - m + 1), *size = {barWidth_, m - n + 1};
        else
            *at = origin() + PackedPoint(s.x() + n - 1, s.y() - barWidth_ / 2), *size = {m - n + 1, barWidth_};
    };
    PackedPoint at, size;
    if (to < from) {
        fillEnd_ = vertical_ ? PackedPoint(s.x(), to > 0 ? s.y() - to + 1 : s.y()) : PackedPoint(s.x() + to, s.y());
        // A fall from a reach of 41 to 21 erases pixels 22 to 41. On a vertical bar starting at
        // row 100 those are rows 60 to 79, and the fill keeps rows 80 to 100.
        span(to + 1, from, &at, &size);
        d.fillColorIndexAtSizeRuleClipBy(backgroundColorIndex(), at, size, ruleCopy, clip);
        // The fill covered some of the kind's drawing at its ends (a bulb's neck, a
        // dome's rim): that comes back inside the erased piece only.
        const PackedPoint c = at + size - onePoint;
        Owned<Region> piece(clip ? clip->copyAreaWithin(at, c) : Region::new_()->add(at, c));
        if (piece) drawUnderFill(d, piece.get());
        d.setClipRegion(clip);
    }
    // A limit rounding to the new end's pixel had that pixel drawn in the zone beyond.
    if (to > 0) {
        span(to, to, &at, &size);
        d.fillColorIndexAtSizeRuleClipBy(zoneColor(drawnValue_), at, size, ruleCopy, clip);
    }
}

// A limit belongs to the zone below it, as in drawFill: with limits 20 and 80, 20 is low, 80 is
// mid and 80.5 is high.
ColorIndex PIndicator::zoneColor(double v) const {
    auto* bar = dynamic_cast<Indicator*>(device());
    if (!bar || v <= bar->lowSplitValue()) return low_;
    return v <= bar->highSplitValue() ? mid_ : hi_;
}

// Both end pixels are included, so neighbouring pieces share one and the later piece keeps it.
// From row 100 with length 80 on a scale of 0 to 100, the piece 0 to 50 covers rows 60 to 100 and
// the piece 50 to 75 rows 40 to 60. fillEnd_ is the last painted row of a vertical bar, but one
// column past the fill of a horizontal one.
void PIndicator::drawPiece(DispDriver& d, double a, double b, ColorIndex c, Region* clip) {
    const double min = minValue(), max = maxValue();
    if (logarithmic_ && !(max > 0 && min > 0 && a > 0 && b > 0)) return;
    if (a == b || max == min) return;
    const double fa = fraction(a), fb = fraction(b);
    const int h = barWidth_ / 2;
    const PackedPoint s = barStart_;
    PackedPoint at, size;
    if (vertical_) {
        const int yb = rounded(s.y() - barLength_ * fb), ya = rounded(s.y() - barLength_ * fa);
        fillEnd_ = {s.x(), yb};
        at = {s.x() - h, yb}, size = {barWidth_, ya + 1 - yb};
    } else {
        const int xb = rounded(s.x() + barLength_ * fb), xa = rounded(s.x() + barLength_ * fa);
        fillEnd_ = {xb + 1, s.y()};
        at = {xa, s.y() - h}, size = {xb + 1 - xa, barWidth_};
    }
    // A piece whose end lies below its start (limits set reversed) draws nothing.
    if (size.x() > 0 && size.y() > 0) d.fillColorIndexAtSizeRuleClipBy(c, origin() + at, size, ruleCopy, clip);
}

void PIndicator::showLine(DispDriver& d, Region* clip) {
    // drawPiece leaves fillEnd_ alone when it has nothing to paint, so a value at the minimum
    // needs it set here.
    fillEnd_ = barStart_;
    drawFill(d, clip, minValue());
}

// Pieces are painted upwards, so the last one leaves fillEnd_ at the value's end. With a minimum
// of 0, limits 20 and 80, a value of 90 and from at 50, the low piece is skipped, mid runs 50 to
// 80 and high 80 to 90.
void PIndicator::drawFill(DispDriver& d, Region* clip, double from) {
    auto* bar = dynamic_cast<Indicator*>(device());
    if (!bar || !bar->container() || bar->isCleared()) {
        fillEnd_ = barStart_;
        drawnValue_ = minValue();
        return;
    }
    const double min = minValue(), lo = bar->lowSplitValue(), hi = bar->highSplitValue();
    const double v = clampedToScale(realValue());
    drawnValue_ = v;
    // Each zone's piece, cut to what lies beyond from.
    const auto piece = [&](double a, double b, ColorIndex c) {
        if (b > from) drawPiece(d, std::max(a, from), b, c, clip);
    };
    // The cases drop a zone that has no length on this scale: equal limits leave no mid zone, and
    // a limit at or below the minimum removes the zone under it. With both limits at 50 and a
    // value of 70, low runs to 50 and high from there to 70.
    if (v <= lo) {
        piece(min, v, low_);
    } else if (v <= hi && lo <= min) {
        piece(min, v, mid_);
    } else if (v <= hi) {
        piece(min, lo, low_), piece(lo, v, mid_);
    } else if (hi == lo && hi > min) {
        piece(min, lo, low_), piece(lo, v, hi_);
    } else if (hi <= min) {
        piece(min, v, hi_);
    } else if (lo <= min) {
        piece(min, hi, mid_), piece(hi, v, hi_);
    } else {
        piece(min, lo, low_), piece(lo, hi, mid_), piece(hi, v, hi_);
    }
}

void PIndicator::saveToLevel(Stream* writer, int level) {
    PValueView::saveToLevel(writer, level);
    const auto n = static_cast<std::int16_t>(level);
    const std::int16_t type = indicatorType();
    if (AlphaNumeric* m = indicator()) saveOwnFormat(writer, level, m->numberFormat());
    // Type 2 is left out because the Color Alarm writes a "layout" of its own, for its shape.
    if (type != 2) writer->atPutNameValue(n, "layout", vertical_ ? "vertical" : "horizontal");
    if (type == 1 && !tics_->drawingTicMarks()) writer->atPutName(n, "noTics")->closeBlock();
    if (type == 0 && tics_->drawingTicMarks()) writer->atPutName(n, "extratics")->closeBlock();
    if (logarithmic_) writer->atPutName(n, "logDevice")->closeBlock();
    if (labelSpacing_ > 0) writer->atPutNameValue(n, "labelSpacing", std::to_string(labelSpacing_).c_str());
    writer->atPutNameValue(n, "fastmode", brief_ ? "on" : "off");
    DispDriver* d = currentDispDriver;
    const struct {
        const char* key;
        ColorIndex now, byDefault;
    } colors[] = {{"hicolor", hi_, defaultHi_}, {"midcolor", mid_, defaultMid_}, {"lowcolor", low_, defaultLow_}};
    for (const auto& c : colors)
        if (d && c.now != c.byDefault) writer->atPutNameStr(n, c.key, d->nameOfColor(c.now));
}

void PIndicator::getFrom(const char* keyword, Stream* reader) {
    if (textIs(keyword, "formatter") && indicator()) {
        readOwnFormat(reader, indicator()->numberFormat());
    } else if (textIs(keyword, "layout")) {
        orient(!textIs(reader->nextArg(), "horizontal"));
    } else if (textIs(keyword, "extratics")) {
        showTics(true);
    } else if (textIs(keyword, "noTics")) {
        tics_->drawTicLabels(false)->drawTicMarks(false);
    } else if (textIs(keyword, "logDevice")) {
        // A file's ends are taken as written.
        logScale(true);
    } else if (textIs(keyword, "labelSpacing")) {
        labelSpacing(reader->nextInt16());
    } else if (textIs(keyword, "fastmode")) {
        brief_ = textIs(reader->nextArg(), "on");
    } else if (textIs(keyword, "hicolor") || textIs(keyword, "midcolor") || textIs(keyword, "lowcolor")) {
        const ColorIndex c = colorNamed(reader->nextString(1));
        (textIs(keyword, "hicolor") ? hi_ : textIs(keyword, "midcolor") ? mid_ : low_) = c;
    } else {
        PValueView::getFrom(keyword, reader);
    }
}

}  // namespace qel
