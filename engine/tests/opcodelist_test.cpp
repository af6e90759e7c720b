// The opcode list drives the table, the handlers and the slice counting: a free
// instruction takes no step of a slice in either build of the interpreter, and no
// handler gives one back or takes one of its own.

#include <gtest/gtest.h>

#include <string>

#include "engine/opcodetable.h"
#include "engine/pcodeengine.h"
#include "engine/tests/pcodeenginetesting.h"

namespace qel {
namespace {

class OpcodeListTest : public PCodeEngineTest {};

INSTANTIATE_TEST_SUITE_P(Dispatch, OpcodeListTest, ::testing::ValuesIn(engineBuilds), buildName);

// Two steps to a slice: the thread's start and A take the first. Every free
// instruction, then B and C, run in the second, and the return in the third. Were a
// free instruction counted, the slice would end before B; were one to give a step
// back as well, the return would still run in the second.
TEST_P(OpcodeListTest, OnlyCountedInstructionsTakeSteps) {
    const std::string frees =
        "    002: debug_at_device <A>\n"
        "    004: debug_begin_device <A>\n"
        "    006: debug_end_device <A>\n"
        "    008: propagate_all <A>\n"
        "    010: propagate_seqout <A>\n"
        "    012: clear_executed <A>\n"
        "    014: propagate_some <A> n:1 bool:0\n";
    for (const OpInfo* info = opTableBegin(); info != opTableEnd(); ++info)
        EXPECT_EQ(frees.find(std::string(" ") + info->name + " ") != std::string::npos, !info->counted) << info->name;
    ScriptedDevice* main = context("Main",
                                   "    000: exec_device <A>\n" + frees +
                                       "    018: exec_device <B>\n"
                                       "    020: exec_device <C>\n"
                                       "    022: call_return\n",
                                   {0, 1, 1});
    engine->stepsPerSlice(2);
    host.profiling = true;
    start(main);
    run(RunMode::Continue);
    const EventLog want{"thread 0 at 000", "count Main", "charge startup", "A exec",      "charge Main", "service",
                        "B exec",          "C exec",     "charge Main",    "charge Main", "Main stop",   "-> stop"};
    EXPECT_EQ(events, want);
}

}  // namespace
}  // namespace qel
