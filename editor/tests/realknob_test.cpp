#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "editor/cxfield.h"
#include "editor/realknob.h"
#include "editor/tests/fieldfixture.h"
#include "runtime/owned.h"
#include "toolkit/dispdriver.h"
#include "toolkit/inputevent.h"
#include "toolkit/ticmarks.h"
#include "toolkit/tests/recordingdriver.h"
#include "values/real.h"

namespace qel {
namespace {

// A knob from 0 to 1 on the driver, 200 by 220.
class RealKnobTest : public FieldTest {
protected:
    void SetUp() override {
        FieldTest::SetUp();
        value.reset(static_cast<Real*>(Real::new_())->realValue(0));
        knob = RealKnob::new_();
        knob->model(value.get());
        knob->lowerLimit(0)->upperLimit(1);
        place(knob, {0, 0}, {200, 220});
        driver->setFocus(nullptr);
    }
    void TearDown() override {
        placed = nullptr;
        knob->free();
        FieldTest::TearDown();
    }
    // The point at angle a, r pixels from the centre.
    PackedPoint at(double a, int r) const {
        return TicMarks::lineEndFromRadianPos(a, knob->origin() + knob->center(), r);
    }
    void mouse(InputMessage m, PackedPoint p) {
        send(m, {.point = p});
        dispatchNext();
    }

    Owned<Real> value;
    RealKnob* knob = nullptr;
};

TEST_F(RealKnobTest, ANewKnobIsHorizontalWithItsScaleOn) {
    Owned<RealKnob> fresh(RealKnob::new_());
    EXPECT_FALSE(fresh->isVertical());
    EXPECT_TRUE(fresh->doSliderTics());
    EXPECT_EQ(fresh->lowerLimit(), 0);
    EXPECT_EQ(fresh->upperLimit(), 1);
    EXPECT_EQ(fresh->detentSize(), 0.001);
    fresh->doSliderTics(false);
    EXPECT_FALSE(fresh->doSliderTics());
    EXPECT_FALSE(fresh->ticMarks()->drawingTicLabels());
}

// The smaller limit sits at the start; the lower limit is always lower left
// (horizontal) or upper left (vertical), the gap at the bottom or at the left.
TEST_F(RealKnobTest, ValuesGoRoundTheFaceFromTheLowerLimit) {
    struct Case {
        bool vertical;
        double lo, hi, v, angle;
    };
    const std::vector<Case> cases = {
        {false, 0, 1, 0, 4.19},    {false, 0, 1, 1, -1.05},     {false, 0, 1, 0.5, 1.57},
        {false, 10, 0, 10, 4.19},  {false, 10, 0, 0, -1.05},    {false, 10, 0, 2.5, 0.26},
        {false, 3, 3, 3, -1.05},   {true, 0, 1, 0, 2.618},      {true, 0, 1, 1, -2.622},
        {true, 10, 0, 10, 2.62},   {true, 3, 3, 3, 2.618},      {false, 0, 1, 7, -1.05},
    };
    for (const Case& c : cases) {
        c.vertical ? knob->makeVertical() : knob->makeHorizontal();
        knob->lowerLimit(c.lo)->upperLimit(c.hi);
        knob->organizeContents();
        EXPECT_NEAR(knob->radianPosFromValue(c.v), c.angle, 1e-9)
            << (c.vertical ? "vertical " : "horizontal ") << c.lo << ".." << c.hi << " at " << c.v;
    }
    // Logarithmic: a decade of the three is a third of the sweep.
    knob->makeHorizontal();
    knob->lowerLimit(1)->upperLimit(1000);
    knob->isLogarithmic(true);
    knob->organizeContents();
    EXPECT_NEAR(knob->fractionFromValue(10), 1.0 / 3, 1e-12);
    EXPECT_NEAR(knob->valueFromRadianPos(knob->radianPosFromValue(100)), 100, 1e-9);
    EXPECT_EQ(knob->fractionFromValue(-5), 0);
}

// The face fills the square above the read-out; the limit labels stand beyond the
// ring at their ends of the scale.
TEST_F(RealKnobTest, TheFaceIsLaidOutAboveTheReadOut) {
    const PackedPoint rd = knob->digitalView()->outsideExtent();
    EXPECT_EQ(rd.x(), 200);
    EXPECT_EQ(knob->digitalView()->outsideOrigin(), PackedPoint(0, 219 - rd.y()));
    const int h = 219 - rd.y();
    EXPECT_EQ(knob->center(), PackedPoint(99, h / 2));
    const int k = std::min(199, h) / 2 - knob->maxText()->defaultExtent().y() - 14;
    EXPECT_EQ(knob->ringWidth(), k / 5);
    EXPECT_EQ(knob->radius(), k - k / 5 / 2);
    // Lower left and lower right of the centre; the pointer at 0 points to the lower left.
    EXPECT_LT(knob->minText()->outsideRight(), knob->center().x());
    EXPECT_GT(knob->maxText()->outsideLeft(), knob->center().x());
    EXPECT_GT(knob->minText()->outsideTop(), knob->center().y());
    EXPECT_EQ(knob->pointerEnd(), at(4.19, knob->radius() - knob->ringWidth()));
}

// A drag turns the value with the pointer; through the gap it keeps the limit it
// reached, and leaving the knob's rectangle restores the value at the press.
TEST_F(RealKnobTest, DraggingTurnsTheValueWithoutJumpingTheGap) {
    knob->dependentMessage(fieldOwner, Selector("edited::"));
    knob->realValue(0.3);
    const int r = knob->radius();
    mouse(InputMessage::leftButtonDown, at(1.57079, r));
    EXPECT_DOUBLE_EQ(knob->realValue(), 0.5);
    mouse(InputMessage::mouseMove, at(3.14159, r));
    EXPECT_DOUBLE_EQ(knob->realValue(), 0.2);
    mouse(InputMessage::mouseMove, at(-1.2, r));
    EXPECT_DOUBLE_EQ(knob->realValue(), 1.0);
    mouse(InputMessage::mouseMove, at(4.49, r));
    EXPECT_DOUBLE_EQ(knob->realValue(), 1.0) << "the upper limit holds across the gap";
    mouse(InputMessage::mouseMove, at(4.0, r));
    EXPECT_NEAR(knob->realValue(), 0.036, 0.003) << "pixels round the angle";
    EXPECT_TRUE(fieldOwner->editedElements.empty());
    mouse(InputMessage::mouseMove, {300, 100});
    EXPECT_DOUBLE_EQ(knob->realValue(), 0.3) << "back to the value at the press";
    mouse(InputMessage::leftButtonUp, {300, 100});
    EXPECT_DOUBLE_EQ(knob->realValue(), 0.3);
    EXPECT_EQ(fieldOwner->editedElements.size(), 1u);
    EXPECT_EQ(driver->getMouseFocus(), nullptr);
}

// Only a press inside the square around the ring takes hold; a knob that cannot be
// edited takes none.
TEST_F(RealKnobTest, APressOutsideTheRingIsNotTheKnobs) {
    knob->realValue(0.3);
    const PackedPoint c = knob->origin() + knob->center();
    const int reach = knob->radius() + knob->ringWidth();
    mouse(InputMessage::leftButtonDown, c + PackedPoint(reach + 1, -reach));
    EXPECT_DOUBLE_EQ(knob->realValue(), 0.3);
    EXPECT_EQ(driver->getMouseFocus(), nullptr);
    knob->disableEditing();
    mouse(InputMessage::leftButtonDown, c - PackedPoint(0, 10));
    EXPECT_DOUBLE_EQ(knob->realValue(), 0.3);
    knob->enableEditing();
    mouse(InputMessage::leftButtonDown, c + PackedPoint(-reach, -reach));
    mouse(InputMessage::leftButtonUp, c + PackedPoint(-reach, -reach));
    EXPECT_NEAR(knob->realValue(), (3 * 3.14159 / 4 - 4.19) / -5.24, 0.001);
}

// The pointer is drawn from the centre; a value outside the limits has none.
TEST_F(RealKnobTest, ThePointerIsDrawnOnlyInsideTheRange) {
    auto pointerLines = [&] {
        driver->log.clear();
        knob->drawTheKnobLine(*driver, nullptr);
        int n = 0;
        for (const std::string& call : driver->log) n += call.starts_with("line");
        return n;
    };
    knob->realValue(1);
    EXPECT_EQ(pointerLines(), 1);
    EXPECT_EQ(knob->pointerEnd(), at(-1.05, knob->radius() - knob->ringWidth()));
    value->realValue(5);
    EXPECT_EQ(pointerLines(), 0);
}

// A new value draws again only the box round the old and the new pointer, not the face
// around them.
TEST_F(RealKnobTest, ANewValueRedrawsOnlyAroundThePointer) {
    knob->realValue(0);
    knob->display();
    const PackedPoint c = knob->origin() + knob->center();
    const PackedPoint old = knob->origin() + knob->pointerEnd();
    value->realValue(0.5);
    driver->takeLog();
    knob->updateBecauseChangedAt(value.get(), Change::value, 0);
    const std::vector<std::string> log = driver->takeLog();
    const PackedPoint now = knob->origin() + knob->pointerEnd();
    EXPECT_EQ(now, at(1.57, knob->radius() - knob->ringWidth()));
    const PackedPoint from = PackedPoint::min(PackedPoint::min(c, old), now);
    const PackedPoint size = PackedPoint::max(PackedPoint::max(c, old), now) - from + PackedPoint(1, 1);
    EXPECT_EQ(RecordingDriver::filledOutside(log, from, size), std::vector<std::string>{}) << RecordingDriver::text(from);
    int lines = 0;
    for (const std::string& call : log) lines += call.starts_with("line");
    EXPECT_GT(lines, 0) << "the pointer was drawn anew";
}

}  // namespace
}  // namespace qel
