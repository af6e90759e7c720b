#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kinds/slider.h"
#include "kinds/tests/kindrun.h"
#include "kinds/tests/kindtext.h"
#include "model/inputterm.h"
#include "model/rootcontext.h"
#include "runtime/errors.h"
#include "runtime/owned.h"
#include "runtime/testsupport/raised.h"
#include "values/container.h"
#include "values/tests/valuetesting.h"

namespace qel {
namespace {

using Log = std::vector<std::string>;

class SliderRun : public KindRunTest {};

// A Slider and a Knob put their values out as constants do; the limits come from the
// properties, the value block's range entry and the MaxValue input, which a run feeds.
TEST_P(SliderRun, SlidersPutTheirValuesOutAndTakeTheirLimits) {
    RootContext* program = load("sliders.qel");
    ASSERT_NE(program, nullptr);
    auto* level = dynamic_cast<Slider*>(deviceNamed(program, "Level"));
    auto* turns = dynamic_cast<Slider*>(deviceNamed(program, "Turns"));
    ASSERT_NE(level, nullptr);
    ASSERT_NE(turns, nullptr);
    EXPECT_EQ(level->upperLimit(), 10);
    EXPECT_EQ(turns->upperLimit(), 100);
    double detent = 0;
    static_cast<const Slider*>(level)->detentSize(&detent);
    EXPECT_EQ(detent, 0.5);
    EXPECT_EQ(sortedRun(program), (Log{"-> stop", "Got Level 7", "Got Turns 42"}));
    EXPECT_EQ(level->upperLimit(), 4);
    EXPECT_EQ(level->lowerLimit(), 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, SliderRun, ::testing::Values(COMPAT_4X, COMPAT_50, COMPAT_3X), modeName);

class SliderLimits : public KindTest {};

// On a logarithmic slider a limit that is not above 0 is refused and the old one kept;
// a limit message without its input is a fault of the program.
TEST_F(SliderLimits, ALogarithmicSliderRefusesLimitsNotAboveZero) {
    RootContext* program = load("sliders.qel");
    ASSERT_NE(program, nullptr);
    auto* level = static_cast<Slider*>(deviceNamed(program, "Level"));
    InputTerm* pin = level->controlInputNamed("MaxValue");
    ASSERT_NE(pin, nullptr);
    level->isLogarithmic(true);
    Owned<Container> zero(realScalar(0));
    Owned<Container> twenty(realScalar(20));
    pin->signal(zero.get());
    EXPECT_EQ(raisedCode([&] { level->setMaxValue(); }), 520);
    EXPECT_EQ(level->upperLimit(), 10);
    pin->signal(twenty.get());
    level->setMaxValue();
    EXPECT_EQ(level->upperLimit(), 20);
    EXPECT_EQ(raisedCode([&] { level->setMinValue(); }), 999);
    pin->signal(nullptr);
}

}  // namespace
}  // namespace qel
