#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kinds/demux.h"
#include "kinds/forcount.h"
#include "kinds/tests/kindrun.h"
#include "kinds/tests/kindtext.h"
#include "model/outputterm.h"
#include "model/rootcontext.h"

namespace qel {
namespace {

using Log = std::vector<std::string>;

// Objects that pass a value on unchanged, or only on some of their outputs.
class FlowValues : public KindRunTest {};

// A user object whose outputs are reached on different branches: each pass fires only
// the output it reached (If/Then/Else hands on its condition's value), in every mode.
TEST_P(FlowValues, UserObjectFiresOnlyTheOutputsItReached) {
    RootContext* program = load("uobranch.qel");
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(run(program), (Log{"Low 1", "Low 1", "High 0", "High 0", "-> stop"}));
}

// The loop's counts reach "InData"; its end fires XEQ.
TEST_P(FlowValues, SampleAndHoldOutputsTheLatestValueWhenTriggered) {
    struct Case {
        std::int32_t count;
        Log log;
    };
    const Case cases[] = {
        {3, {"Held 2", "-> stop"}},
        {1, {"Held 0", "-> stop"}},
        {0, {"-> error 937"}},  // triggered with nothing held
    };
    RootContext* program = load("samplehold.qel");
    ASSERT_NE(program, nullptr);
    for (const Case& c : cases) {
        static_cast<ForCount*>(program->deviceAt(0))->countValue(c.count);
        EXPECT_EQ(run(program), c.log) << c.count;
    }
}

// The user object holds the first pass's value and is triggered on the second: it
// starts holding nothing each time it runs, so the trigger finds nothing to send.
TEST_P(FlowValues, SampleAndHoldForgetsItsValueWhenItsUserObjectStartsAgain) {
    RootContext* program = load("uoholdreset.qel");
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(run(program), (Log{"-> error 937"}));
}

// Four passes, the counts 0 to 3 as data; the formula gives the address.
TEST_P(FlowValues, DeMultiplexerSendsEachValueToTheAddressedOutputOnly) {
    struct Case {
        const char* address;
        Log log;
    };
    const Case cases[] = {
        {"A MOD 2", {"Even 0", "Odd 1", "Even 2", "Odd 3", "-> stop"}},
        {"1 - A", {"Odd 0", "Even 1", "-> error 310"}},
        {"A", {"Even 0", "Odd 1", "-> error 310"}},
        {"A + 65536", {"Even 0", "Odd 1", "-> error 310"}},  // kept in 16 bits
    };
    RootContext* program = load("demux.qel");
    ASSERT_NE(program, nullptr);
    for (const Case& c : cases) {
        setFormulaText(program, 1, c.address);
        program->uncompile();
        EXPECT_EQ(run(program), c.log) << c.address;
    }
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(Modes, FlowValues, ::testing::Values(COMPAT_3X, COMPAT_4X, COMPAT_50), modeName);

namespace {

// In the 3.x mode the values stay on the pins: only the output chosen last holds one.
TEST_F(KindTest, DeMultiplexerDropsThePreviousOutputsValue) {
    RootContext* program = load("demux.qel");
    ASSERT_NE(program, nullptr);
    static_cast<ForCount*>(program->deviceAt(0))->countValue(2);
    ASSERT_EQ(runInMode(program, COMPAT_3X), 0);
    NPortDevice* demux = program->deviceAt(2);
    EXPECT_FALSE(demux->outputAt(1)->isValid());
    EXPECT_TRUE(demux->outputAt(2)->isValid());
}

// Deleting the middle one of Addr 0, Addr 1, Addr 2 leaves Addr 0 and Addr 1, the second
// being the former third with its line; only the last stays optional.
TEST_F(KindTest, DeMultiplexerOutputsKeepTheirNamesInOrder) {
    RootContext* program = load("demux.qel");
    ASSERT_NE(program, nullptr);
    auto* demux = static_cast<DeMux*>(program->deviceAt(2));
    NPortDevice* odd = program->deviceAt(4);
    odd->disconnectInput(1);
    demux->addDataOutputAt("Addr 2", 3);
    odd->connectInputTo(1, demux, 3);
    EXPECT_FALSE(demux->outputAt(2)->isOptional());
    demux->deleteOutput(2);
    EXPECT_EQ(outputNames(demux), (std::vector<std::string>{"Addr 0", "Addr 1"}));
    ASSERT_EQ(demux->outputAt(2)->numConnections(), 1);
    EXPECT_EQ(demux->outputAt(2)->destDeviceAt(0), odd);
    EXPECT_FALSE(demux->outputAt(1)->isOptional());
    EXPECT_TRUE(demux->outputAt(2)->isOptional());
    EXPECT_EQ(demux->outputAt(2)->nameLocked(), true);
}

}  // namespace
}  // namespace qel
