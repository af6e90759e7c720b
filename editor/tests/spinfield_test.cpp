#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "editor/spinfield.h"
#include "editor/tests/fieldfixture.h"
#include "runtime/owned.h"
#include "toolkit/dispdriver.h"
#include "toolkit/inputevent.h"
#include "values/container.h"
#include "values/real.h"

namespace qel {
namespace {

// A spin field 100 by 20 on the driver with the defaults: 0 to 10 by 0.1, no snap.
class SpinFieldTest : public FieldTest {
protected:
    void SetUp() override {
        FieldTest::SetUp();
        field = SpinField::new_();
        field->privateModel(static_cast<Real*>(Real::new_())->realValue(1));
        field->dependentMessage(fieldOwner, Selector("edited::"));
        place(field, {10, 10}, {100, 20});
    }
    void typeValue(const char* text) {
        driver->setFocus(field);
        field->killBuffer();
        feed({{text}});
        driver->setFocus(nullptr);
    }
    // The press and the release are queued together: the button's press reads the rest.
    void click(PackedPoint p) { pressDragRelease(p, {}); }
    PackedPoint upButton() const { return field->origin() + PackedPoint(field->valueWidth() + 5, 3); }
    PackedPoint downButton() const { return field->origin() + PackedPoint(field->valueWidth() + 5, 15); }

    SpinField* field = nullptr;
};

// Typed values are clamped into the limits, in whichever order they were given, and
// snapped to the detent when the snap is on.
TEST_F(SpinFieldTest, TypedValuesAreClampedAndSnapped) {
    struct Case {
        double lo, hi, detent;
        bool snap, log;
        const char* typed;
        double stored;
    };
    const std::vector<Case> cases = {
        {0, 10, 0.1, false, false, "12", 10},     {0, 10, 0.1, false, false, "-3", 0},
        {-10, 10, 0.5, true, false, "1.25", 1.0}, {-10, 10, 0.5, true, false, "1.3", 1.5},
        {-10, 10, 0.5, true, false, "-1.25", -1.5}, {5, 1, 0.1, false, false, "7", 5},
        {5, 1, 0.1, false, false, "0", 1},         {1, 1000, 1, true, true, "40", 100},
        {0, 10, 0.1, false, false, "2+3", 5},
    };
    for (const Case& c : cases) {
        field->lowerLimit(c.lo)->upperLimit(c.hi)->snapEnabled(c.snap)->doLogStepping(c.log);
        field->detentSize(c.detent);
        typeValue(c.typed);
        EXPECT_DOUBLE_EQ(field->realValue(), c.stored) << c.lo << ".." << c.hi << " typed " << c.typed;
    }
    field->noMaxMinForType(EVAL_INT32);
    EXPECT_EQ(field->lowerLimit(), -2147483648.0);
    EXPECT_EQ(field->upperLimit(), 2147483647.0);
    field->detentSize(-1);
    EXPECT_EQ(field->detentSize(), 0);
}

// Steps stop at the limits; logarithmic steps go a decade per step with one step per
// decade; with the limits reversed every step lands on the lower limit's value.
TEST_F(SpinFieldTest, StepsFollowTheDetentAndStopAtTheLimits) {
    struct Case {
        double lo, hi, detent;
        bool log;
        double from;
        std::vector<double> ups;
        double down;
    };
    const std::vector<Case> cases = {
        {0, 10, 0.5, false, 9, {9.5, 10, 10}, 9.5},
        {1, 1000, 1, true, 1, {10, 100, 1000, 1000}, 100},
        {5, 1, 0.1, false, 3, {5}, 5},
        {1, 1000, 2, true, 1, {std::pow(10.0, 0.5), 10}, std::pow(10.0, 0.5)},
    };
    for (const Case& c : cases) {
        field->lowerLimit(c.lo)->upperLimit(c.hi)->doLogStepping(c.log)->detentSize(c.detent);
        static_cast<Real*>(field->model())->realValue(c.from);
        for (double expected : c.ups) {
            field->addDetent(c.detent);
            EXPECT_NEAR(field->realValue(), expected, 1e-9) << c.lo << ".." << c.hi << " up";
        }
        field->addDetent(-c.detent);
        EXPECT_NEAR(field->realValue(), c.down, 1e-9) << c.lo << ".." << c.hi << " down";
    }
}

// A click on a button steps once and tells the dependent; the Up and Down keys step
// too, but not past a limit.
TEST_F(SpinFieldTest, ButtonsAndArrowKeysStepTheValue) {
    field->detentSize(0.5);
    click(upButton());
    EXPECT_DOUBLE_EQ(field->realValue(), 1.5);
    EXPECT_EQ(driver->getFocus(), field);
    click(downButton());
    click(downButton());
    EXPECT_DOUBLE_EQ(field->realValue(), 0.5);
    EXPECT_EQ(fieldOwner->editedElements.size(), 3u);
    EXPECT_TRUE(keyTo(field, {nullptr, vkUp}));
    EXPECT_DOUBLE_EQ(field->realValue(), 1.0);
    EXPECT_TRUE(field->editingActive()) << "the new value is open for typing over";
    static_cast<Real*>(field->model())->realValue(0);
    driver->setFocus(nullptr);
    driver->setFocus(field);
    const std::size_t told = fieldOwner->editedElements.size();
    EXPECT_TRUE(keyTo(field, {nullptr, vkDown}));
    EXPECT_DOUBLE_EQ(field->realValue(), 0);
    EXPECT_EQ(fieldOwner->editedElements.size(), told) << "nothing below the lower limit";
    // A field that cannot be edited has no buttons and takes no press.
    field->disableEditing();
    EXPECT_EQ(field->valueWidth(), field->width());
    click(upButton());
    EXPECT_DOUBLE_EQ(field->realValue(), 0);
}

// The buttons take a square of the field's height at its right end.
TEST_F(SpinFieldTest, TheButtonsTakeASquareAtTheRightEnd) {
    EXPECT_EQ(field->valueWidth(), field->width() - field->height());
    const int h = driver->heightOf(field->font());
    field->defaultWidth(50);
    EXPECT_EQ(field->defaultExtent(), PackedPoint(50 + h + 2 * field->borderWidth(), std::max(h, 14) + 2 * field->borderWidth()));
    struct Case {
        PackedPoint at;
        bool up, down;
    };
    const PackedPoint o = field->origin();
    const int x0 = o.x() + field->valueWidth(), half = field->height() / 2;
    for (const Case& c : {Case{{x0, o.y()}, true, false}, Case{{x0 - 1, o.y()}, false, false},
                          Case{{x0 + field->height() - 1, o.y() + half}, false, true},
                          Case{{x0 + field->height(), o.y() + half}, false, false},
                          Case{{x0, o.y() + 2 * half}, false, false}}) {
        currentEvent.position = c.at;
        EXPECT_EQ(field->isEventOnButton(0), c.up) << c.at.x() << "," << c.at.y();
        EXPECT_EQ(field->isEventOnButton(1), c.down) << c.at.x() << "," << c.at.y();
    }
}

}  // namespace
}  // namespace qel
