#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <set>
#include <string>
#include <vector>

#include "engine/contextcompile.h"
#include "engine/pcode.h"
#include "engine/tests/codefixtures.h"
#include "engine/tests/loopkinds.h"
#include "engine/tests/pcodeenginetesting.h"
#include "model/context.h"
#include "model/inbuffer.h"
#include "model/outbuffer.h"
#include "runtime/errors.h"
#include "values/container.h"
#include "values/real.h"

namespace qel {
namespace {

// The listing fixtures compiled and run on the engine: what their objects are given
// and do, and how the run ends, in every build of the interpreter and with and
// without debugging instructions.
class CompiledRunTest : public PCodeEngineTest, public codefixture::FixtureObjects {
public:
    void SetUp() override {
        modelSession().reset();
        engineSession().reset();
        PCodeEngineTest::SetUp();
    }
    void TearDown() override {
        for (NPortDevice* d : made) d->context(nullptr);
        PCodeEngineTest::TearDown();
        for (auto it = made.rbegin(); it != made.rend(); ++it) (*it)->free();
        engineSession().reset();
        modelSession().reset();
    }

    // The context declaring x, 0 before each run.
    Context* declaring() override {
        if (!xContext_) xContext_ = declaringContext("x");
        return xContext_;
    }

    // Compiles the fixture as the main context, lets the script set its objects' parts
    // and runs it to its end; answers what the objects logged and how the run ended.
    std::vector<std::string> compileAndRun(const codefixture::CodeFixture& fixture, bool debug,
                                           const std::function<void(FixtureObjects&)>& script) {
        const std::size_t first = made.size();
        declaring()->setDeclaredVariableValue("x", static_cast<Real*>(Real::new_())->realValue(0));
        {
            codefixture::DeclaredX x(declaring());
            const std::vector<NPortDevice*> objects = fixture.build(maker);
            engineSession().reset();
            engineSession().debuggingEnabledForCompiler = debug;
            mainContext = context("Main", compileContext(nullptr, objects, false));
        }
        for (std::size_t k = first; k < made.size(); ++k) dynamic_cast<GraphScript*>(made[k])->log = &log;
        if (script) script(*this);
        log.clear();
        events.clear();
        start(mainContext);
        run(RunMode::Continue);
        log.push_back(events.back());
        return log;
    }

    // The object calls a user function that hands its two inputs through Body to its
    // two outputs.
    void callsUserFunction(NPortDevice* caller) override {
        Context* fn = Context::new_();
        made.push_back(fn);
        fn->name("Function");
        for (int i = 0; i < 2; ++i) fn->addInput()->name(fn->nextInputName());
        for (int i = 0; i < 2; ++i) fn->addOutput()->name(fn->nextOutputName());
        GraphKind* body = maker("Body", 2, 2);
        body->log = &log;
        body->connectInputTo(1, fn->inputBufferAt(1), 1);
        body->connectInputTo(2, fn->inputBufferAt(2), 1);
        fn->outputBufferAt(1)->connectInputTo(1, body, 1);
        fn->outputBufferAt(2)->connectInputTo(1, body, 2);
        PCode* code = compileContext(fn, {fn->inputBufferAt(1), fn->inputBufferAt(2), body, fn->outputBufferAt(1),
                                          fn->outputBufferAt(2)},
                                     false);
        code->allocParms(2, 2);
        context("Function", code);  // the fixture keeps the code
        // The callee runs it; the caller's parameter lists are the callee's.
        host.codes[fn] = host.codes[caller] = code;
        calls(caller, fn);
    }

    const std::vector<NPortDevice*>& fixtureObjects() const override { return made; }

    ScriptedDevice* mainContext = nullptr;
    Context* xContext_ = nullptr;
    std::vector<NPortDevice*> made;
    loopkinds::Bound kinds;
    const GraphMaker maker{[this](NPortDevice* d) { made.push_back(d); }};
    EventLog log;
};

INSTANTIATE_TEST_SUITE_P(Dispatch, CompiledRunTest, ::testing::ValuesIn(engineBuilds), buildName);

TEST_P(CompiledRunTest, EachListingFixtureRunsToItsOutcome) {
    std::set<std::string> ran;
    for (const codefixture::RunCase& c : codefixture::runCases()) {
        const auto& all = codefixture::codeFixtures();
        const auto fixture = std::find_if(all.begin(), all.end(),
                                          [&](const codefixture::CodeFixture& f) { return std::strcmp(f.name, c.fixture) == 0; });
        ASSERT_NE(fixture, all.end()) << c.fixture;
        for (const bool debug : {false, true}) {
            const std::string what = std::string(c.fixture) + ": " + c.what + (debug ? " (debugging)" : "");
            EXPECT_EQ(compileAndRun(*fixture, debug, c.script), c.outcome) << what;
            EXPECT_EQ(declared("x")->realValue(), c.x) << what;
        }
        ran.insert(c.fixture);
    }
    for (const codefixture::CodeFixture& f : codefixture::codeFixtures()) EXPECT_TRUE(ran.count(f.name)) << f.name << " never runs";
}

}  // namespace
}  // namespace qel
