#include <gtest/gtest.h>

#include "engine/tests/interptesting.h"
#include "engine/tests/loopkinds.h"
#include "model/interpsession.h"
#include "model/qthread.h"
#include "model/task.h"
#include "model/thread.h"

namespace qel {
namespace {

constexpr std::uint32_t optIterator = 0x20;
constexpr std::uint32_t optBreak = 0x0A00;

using Compat = InterpTest;

TEST_F(Compat, ValuesPassAlongAChain) {
    GraphKind* a = maker("A", 0, 1);
    GraphKind* b = maker("B", 1, 1);
    GraphKind* c = maker("C", 1, 0);
    b->connectInputTo(1, a, 1);
    c->connectInputTo(1, b, 1);
    put({a, b, c});
    start();
    run();
    EXPECT_EQ(log, (EventLog{"A", "B 1", "C 2", "-> stop"}));
}

}  // namespace
}  // namespace qel
