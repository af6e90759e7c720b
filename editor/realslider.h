#pragma once

// A real number shown as the place of a thumb on a straight track, set by dragging the
// thumb or by typing into the read-out above it. The value is the view's model (a
// Real shared with the read-out); the limits are the models of the two limit labels,
// so editing a label edits its limit. Every value is clamped into the limits and
// snapped to the detent (steps from zero, or steps per decade counted from the lower
// limit on a logarithmic scale). The slider's dependent hears change 12 when the
// operator set the value and 13 when the limits changed.

#include <array>

#include "runtime/selector.h"
#include "toolkit/view3d.h"

namespace qel {

class CXField;
class Formatter;
class GenField;
class Real;
class SpinField;
class TicMarks;

class RealSlider : public View3d {
    QEL_CLASS(RealSlider, View3d)
public:
    Object* initialize() override;
    Object* free() override;

    // ---- Value and limits
    double realValue() const;
    RealSlider* realValue(double v);
    // The read-out's message after the operator typed a value.
    RealSlider* setValue();
    double lowerLimit() const;
    double upperLimit() const;
    RealSlider* lowerLimit(double lo);
    RealSlider* upperLimit(double hi);
    // The limit labels' message after the operator edited a limit.
    RealSlider* setRange();
    RealSlider* checkMaxMin();
    double detentSize() const { return detent_; }
    RealSlider* detentSize(double d);
    bool isLogarithmic() const { return logarithmic_; }
    RealSlider* isLogarithmic(bool flag);

    // ---- Notification
    RealSlider* dependentMessage(Object* dependent, Selector message);
    RealSlider* enableContinuousUpdate() { return continuous_ = true, this; }
    RealSlider* disableContinuousUpdate() { return continuous_ = false, this; }
    bool isContinuousUpdate() const { return continuous_; }

    // ---- Looks
    CXField* minText() const { return minText_; }
    CXField* maxText() const { return maxText_; }
    SpinField* digitalView() const { return digital_; }
    GenField* zeroLabel() const { return zero_; }
    // A scale of tick marks and labels beside the track in place of the end marks; the
    // thumb is drawn narrower to leave it room.
    bool doSliderTics() const;
    virtual RealSlider* doSliderTics(bool flag);
    RealSlider* toggleSliderTics() { return doSliderTics(!doSliderTics()); }
    std::int16_t userSpacing() const;
    RealSlider* userSpacing(std::int16_t mode);
    TicMarks* ticMarks() const { return tics_; }
    // Brief mode: the read-out is taken off and the track takes its room.
    bool isBriefModeOn() const { return brief_; }
    RealSlider* fastModeOn();
    RealSlider* fastModeOff();
    virtual RealSlider* makeVertical();
    virtual RealSlider* makeHorizontal();
    bool isVertical() const { return vertical_; }
    View* model(Object* m) override;
    using View::model;
    View3d* backgroundColorIndex(ColorIndex c) override;
    using View3d::backgroundColorIndex;
    View* foregroundColorIndex(ColorIndex c) override;
    using View3d::foregroundColorIndex;
    View* font(FontIndex f) override;
    using View3d::font;
    // The read-out and the scale take f itself, each limit label and the zero label a
    // copy; nil goes back to the fields' shared format and the scale's own labels.
    RealSlider* formatter(Formatter* f);
    // The read-out's format.
    Formatter* formatter() const;
    // Whether the read-out has a format of its own, not the fields' shared one.
    bool hasOwnFormatter() const;
    View* enableEditing() override;
    View* disableEditing() override;

    // ---- Geometry, drawing, mouse (realsliderview.cpp)
    Rectangle* extent(PackedPoint e) override;
    using View3d::extent;
    virtual void organizeContents();
    // Where v lies along the track from its top (vertical) or left end; 32767 outside.
    int pixelOffsetOf(double v);
    PackedPoint thumbOffset() const { return thumb_; }
    void displayView(DispDriver& d, Region* clip) override;
    void updateBecauseChangedAt(Object* sender, Change change, int index) override;
    PackedPoint defaultExtent() override;
    bool leftButtonDown() override;
    bool cursorMove() override;
    bool leftButtonUp() override;
    // Whether a press at the event's position takes hold of the handle.
    virtual bool pressTakesHandle() const;
    // The hot area: leaving it while dragging restores the value at the press.
    virtual bool isInHotArea() const;
    // The value under the pointer.
    virtual void updateSliderPosition();
    void endEdit();

    static constexpr int margin = 4;
    static constexpr int inset = 14;
    static constexpr int thumbLong = 31;
    static constexpr int thumbShort = 16;
    static constexpr int thumbNarrow = 21;
    static constexpr int hotBand = 100;
    static constexpr int offTrack = 32767;

private:
    // The limit labels, the zero label and the read-out.
    std::array<View*, 4> parts() const;
    RealSlider* storeValue(double v);
    // The thumb's offset for the present value.
    PackedPoint thumbOffsetNow();
    bool zeroBetweenLabels() const;

protected:
    void tellDependent(int code);
    // The read-out's bounds after a limit was set: both, in order.
    virtual void readOutLimitSet(bool lower);
    void readOutLimits();
    // The read-out's height, 0 in brief mode.
    int readOutHeight() const;

    CXField* minText_ = nullptr;
    CXField* maxText_ = nullptr;
    GenField* zero_ = nullptr;
    SpinField* digital_ = nullptr;
    TicMarks* tics_ = nullptr;
    Object* dependent_ = nullptr;
    Selector message_ = Selector(0);
    PackedPoint thumb_;
    double detent_ = 0.001;
    double valueAtPress_ = 0;
    ColorIndex foreground_ = 0;
    FontIndex font_ = 0;
    bool zeroShown_ = false;
    bool vertical_ = true;
    bool dragging_ = false;
    bool continuous_ = false;
    bool logarithmic_ = false;
    bool editEnabled_ = true;
    bool brief_ = false;
};

}  // namespace qel
