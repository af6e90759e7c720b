/*
 * Turns a component's value into a coloured lamp. zone reads the widget's record and compares the
 * value with two limits, and displayView uses the band it returns to pick one of the record's
 * three colours. Nothing is cached, so each drawing works from the values of that moment.
 */
#include "editor/idcoloralarm.h"

#include <algorithm>

#include "editor/alarmlamp.h"
#include "editor/idstatevw.h"
#include "instio/cidformat.h"
#include "instio/driver.h"
#include "kinds/coloralarm.h"
#include "kinds/statevec.h"
#include "runtime/classrecord.h"
#include "toolkit/dispdriver.h"

namespace qel {

QEL_DEFINE_CLASS(IdColorAlarm, nullptr);

namespace ctl = cid::control;

View* IdColorAlarm::backgroundOnlyColorIndex(ColorIndex c) {
    background_ = c;
    return this;
}

int IdColorAlarm::zone() const {
    StateVec* o = stateVector_;
    if (!o || !o->driver()) return -1;
    const std::uint8_t* rec = o->driver()->image().record(widgetOrd()).data();
    const int comp = cidI16(rec + ctl::kComponent);
    const std::uint8_t state = o->stateAtOrd(comp);
    if (state != cid::kValid && state != cid::kDontCare) return -1;
    // The limits are evaluated on each call, so a limit that names another component follows that
    // component's value.
    return ColorAlarm::bandBetween(o->valueAtOrd(comp), o->valueAtExpr(rec + ctl::kLowLimit),
                                   o->valueAtExpr(rec + ctl::kHighLimit));
}

void IdColorAlarm::paintBackground(DispDriver& d, Region* region) {
    d.fillColorIndexAtSizeRuleClipBy(background_, outsideOrigin(), outsideExtent(), ruleCopy, region);
}

void IdColorAlarm::displayView(DispDriver& d, Region* region) {
    const int band = zone();
    // A band of 0 or more also proves that the state vector and its driver exist, which the next
    // line relies on.
    if (band < 0) return;
    const std::uint8_t* rec = stateVector_->driver()->image().record(widgetOrd()).data();
    // The order must match the bands 0, 1 and 2, as the band is the index.
    const int colors[] = {ctl::kLowColor, ctl::kMidColor, ctl::kHighColor};
    const PackedPoint size = extent();
    // The rim narrows with the lamp, as a small lamp would be all rim; narrower than 3 it
    // hides under the lamp.
    const AlarmLamp lamp{true, true, std::clamp(std::min(size.x(), size.y()) / 5, 3, 5)};
    drawAlarmLamp(d, lamp, origin(), size, size.y(), IdStateVw::colorIndexFromRGBM(rec + colors[band]), "", 0, 0, region);
}

void IdColorAlarm::displayIdWidget() {
    if (currentDispDriver && !isErased()) display();
}

}  // namespace qel
