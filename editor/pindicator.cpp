#include "editor/pindicator.h"

#include <cmath>
#include <cstring>
#include <string>

#include "editor/numformatvg.h"
#include "editor/ownformat.h"
#include "kinds/alphanumeric.h"
#include "kinds/indicator.h"
#include "kinds/meter.h"
#include "kinds/thermometer.h"
#include "runtime/classrecord.h"
#include "runtime/stream.h"
#include "runtime/textis.h"
#include "toolkit/dispdriver.h"
#include "toolkit/ticmarks.h"
#include "values/container.h"

namespace qel {

QEL_DEFINE_CLASS(PIndicator, nullptr);

namespace {

ColorIndex colorNamed(const char* name) { return currentDispDriver ? currentDispDriver->allocColorByName(name) : -1; }

}  // namespace

Object* PIndicator::initialize() {
    PValueView::initialize();
    // Each kind places its own parts.
    doLayout(false);
    defaultHi_ = hi_ = colorNamed("Warning Red");
    defaultMid_ = mid_ = colorNamed("Yellow");
    defaultLow_ = low_ = colorNamed("Green");
    tics_ = TicMarks::new_();
    tics_->doIntTics(false)->labelMaxMin(true)->setUserLabelSpacing(labelSpacing_);
    return this;
}

Object* PIndicator::free() {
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

void PIndicator::ownNumberFormat(Formatter* f) {
    if (AlphaNumeric* m = indicator()) {
        m->numberFormat().set(f);
        refresh();
    }
}

PTabVG* PIndicator::addPropertiesTo(PropDlg* dialog) {
    PValueView::addPropertiesTo(dialog);
    if (NumFormatVG* number = numberPage()) number->showInt(false)->configurePanel();
    return this;
}

PIndicator* PIndicator::isLogarithmic(bool flag) {
    logarithmic_ = flag;
    tics_->doLogTicMarks(flag);
    if (ScaleRange* r = scaleRange()) r->isLogarithmic(flag);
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

ColorIndex PIndicator::black() const { return colorNamed("Black"); }

int PIndicator::digitalHeight(DispDriver& d) const { return d.heightOf(font()) + 4; }

int PIndicator::rounded(double x) { return static_cast<std::int16_t>(x >= 0 ? std::trunc(x + 0.5) : std::trunc(x - 0.5)); }

void PIndicator::drawReadOut(DispDriver& d, int y, Region* clip) {
    const int h = readOutHeight(d);
    if (h == 0) return;
    const PackedPoint o = origin() + PackedPoint(0, y);
    const int w = extent().x();
    d.fillColorIndexAtSizeRuleClipBy(backgroundColorIndex(), o, {w, h}, ruleCopy, clip);
    const AlphaNumeric* m = indicator();
    const std::string text = m ? m->text() : "";
    const int tw = d.widthOfStringLengthInFont(text.c_str(), int(text.size()), font());
    d.textWriteLengthAtFontForegroundBackgroundRuleClipBy(text.c_str(), int(text.size()), o + PackedPoint(w / 2 - tw / 2, 2),
                                                          font(), foregroundColorIndex(), backgroundColorIndex(),
                                                          ruleCopy, clip);
}

void PIndicator::prepareTics() {
    tics_->setFont(font());
    tics_->labelFormatter(ownNumberFormat());
    tics_->setLowerLimit(minValue())->setUpperLimit(maxValue());
}

double PIndicator::fraction(double v) const {
    const double min = minValue(), max = maxValue();
    if (logarithmic_) return (std::log10(v) - std::log10(min)) / (std::log10(max) - std::log10(min));
    return (v - min) / (max - min);
}

void PIndicator::drawPiece(DispDriver& d, double a, double b, ColorIndex c, PackedPoint start, int length, int width,
                           Region* clip) {
    const double min = minValue(), max = maxValue();
    if (logarithmic_ && !(max > 0 && min > 0 && a > 0 && b > 0)) return;
    if (a == b || max == min) return;
    const double fa = fraction(a), fb = fraction(b);
    const int h = width / 2;
    PackedPoint at, size;
    if (vertical_) {
        const int yb = rounded(start.y() - length * fb), ya = rounded(start.y() - length * fa);
        at = {start.x() - h, yb}, size = {width, ya + 1 - yb};
    } else {
        const int xb = rounded(start.x() + length * fb), xa = rounded(start.x() + length * fa);
        at = {xa, start.y() - h}, size = {xb + 1 - xa, width};
    }
    // A piece whose end lies below its start (limits set reversed) draws nothing.
    if (size.x() > 0 && size.y() > 0) d.fillColorIndexAtSizeRuleClipBy(c, at, size, ruleCopy, clip);
}

void PIndicator::drawFill(DispDriver& d, PackedPoint start, int length, int width, Region* clip) {
    auto* bar = dynamic_cast<Indicator*>(device());
    if (!bar || !bar->container() || bar->isCleared()) return;
    const double min = minValue(), max = maxValue(), lo = bar->lowSplitValue(), hi = bar->highSplitValue();
    double v = realValue();
    v = v < max ? v : max;
    v = min < v ? v : min;
    const auto piece = [&](double a, double b, ColorIndex c) { drawPiece(d, a, b, c, start, length, width, clip); };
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
        isLogarithmic(true);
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
