#pragma once

// A number field with two spin buttons, up over down, in a square at its right end.
// The value stays between two limits (given in either order), can be snapped to
// multiples of a detent, and is stepped by one detent per button press or Up and Down
// key, linearly or in equal steps per decade. The slider's and the knob's read-outs
// and dialogs' bounded numbers use it.

#include <cstdint>

#include "editor/cxfield.h"

namespace qel {

class SpinField : public CXField {
    QEL_CLASS(SpinField, CXField)
public:
    // ---- Limits and steps
    double lowerLimit() const { return lower_; }
    double upperLimit() const { return upper_; }
    // Stored only: the value is clamped at the next realValue.
    SpinField* lowerLimit(double lo) { return lower_ = lo, this; }
    SpinField* upperLimit(double hi) { return upper_ = hi, this; }
    double detentSize() const { return detent_; }
    SpinField* detentSize(double d);
    bool doingLogStepping() const { return logStepping_; }
    SpinField* doLogStepping(bool flag) { return logStepping_ = flag, this; }
    bool snapEnabled() const { return snap_; }
    SpinField* snapEnabled(bool flag) { return snap_ = flag, this; }
    // The whole range of an Int32 (type 15) or a Real (21).
    SpinField* noMaxMinForType(int evaltype);

    // ---- Value
    double realValue() const;
    // Clamps, snaps, stores and notifies.
    SpinField* realValue(double v);
    SpinField* snapValue() { return realValue(realValue()); }
    // One step up (s > 0) or down.
    SpinField* addDetent(double s);

    // ---- Texts
    std::string strAt(int i) const override;
    GenField* strAtPut(const char* t, int i) override;
    void initializeEditBuffer() override;

    // ---- Geometry and drawing
    int defaultWidth() override { return defaultWidth_; }
    SpinField* defaultWidth(int w) { return defaultWidth_ = static_cast<std::int16_t>(w), this; }
    PackedPoint defaultExtent() override;
    bool canStretchY() override { return false; }
    // The width of the text part: the buttons take a square of the height while editable.
    int valueWidth() const;
    // 0 the up button, 1 the down button, at the event's position.
    bool isEventOnButton(int which) const;
    void displayView(DispDriver& d, Region* region) override;
    void drawUpButtonPushedDownButtonPushed(DispDriver& d, bool up, bool down, Region* clip);

    // ---- Input
    bool keyboardEvent() override;
    bool leftButtonDown() override;
    bool doubleClick() override;

private:
    SpinField* store(double v, Change notice);
    // Holds a button: steps at once, then after half a second every tenth while the
    // pointer stays on a button.
    void spin(double step);
    void redrawButtons(bool up, bool down);

    double lower_ = 0.0;
    double upper_ = 10.0;
    double detent_ = 0.1;
    std::int16_t defaultWidth_ = -1;
    bool logStepping_ = false;
    bool snap_ = false;
};

}  // namespace qel
