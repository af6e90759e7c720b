#pragma once

// The open view of the Slider: the slider widget over the whole view, showing the
// object's Int32 or Real value between the object's limits. A drag stores the value and
// runs the object as an entry into a Constant does; limits edited on the widget become
// the object's. The view keeps its orientation and its scale settings in the program;
// the read-out is always shown (its brief mode is kept, not applied).

#include "editor/ptabvg.h"

namespace qel {

class RealSlider;
class Slider;

class PSlider : public PTabVG {
    QEL_CLASS(PSlider, PTabVG)
public:
    Object* initialize() override;
    Object* copy() const override;

    Slider* slider() const;
    // The knob's view shows a knob where the slider's shows a slider.
    virtual bool isKnob() const { return false; }
    virtual RealSlider* defaultRealSlider();
    RealSlider* sliderWidget() const { return widget_; }
    bool isVertical() const { return vertical_; }
    bool showsTics() const { return tics_; }
    PSlider* makeVertical();
    PSlider* makeHorizontal();
    // The widget's notice: 12 the operator set the value, 13 the limits.
    PSlider* updateFromSlider(int code, int);

    using PTabVG::extent;
    Rectangle* extent(PackedPoint e) override;
    PackedPoint defaultExtent() override;
    View* enableEditing() override;
    View* disableEditing() override;
    void updateBecauseChangedAt(Object* sender, Change change, int index) override;
    void saveToLevel(Stream* writer, int level) override;
    using PTabVG::getFrom;
    void getFrom(const char* keyword, Stream* reader) override;

private:
    void showValue();
    void takeLimits();
    void orient();

    RealSlider* widget_ = nullptr;
    bool vertical_ = true;
    bool fastMode_ = false;
    bool tics_ = false;
    bool logarithmic_ = false;
    std::int16_t labelSpacing_ = 2;
};

}  // namespace qel
