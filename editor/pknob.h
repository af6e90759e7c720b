#pragma once

// The open view of the Knob: the Slider's view with a knob for its widget.

#include "editor/pslider.h"

namespace qel {

class PKnob : public PSlider {
    QEL_CLASS(PKnob, PSlider)
public:
    bool isKnob() const override { return true; }
    RealSlider* defaultRealSlider() override;
};

}  // namespace qel
