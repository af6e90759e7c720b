#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/cxfield.h"
#include "editor/realknob.h"
#include "editor/realslider.h"
#include "editor/spinfield.h"
#include "editor/tests/fieldfixture.h"
#include "runtime/owned.h"
#include "toolkit/dispdriver.h"
#include "toolkit/tests/recordingdriver.h"
#include "values/real.h"

namespace qel {
namespace {

class RealSliderTest : public FieldTest {
protected:
    void SetUp() override {
        FieldTest::SetUp();
        value.reset(static_cast<Real*>(Real::new_())->realValue(0));
        slider = RealSlider::new_();
        slider->model(value.get());
        slider->lowerLimit(0)->upperLimit(1);
    }
    void TearDown() override {
        if (!slider->superView()) slider->free();
        placed = nullptr;
        FieldTest::TearDown();
    }
    double set(double v) { return slider->realValue(v)->realValue(); }

    Owned<Real> value;
    RealSlider* slider = nullptr;
};

TEST_F(RealSliderTest, ANewSliderIsVerticalLinearFromZeroToOne) {
    Owned<Real> seven(static_cast<Real*>(Real::new_())->realValue(7));
    Owned<RealSlider> fresh(RealSlider::new_());
    EXPECT_EQ(fresh->lowerLimit(), 0);
    EXPECT_EQ(fresh->upperLimit(), 1);
    EXPECT_EQ(fresh->detentSize(), 0.001);
    EXPECT_TRUE(fresh->isVertical());
    EXPECT_FALSE(fresh->isLogarithmic());
    // A model's value is both limits until they are set.
    fresh->model(seven.get());
    EXPECT_EQ(fresh->lowerLimit(), 7);
    EXPECT_EQ(fresh->upperLimit(), 7);
}

// Values are clamped into the limits (in either order) and snapped to the detent.
TEST_F(RealSliderTest, ValuesAreClampedAndSnapped) {
    struct Case {
        double lo, hi, detent;
        bool log;
        double in, stored;
    };
    const std::vector<Case> cases = {
        {0, 1, 0.001, false, 2.5, 1.0},     {0, 1, 0.001, false, -3, 0.0},
        {10, 0, 0.001, false, 12, 10.0},    {10, 0, 0.001, false, -1, 0.0},
        {-10, 10, 1, false, 1.5, 1.0},      {-10, 10, 1, false, 1.6, 2.0},
        {-10, 10, 1, false, -1.5, -2.0},    {-10, 10, 1, false, -1.4, -1.0},
        {0.1, 1, 0.25, false, 0.12, 0.25},  {1, 1000, 1, true, 40, 100.0},
        {1, 1000, 1, true, 30, 10.0},       {1, 1000, 1, true, 0, 1.0},
        {1, 1000, 0, true, 37, 37.0},       {1, 1000, 0.001, true, 500, 1.0},
    };
    for (const Case& c : cases) {
        slider->isLogarithmic(false);
        slider->lowerLimit(c.lo)->upperLimit(c.hi);
        slider->detentSize(c.detent);
        slider->isLogarithmic(c.log);
        EXPECT_DOUBLE_EQ(set(c.in), c.stored) << c.lo << ".." << c.hi << " d" << c.detent << " in " << c.in;
    }
    slider->detentSize(-2);
    EXPECT_EQ(slider->detentSize(), 0);
}

TEST_F(RealSliderTest, ALogarithmicScaleMakesItsLimitsPositive) {
    struct Case {
        double lo, hi, newLo, newHi;
    };
    for (const Case& c : {Case{0, 1, 0.01, 1}, Case{-5, -1, 0.1, 10}, Case{5, 5, 0.05, 5}, Case{10, 0, 10, 0.1},
                          Case{2, 20, 2, 20}}) {
        slider->lowerLimit(c.lo)->upperLimit(c.hi)->checkMaxMin();
        EXPECT_DOUBLE_EQ(slider->lowerLimit(), c.newLo) << c.lo << ".." << c.hi;
        EXPECT_DOUBLE_EQ(slider->upperLimit(), c.newHi) << c.lo << ".." << c.hi;
    }
}

// The track's geometry: the lower limit at the bottom, the thumb in its column.
TEST_F(RealSliderTest, TheThumbSitsWhereTheValueIsOnTheTrack) {
    place(slider, {0, 0}, {60, 220});
    driver->setFocus(nullptr);
    const int readOut = slider->digitalView()->outsideExtent().y();
    const int len = slider->bottom() - 28 - slider->digitalView()->outsideBottom();
    EXPECT_EQ(slider->pixelOffsetOf(1), 0);
    EXPECT_EQ(slider->pixelOffsetOf(0), len);
    EXPECT_EQ(slider->pixelOffsetOf(2), RealSlider::offTrack);
    slider->realValue(0.5);
    EXPECT_EQ(slider->thumbOffset(), PackedPoint(25, 6 + readOut + len - len / 2));
    slider->lowerLimit(3)->upperLimit(3);
    EXPECT_EQ(slider->pixelOffsetOf(3), 0);
}

// A drag moves the value with the pointer, back to where it was when the pointer strays
// far off the track; the dependent hears of it once, at the release.
TEST_F(RealSliderTest, DraggingFollowsThePointerInsideTheHotBand) {
    place(slider, {0, 0}, {60, 220});
    driver->setFocus(nullptr);
    slider->dependentMessage(fieldOwner, Selector("edited::"));
    const int x = slider->thumbOffset().x() + 10;
    const int a = RealSlider::inset + slider->digitalView()->outsideExtent().y();
    const int b = slider->bottom() - RealSlider::inset;
    slider->realValue(0.2);
    // Press at the top end, move to the bottom end, then far to the side, and release there.
    send(InputMessage::leftButtonDown, {.point = PackedPoint(x, a)});
    dispatchNext();
    EXPECT_DOUBLE_EQ(slider->realValue(), 1.0);
    send(InputMessage::mouseMove, {.point = PackedPoint(x, b)});
    dispatchNext();
    EXPECT_DOUBLE_EQ(slider->realValue(), 0.0);
    send(InputMessage::mouseMove, {.point = PackedPoint(x + 300, (a + b) / 2)});
    dispatchNext();
    EXPECT_DOUBLE_EQ(slider->realValue(), 0.2) << "back to the value at the press";
    EXPECT_TRUE(fieldOwner->editedElements.empty());
    send(InputMessage::leftButtonUp, {.point = PackedPoint(x + 300, (a + b) / 2)});
    dispatchNext();
    EXPECT_EQ(fieldOwner->editedElements.size(), 1u);
    EXPECT_DOUBLE_EQ(slider->realValue(), 0.2);
    // With continuous update each move is told as well.
    slider->enableContinuousUpdate();
    send(InputMessage::leftButtonDown, {.point = PackedPoint(x, (a + b) / 2)});
    dispatchNext();
    send(InputMessage::leftButtonUp, {.point = PackedPoint(x, (a + b) / 2)});
    dispatchNext();
    EXPECT_NEAR(slider->realValue(), 0.5, 0.01);
    EXPECT_EQ(fieldOwner->editedElements.size(), 4u) << "the press, the release's move and its end";
    // A press beside the thumb's column is not the slider's.
    const double before = slider->realValue();
    send(InputMessage::leftButtonDown, {.point = PackedPoint(2, b)});
    dispatchNext();
    EXPECT_DOUBLE_EQ(slider->realValue(), before);
}

// A value typed into the read-out is clamped and snapped like a dragged one.
TEST_F(RealSliderTest, ATypedValueIsClampedAndTold) {
    place(slider, {0, 0}, {60, 220});
    slider->dependentMessage(fieldOwner, Selector("edited::"));
    slider->detentSize(0.1);
    driver->setFocus(slider->digitalView());
    slider->digitalView()->killBuffer();
    feed({{"0.33"}});
    driver->setFocus(nullptr);
    EXPECT_DOUBLE_EQ(slider->realValue(), 0.3);
    driver->setFocus(slider->digitalView());
    slider->digitalView()->killBuffer();
    feed({{"7"}});
    driver->setFocus(nullptr);
    EXPECT_DOUBLE_EQ(slider->realValue(), 1.0);
    EXPECT_EQ(fieldOwner->editedElements.size(), 2u);
}

// The read-out is a spin field held to the limits: the Up key steps one detent and stops
// at the upper limit, and the slider hears each step as a typed value.
TEST_F(RealSliderTest, TheReadOutStepsByTheDetentUpToTheLimit) {
    place(slider, {0, 0}, {60, 220});
    slider->dependentMessage(fieldOwner, Selector("edited::"));
    slider->lowerLimit(2)->upperLimit(0)->detentSize(0.5);
    slider->realValue(1.0);
    SpinField* readOut = slider->digitalView();
    driver->setFocus(readOut);
    for (double expected : {1.5, 2.0, 2.0}) {
        keyTo(readOut, {nullptr, vkUp});
        EXPECT_DOUBLE_EQ(slider->realValue(), expected);
    }
    EXPECT_EQ(fieldOwner->editedElements.size(), 2u);
    slider->isLogarithmic(true);
    EXPECT_TRUE(readOut->doingLogStepping());
}

// A limit set reaches the read-out's bounds: the slider's both in order, the knob's only
// the one set, in the place the order gives it.
TEST_F(RealSliderTest, ALimitSetBoundsTheReadOut) {
    struct Case {
        const char* what;
        bool knob;
        bool lower;
        double limit, readLo, readHi;
    };
    for (const Case& c : std::vector<Case>{{"slider, lower above upper", false, true, 5, 1, 5},
                                           {"slider, upper below lower", false, false, -3, -3, 0},
                                           {"slider, lower in order", false, true, 0.5, 0.5, 1},
                                           {"knob, lower above upper", true, true, 5, 0, 5},
                                           {"knob, lower in order", true, true, 0.5, 0.5, 1},
                                           {"knob, upper below lower", true, false, -3, -3, 1},
                                           {"knob, upper in order", true, false, 4, 0, 4}}) {
        Owned<RealSlider> control(c.knob ? RealKnob::new_() : RealSlider::new_());
        control->model(value.get());
        control->lowerLimit(0)->upperLimit(1);
        c.lower ? control->lowerLimit(c.limit) : control->upperLimit(c.limit);
        EXPECT_EQ(control->digitalView()->lowerLimit(), c.readLo) << c.what;
        EXPECT_EQ(control->digitalView()->upperLimit(), c.readHi) << c.what;
    }
}

// On the shared format the scale is labelled as the read-out reads ("0.4n", not "4e-10"),
// the slider's and the knob's, linear or logarithmic.
TEST_F(RealSliderTest, TheScaleReadsAsTheReadOutInTheSharedFormat) {
    struct Case {
        double lo, hi;
        bool log;
        double v;
        const char* text;
    };
    const Case cases[] = {{0, 1e-9, false, 4e-10, "0.4n"}, {1, 1e6, true, 1e5, "100k"}, {0, 0.1, false, 0.02, "20m"}};
    for (const bool knob : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(knob ? "knob " : "slider ") + c.text);
            RealSlider* control = knob ? RealKnob::new_() : RealSlider::new_();
            control->model(value.get());
            control->lowerLimit(c.lo)->upperLimit(c.hi)->detentSize(0);
            control->isLogarithmic(c.log);
            control->doSliderTics(true);
            control->realValue(c.v);
            place(control, {0, 0}, knob ? PackedPoint(160, 160) : PackedPoint(90, 220));
            EXPECT_EQ(control->digitalView()->formattedStringAt(0), c.text);
            EXPECT_EQ(control->ticMarks()->formatValue(c.v), c.text);
            driver->takeLog();
            control->display();
            const auto written = RecordingDriver::textsWritten(driver->takeLog());
            for (const auto& w : written) EXPECT_EQ(w.text.find_first_of("eE"), std::string::npos) << w.text;
            EXPECT_GT(written.size(), 3u) << "the scale is labelled";
            control->removeFromSuperView();
            control->free();
        }
}

}  // namespace
}  // namespace qel
