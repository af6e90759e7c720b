/*
 * Holds the settings of a scale and turns its values into label text and label sizes. The setters
 * answer the view itself so that calls can be chained, and they only store state that the drawing
 * methods read later. formatValue is the one source of label text: the width methods measure what
 * it answers, so a change of format or of integer tics changes the measured field too.
 */
#include "toolkit/ticmarks.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "runtime/classrecord.h"
#include "toolkit/dispdriver.h"
#include "values/longint.h"
#include "values/real.h"

namespace qel {

QEL_DEFINE_CLASS(TicMarks, "dddiddCCCCCCsssCdd*^i",
                 QEL_METHOD("leftJustify", &TicMarks::leftJustify),
                 QEL_METHOD("rightJustify", &TicMarks::rightJustify));

Object* TicMarks::initialize() {
    super::initialize();
    lower_ = 0;
    upper_ = 1;
    font_ = 0;
    ticStart_ = 0;
    ticSweep_ = M_PI;
    intTics_ = 0;
    labelMax_ = labelMin_ = 1;
    vertical_ = 1;
    reversed_ = 0;
    logTics_ = 0;
    labelSpacing_ = noScaleLabels;
    justification_ = 1;
    drawFlags_ = drawMarksBit | drawLabelsBit;
    computeMajorMinor_ = 1;
    userMajor_ = userMinor_ = 0;
    return this;
}

Object* TicMarks::copy() const {
    auto* twin = static_cast<TicMarks*>(super::copy());
    twin->format_ = nullptr;
    twin->formatContext_ = nullptr;
    return twin;
}

TicMarks* TicMarks::setLowerLimit(double v) {
    lower_ = v;
    // Equal limits count as reversed. From the default 0 to 1, setting lower to 5 turns the flag
    // on until upper is set above 5. A flag given through minMaxReversed is lost here, so it has
    // to be set after the limits.
    reversed_ = lower_ >= upper_;
    return this;
}

TicMarks* TicMarks::setUpperLimit(double v) {
    upper_ = v;
    reversed_ = lower_ >= upper_;
    return this;
}

TicMarks* TicMarks::minMaxReversed(bool flag) {
    reversed_ = flag;
    return this;
}

TicMarks* TicMarks::setFont(FontIndex f) {
    font_ = f;
    return this;
}

TicMarks* TicMarks::doVerticalTics(bool flag) {
    vertical_ = flag;
    return this;
}

TicMarks* TicMarks::leftJustify() {
    justification_ = 0;
    return this;
}

TicMarks* TicMarks::rightJustify() {
    justification_ = 1;
    return this;
}

TicMarks* TicMarks::labelMaxMin(bool flag) { return labelMax(flag)->labelMin(flag); }

TicMarks* TicMarks::labelMax(bool flag) {
    labelMax_ = flag;
    return this;
}

TicMarks* TicMarks::labelMin(bool flag) {
    labelMin_ = flag;
    return this;
}

TicMarks* TicMarks::drawTicMarks(bool flag) {
    drawFlags_ = flag ? std::int16_t(drawFlags_ | drawMarksBit) : 0;
    return this;
}

TicMarks* TicMarks::drawTicLabels(bool flag) {
    // Order matters because clearing takes the marks along: drawTicLabels(false) and then
    // drawTicMarks(true) leaves marks alone, while the opposite order leaves nothing to draw.
    drawFlags_ = flag ? std::int16_t(drawFlags_ | drawLabelsBit) : 0;
    return this;
}

TicMarks* TicMarks::setUserLabelSpacing(std::int16_t mode) {
    labelSpacing_ = mode;
    return this;
}

TicMarks* TicMarks::doIntTics(bool flag) {
    intTics_ = flag;
    return this;
}

TicMarks* TicMarks::doLogTicMarks(bool flag) {
    logTics_ = flag;
    return this;
}

TicMarks* TicMarks::ticStart(double radians) {
    ticStart_ = radians;
    return this;
}

TicMarks* TicMarks::ticSweep(double radians) {
    ticSweep_ = radians;
    return this;
}

TicMarks* TicMarks::computeMajorMinor(bool flag) {
    computeMajorMinor_ = flag;
    return this;
}

TicMarks* TicMarks::useMyMajorMinor(double major, double minor) {
    userMajor_ = major;
    userMinor_ = minor;
    // The two spacings are kept when computeMajorMinor later turns automatic spacing back on.
    computeMajorMinor_ = 0;
    return this;
}

TicMarks* TicMarks::labelFormat(TicLabelFormat format, void* context) {
    format_ = format;
    formatContext_ = context;
    return this;
}

// Integer tics show whole numbers, as a field over an integer value would.
namespace {

std::string formattedLabel(double v, bool integer, void* format) {
    auto* f = static_cast<Formatter*>(format);
    // Casting a double outside the 32-bit range is undefined, so a value such as 3e9 goes through
    // the real format even under integer tics. NaN fails both comparisons and goes the same way.
    const bool fits = v >= INT32_MIN && v <= INT32_MAX;
    const char* text = integer && fits ? LongInt::formatIntUsingWidth(static_cast<std::int32_t>(v), f, 999)
                                       : Real::formatRealUsingWidth(v, f, 999);
    // A std::string must not be built from a null pointer.
    return text ? text : "";
}

}  // namespace

TicMarks* TicMarks::labelFormatter(Formatter* f) { return f ? labelFormat(formattedLabel, f) : labelFormat(nullptr, nullptr); }

TicMarks* TicMarks::labelsClearOf(int left, int right) {
    clearOf_[0] = left, clearOf_[1] = right;
    return this;
}

std::string TicMarks::formatValue(double v) const {
    const bool integer = intTics_ != 0;
    // Halves round away from zero, so 2.5 is shown as 3.
    if (integer) v = std::round(v);
    if (format_) return format_(v, integer, formatContext_);
    char text[40];
    // Negative zero equals 0 and is replaced, so that -0.4 under integer tics reads "0" and not
    // "-0".
    std::snprintf(text, sizeof text, integer ? "%.0f" : "%g", v == 0 ? 0.0 : v);
    return text;
}

int TicMarks::widthOfValue(double v, DispDriver& d) const {
    return d.widthOfStringInFont(formatValue(v).c_str(), font_);
}

int TicMarks::computeFieldWidth(double max, double min, DispDriver& d) {
    // A third of the range stands in for the values between the limits, which can be longer than
    // both: 0 to 10 in the default format gives "3.33333".
    const int w =
        std::max({widthOfValue(max, d), widthOfValue(min, d), widthOfValue((max - min) * 0.3333333333333333, d)}) + 12;
    const int h = d.heightOf(font_);
    fieldExtent_ = {2 * w, h + h / 5};
    return w + d.widthOfStringInFont("-", font_);
}

PackedPoint TicMarks::computeFieldWidthPT() {
    // This call has to come first, as it sets the height in fieldExtent_; its doubled width is
    // then replaced by the single width answered here.
    const int w = computeFieldWidth();
    fieldExtent_ = {w, fieldExtent_.y()};
    return fieldExtent_;
}

std::vector<TicMarks::LabelMode> TicMarks::labelModes(bool maxMin, bool labelsOff) {
    std::vector<LabelMode> modes;
// The macro must be defined before the include: each row of the list becomes one test and push, so
// the order of the rows is the order of the choices.
#define TIC_LABEL_MODE(value, text)                                                                    \
    if ((value != noScaleLabels || labelsOff) && (value != onlyMaxMin || maxMin)) modes.push_back({text, value});
#include "toolkit/ticlabelmodes.def"
#undef TIC_LABEL_MODE
    return modes;
}

}  // namespace qel
