/*
 * Supplies the arguments a caller leaves out: the shorter display calls pass on to the longer
 * ones, which end at the full form a subclass has to implement. The calls are virtual, so
 * overriding a longer form also changes the shorter ones leading to it.
 */
#include "toolkit/dispobject.h"

#include "runtime/classrecord.h"
#include "toolkit/dispdriver.h"

namespace qel {

QEL_DEFINE_CLASS(DispObject, nullptr, QEL_METHOD("display", &DispObject::display));

DispObject* DispObject::display() {
    // currentDispDriver is dereferenced here, so a current driver must exist.
    return displayAtSizeRuleClipByOn(origin(), extent(), ruleCopy, currentDispDriver->clipList(), currentDispDriver);
}

DispObject* DispObject::displayAtSize(PackedPoint o, PackedPoint e) {
    return displayAtSizeRuleClipByOn(o, e, ruleCopy, currentDispDriver->clipList(), currentDispDriver);
}

DispObject* DispObject::displayAtSizeRuleClipByOn(PackedPoint o, PackedPoint e, std::uint8_t rule, Region* clip,
                                                  DispDriver* driver) {
    return displayAtSizeRuleClipByOnOffsetBy(o, e, rule, clip, driver, PackedPoint());
}

DispObject* DispObject::displayAtSizeRuleClipByOnOffsetBy(PackedPoint, PackedPoint, std::uint8_t, Region*,
                                                          DispDriver*, PackedPoint) {
    subclassResponsibility("displayAt:size:rule:clipBy:on:offsetBy:");
}

}  // namespace qel
