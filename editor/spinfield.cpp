/*
 * Edits a bounded number as text or by steps. An assigned value goes through realValue, which
 * clamps and snaps it; a step goes through addDetent, which clamps but does not snap; both end in
 * store, which writes the container and sends the notice. Key and button steps first accept any
 * pending text and go on only if the field still has the focus, then reopen the edit session and
 * message the dependent. The two pressed flags are shared by all fields, so drawing also checks
 * the focus.
 */
#include "editor/spinfield.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "editor/detentsnap.h"
#include "runtime/classrecord.h"
#include "runtime/clock.h"
#include "toolkit/dispdriver.h"
#include "toolkit/inputevent.h"
#include "toolkit/sensor.h"
#include "values/formatter.h"
#include "values/longint.h"
#include "values/real.h"

namespace qel {

QEL_DEFINE_CLASS(SpinField, nullptr);

namespace {

// Only one field is pressed at a time.
bool upPushed = false;
bool downPushed = false;

constexpr double firstRepeat = 0.5;
constexpr double repeatEvery = 0.1;

}  // namespace

// ---- Limits and steps

SpinField* SpinField::detentSize(double d) {
    // A negative size becomes 0, which turns snapping off. Unlike the limit setters, this also
    // clamps and stores the current value at once.
    detent_ = std::max(d, 0.0);
    return snapValue();
}

// Types other than these two keep the present limits.
SpinField* SpinField::noMaxMinForType(int evaltype) {
    if (evaltype == EVAL_INT32) lower_ = -2147483648.0, upper_ = 2147483647.0;
    // The lower bound is the negated maximum, because numeric_limits<double>::min() is the
    // smallest positive normal number.
    if (evaltype == EVAL_REAL)
        lower_ = -std::numeric_limits<double>::max(), upper_ = std::numeric_limits<double>::max();
    return this;
}

// ---- Value

double SpinField::realValue() const {
    auto* value = container();
    return value ? value->realValue() : 0.0;
}

SpinField* SpinField::realValue(double v) {
    if (!container()) privateModel(static_cast<Real*>(Real::new_()));
    // The limits may be stored in either order, but std::clamp requires its bounds ordered.
    const double min = std::min(lower_, upper_), max = std::max(lower_, upper_), d = detent_;
    v = std::clamp(v, min, max);
    // Snapping by decades needs a positive lower bound, as zero and negative numbers have no
    // logarithm; otherwise multiples of the detent are used. With limits 0 and 11 and a detent of
    // 3, a snap of 11 to 12 comes back as 9 below.
    if (snap_ && d > 0) v = logStepping_ && min > 0 ? snapToDecades(v, min, max, d) : snapToDetent(v, d);
    // A snap that rounded out of the range steps back by one detent.
    if (v > max)
        v -= d;
    else if (v < min)
        v += d;
    return store(v, Change::any);
}

// Linear steps meet the limits in their stored roles; a logarithmic step moves to the
// next of |s| equal steps per decade counted from the lower limit.
SpinField* SpinField::addDetent(double s) {
    if (!container()) privateModel(static_cast<Real*>(Real::new_()));
    const double now = realValue();
    double v = 0;
    // Any zero or negative operand would break the logarithm, so such a field steps linearly even
    // in logarithmic mode.
    if (logStepping_ && s != 0 && lower_ > 0 && upper_ > 0 && now > 0) {
        const double k = std::fabs(s);
        // The value is first rounded to its nearest step number. With a lower limit of 1 and s =
        // 2, the value 10 is step 2, so one step up gives 10^(3/2), about 31.6, and the next gives
        // 100.
        const long n = roundedAway(k * std::log10(now / lower_));
        const double exponent = static_cast<double>(s > 0 ? n + 1 : n - 1) / k;
        v = std::clamp(lower_ * std::pow(10.0, exponent), std::min(lower_, upper_), std::max(lower_, upper_));
    } else {
        v = std::max(std::min(now + s, upper_), lower_);
    }
    return store(v, Change::value);
}

// Only a Real or a LongInt is written and notified; any other container, or none, is left alone
// without a notice.
SpinField* SpinField::store(double v, Change notice) {
    Container* value = container();
    if (auto* real = dynamic_cast<Real*>(value))
        real->realValue(v);
    else if (auto* whole = dynamic_cast<LongInt*>(value))
        whole->realValue(v);
    else
        return this;
    value->changed(notice);
    return this;
}

// ---- Texts

std::string SpinField::strAt(int i) const {
    // The element being edited shows its uncommitted text, not the stored value.
    if (editingActive() && i == currentElement()) return editText();
    return formatAt(i, formatter(), 999);
}

// Edited in seven significant digits, whatever the shown format.
void SpinField::initializeEditBuffer() {
    // The digits are changed on a copy, so the shown format stays as it is. The copy is freed on
    // both paths, and edit_ is assigned last, so an exception leaves the old edit text.
    Formatter* f = formatter() ? static_cast<Formatter*>(formatter()->copy()) : Formatter::new_();
    f->realSigDigits(7)->realRadixSpec(6);
    std::string text;
    try {
        text = formatAt(currentElement(), f, 999);
    } catch (...) {
        f->free();
        throw;
    }
    f->free();
    edit_ = text;
}

// A stored text goes through the limits and the snap: the notice is the value's.
GenField* SpinField::strAtPut(const char* t, int i) {
    // Text for the element being edited goes to the base class alone, with no limits or snap
    // applied here.
    if (editingActive() && i == currentElement()) return super::strAtPut(t, i);
    if (!container())
        if (Container* fresh = defaultModel()) privateModel(fresh);
    // Under time stamp notation, only text holding a slash, colon or comma goes to the base class;
    // a plain number is put straight into the container. Both then pass through snapValue.
    const bool stamp = formatter() && formatter()->realNotation() == Formatter::timeStamp && t &&
                       std::strpbrk(t, "/:,") != nullptr;
    if (stamp) {
        super::strAtPut(t, i);
    } else if (Container* c = container()) {
        const auto idx = indicesOf(i);
        c->strAt(t ? t : "", idx.data());
    }
    snapValue();
    return this;
}

// ---- Geometry and drawing

int SpinField::valueWidth() const { return editEnabled() ? width() - height() : width(); }

PackedPoint SpinField::defaultExtent() {
    DispDriver& d = *currentDispDriver;
    int w = defaultWidth_;
    // A negative width means none was set: the text part is then measured to fit the wider of the
    // two formatted limits, and at least "www".
    if (w < 0) {
        w = d.widthOfStringInFont("www", font());
        for (double limit : {lower_, upper_})
            w = std::max(w, d.widthOfStringInFont(Real::formatRealUsingWidth(limit, formatter(), 999), font()));
        w += 5;
    }
    const int h = d.heightOf(font());
    return PackedPoint(w + (editEnabled() ? h : 0) + 2 * borderWidth(), std::max(h, 14) + 2 * borderWidth());
}

bool SpinField::isEventOnButton(int which) const {
    const PackedPoint p = currentEvent.position, o = origin();
    const int h = height(), half = h / 2, x0 = o.x() + valueWidth();
    // When editing is disabled, x0 lies at the field's right edge, so no point inside the field
    // hits a button.
    if (p.x() < x0 || p.x() >= x0 + h) return false;
    return which == 0 ? p.y() >= o.y() && p.y() < o.y() + half : p.y() >= o.y() + half && p.y() < o.y() + 2 * half;
}

void SpinField::displayView(DispDriver& d, Region* region) {
    super::displayView(d, region);
    if (!editEnabled()) return;
    d.setClipRegion(region);
    drawUpButtonPushedDownButtonPushed(d, upPushed && d.getFocus() == this, downPushed && d.getFocus() == this, region);
}

void SpinField::drawUpButtonPushedDownButtonPushed(DispDriver& d, bool up, bool down, Region* clip) {
    const PackedPoint o = origin();
    const int h = height(), half = h / 2, x0 = o.x() + valueWidth();
    const ColorIndex face = borderColorIndex();
    // An odd height leaves one row between the buttons: at 15 each half is 7, row 7 is filled here
    // and the lower button starts at row 8.
    if (h % 2 != 0) d.fillColorIndexAtSizeRule(face, {x0 + 1, o.y() + h - half - 1}, {h - 1, 1}, 3);
    auto button = [&](int y, bool pushed, bool upward) {
        // The pressed look passes the same four edge colours in reverse order, which makes the
        // button appear sunken.
        pushed ? d.draw3dFieldAtSizeTopBorderIndexTopIndexBottomIndexBottomBorderIndex(
                     {x0 + 1, y}, {h - 1, half}, defBorderIndex(), shadowColorIndex(), face, highlightColorIndex(), clip)
               : d.draw3dFieldAtSizeTopBorderIndexTopIndexBottomIndexBottomBorderIndex(
                     {x0 + 1, y}, {h - 1, half}, highlightColorIndex(), face, shadowColorIndex(), defBorderIndex(), clip);
        d.fillColorIndexAtSizeRule(face, {x0 + 3, y + 2}, {h - 5, half - 4}, 3);
        d.drawArrowAtSizeColorIndexVerticalUpLeftPushed({x0 + 1, y}, {h - 1, half},
                                                        editEnabled() ? foregroundColorIndex() : shadowColorIndex(),
                                                        true, upward, pushed);
    };
    button(o.y(), up, true);
    button(o.y() + h - half, down, false);
    d.fillColorIndexAtSizeRule(face, {x0, o.y()}, {1, h}, 3);
}

void SpinField::redrawButtons(bool up, bool down) {
    // The flags are set before drawing because displayView reads them, and they change even when
    // the field is not on a display.
    upPushed = up;
    downPushed = down;
    if (isAttachedToDisplay()) displayAtSize(origin() + PackedPoint(valueWidth(), 0), {height(), height()});
}

// ---- Input

bool SpinField::keyboardEvent() {
    if (!editEnabled()) return false;
    const int key = currentEvent.keyCode;
    if (key != keyUp && key != keyDown) return super::keyboardEvent();
    // Accepting first makes the step start from what was typed. If that loses the focus, the key
    // is used up without a step.
    accept();
    if (!currentDispDriver || currentDispDriver->getFocus() != this) return true;
    // At the limit in the key's direction there is no step, no new edit session and no message.
    if (realValue() == (key == keyUp ? upper_ : lower_)) return true;
    addDetent(key == keyUp ? detent_ : -detent_);
    startEditSessionCursorPos(true, -1);
    sendDependentMessage();
    return true;
}

bool SpinField::leftButtonDown() {
    if (!editEnabled()) return false;
    const bool up = isEventOnButton(0), down = !up && isEventOnButton(1);
    if (!up && !down) return super::leftButtonDown();
    DispDriver* d = currentDispDriver;
    if (d->getFocus() != this) {
        // The present holder is asked to give up the focus first; if one still holds it
        // afterwards, the press is used up without a step.
        d->setFocus(static_cast<View*>(nullptr));
        if (d->getFocus()) return true;
        d->setFocus(this);
    }
    // The flags must be set before spin, which reads them to tell which button is down, and
    // cleared on every way out.
    redrawButtons(up, down);
    accept();
    if (d->getFocus() != this) {
        redrawButtons(false, false);
        return true;
    }
    spin(up ? detent_ : -detent_);
    redrawButtons(false, false);
    cursorOn();
    startEditSessionCursorPos(true, -1);
    beginningOfLine();
    sendDependentMessage();
    return true;
}

void SpinField::spin(double step) {
    // Stepping before the loop lets a click released before the first poll still count once.
    addDetent(step);
    cursorOff();
    const double pressed = clockUnixSeconds();
    double last = pressed;
    while (Sensor::anyButtonDown()) {
        const bool overUp = isEventOnButton(0), overDown = isEventOnButton(1);
        // Sliding onto the other button reverses the direction without an immediate step; the
        // initial delay still counts from the first press. Leaving both buttons pauses the steps
        // until the pointer returns.
        if (overUp && !upPushed) {
            redrawButtons(true, false);
            step = detent_;
        } else if (overDown && !downPushed) {
            redrawButtons(false, true);
            step = -detent_;
        } else if (!overUp && !overDown && (upPushed || downPushed)) {
            redrawButtons(false, false);
        }
        const double now = clockUnixSeconds();
        // For a press at 0 seconds, the first repeat comes at the first poll from 0.5 on, and
        // later ones more than 0.1 apart.
        if (now - pressed < firstRepeat || !(upPushed || downPushed) || now - last <= repeatEvery) continue;
        addDetent(step);
        last = now;
    }
}

bool SpinField::doubleClick() {
    if (!editEnabled()) return true;
    // The second press of a quick pair counts as an ordinary press, so fast clicking loses no
    // steps.
    if (isEventOnButton(0) || isEventOnButton(1)) return leftButtonDown();
    return super::doubleClick();
}

}  // namespace qel
