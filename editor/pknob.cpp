/*
 * Supplies a borderless knob where the inherited view asks for its slider widget.
 */
#include "editor/pknob.h"

#include "editor/realknob.h"
#include "runtime/classrecord.h"

namespace qel {

QEL_DEFINE_CLASS(PKnob, nullptr);

RealSlider* PKnob::defaultRealSlider() {
    RealKnob* w = RealKnob::new_();
    w->borderWidth(0);
    return w;
}

}  // namespace qel
