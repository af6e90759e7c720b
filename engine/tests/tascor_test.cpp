#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "engine/tests/codefixtures.h"
#include "engine/tests/interptesting.h"
#include "engine/tests/loopkinds.h"
#include "model/rootcontext.h"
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

// The listing fixtures of the compiler run in the 3.x mode: each object sees the same
// values and x ends the same as in the compiled run; only the order may differ.
class CompatOfListing : public InterpTest,
                        public codefixture::FixtureObjects,
                        public ::testing::WithParamInterface<codefixture::RunCase> {
protected:
    void TearDown() override {
        // A script may have moved an object's context pointer to the declaring context.
        for (NPortDevice* d : made) d->context(main);
        InterpTest::TearDown();
        if (declaring_) declaring_->free();
    }
    Context* declaring() override {
        if (!declaring_) declaring_ = newDeclaringContext("x");
        return declaring_;
    }
    void callsUserFunction(NPortDevice*) override { FAIL() << "user functions are called from their own tests"; }
    const std::vector<NPortDevice*>& fixtureObjects() const override { return made; }

    Context* declaring_ = nullptr;
};

std::vector<std::string> sorted(std::vector<std::string> lines) {
    std::sort(lines.begin(), lines.end());
    return lines;
}

std::vector<codefixture::RunCase> compatCases() {
    std::vector<codefixture::RunCase> cases;
    for (const codefixture::RunCase& c : codefixture::runCases())
        if (!c.compiledOnly) cases.push_back(c);
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Listings, CompatOfListing, ::testing::ValuesIn(compatCases()),
                         [](const ::testing::TestParamInfo<codefixture::RunCase>& info) {
                             std::string name = std::string(info.param.fixture) + "_" + std::to_string(info.index);
                             std::replace_if(name.begin(), name.end(), [](char ch) { return !std::isalnum(ch); }, '_');
                             return name;
                         });

TEST_P(CompatOfListing, EndsWithTheCompiledValues) {
    const codefixture::RunCase& c = GetParam();
    SCOPED_TRACE(c.what);
    const auto& all = codefixture::codeFixtures();
    const auto fixture = std::find_if(all.begin(), all.end(), [&](const codefixture::CodeFixture& f) {
        return std::strcmp(f.name, c.fixture) == 0;
    });
    put(fixture->build(maker));
    if (c.script) c.script(*this);
    start();
    run();
    EXPECT_EQ(sorted(log), sorted(c.outcome));
    EXPECT_EQ(declaredIn(declaring(), "x")->realValue(), c.x);
}

}  // namespace
}  // namespace qel
