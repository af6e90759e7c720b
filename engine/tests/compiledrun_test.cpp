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
class CompiledRunTest : public PCodeEngineTest {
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

    // The latest object of that name.
    GraphKind* obj(const char* name) {
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            if (std::strcmp((*it)->name(), name) == 0) return static_cast<GraphKind*>(*it);
        throw std::logic_error(std::string("no object ") + name);
    }

    // The context declaring x, 0 before each run.
    Context* declaring() {
        if (!xContext_) xContext_ = declaringContext("x");
        return xContext_;
    }

    // Compiles the fixture as the main context, lets the script set its objects' parts
    // and runs it to its end; answers what the objects logged and how the run ended.
    std::vector<std::string> compileAndRun(const codefixture::CodeFixture& fixture, bool debug,
                                           const std::function<void(CompiledRunTest&)>& script) {
        const std::size_t first = made.size();
        declaring()->setDeclaredVariableValue("x", static_cast<Real*>(Real::new_())->realValue(0));
        {
            codefixture::DeclaredX x(declaring());
            const std::vector<NPortDevice*> objects = fixture.build(maker);
            engineSession().reset();
            engineSession().debuggingEnabledForCompiler = debug;
            mainContext = context("Main", compileContext(nullptr, objects, false));
        }
        for (std::size_t k = first; k < made.size(); ++k) static_cast<GraphKind*>(made[k])->log = &log;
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
    void callsUserFunction(NPortDevice* caller) {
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

    ScriptedDevice* mainContext = nullptr;
    Context* xContext_ = nullptr;
    std::vector<NPortDevice*> made;
    loopkinds::Bound kinds;
    const GraphMaker maker{[this](NPortDevice* d) { made.push_back(d); }};
    EventLog log;
};

INSTANTIATE_TEST_SUITE_P(Dispatch, CompiledRunTest, ::testing::ValuesIn(engineBuilds), buildName);

// Fires only the output numbered n (1: X, 2: Y).
std::function<void(std::uint8_t*)> firesOnly(int n) {
    return [n](std::uint8_t* fired) {
        fired[0] = n == 1;
        fired[1] = n == 2;
    };
}

struct RunCase {
    const char* fixture;
    const char* what;
    std::function<void(CompiledRunTest&)> script;
    std::vector<std::string> outcome;
    double x = 0;  // the declared x after the run
};

TEST_P(CompiledRunTest, EachListingFixtureRunsToItsOutcome) {
    const RunCase cases[] = {
        {"pcode_chain", "values pass along", nullptr, {"A", "B 1", "C 2", "-> stop"}},
        {"pcode_fanout", "one value reaches every consumer", nullptr, {"A", "B 1", "C 1", "D 1", "-> stop"}},
        {"pcode_errorpin", "no error: the data output feeds on", nullptr, {"S", "D 1", "E 2", "-> stop"}},
        {"pcode_errorpin", "an error takes the error pin",
         [](CompiledRunTest& t) { t.obj("D")->onExecute = [] { errNumber(911); }; },
         {"S", "D 1", "H 911", "-> stop"}},
        {"pcode_usercall", "the call hands values in and out",
         [](CompiledRunTest& t) { t.callsUserFunction(t.obj("User")); },
         {"A", "Body 1 2", "E 4 5", "-> stop"}},
        {"code_ifthenelse", "then", [](CompiledRunTest& t) { t.obj("If")->fires = firesOnly(1); },
         {"If", "Then1 1", "Then2 1", "-> stop"}},
        {"code_ifthenelse", "else", [](CompiledRunTest& t) { t.obj("If")->fires = firesOnly(2); },
         {"If", "Else 2", "-> stop"}},
        {"code_forcountbreak", "counts through",
         [](CompiledRunTest& t) {
             t.obj("For Count")->thru = 3;
             t.obj("Test")->fires = firesOnly(2);
         },
         {"Test 1", "Work 3", "Test 2", "Work 4", "Test 3", "Work 5", "After 6", "-> stop"}},
        {"code_forcountbreak", "breaks in the second turn",
         [](CompiledRunTest& t) {
             GraphKind* test = t.obj("Test");
             t.obj("For Count")->thru = 5;
             test->fires = [test](std::uint8_t* fired) {
                 const bool second = test->inputAt(1)->signal()->realValue() == 2;
                 firesOnly(second ? 1 : 2)(fired);
             };
         },
         {"Test 1", "Work 3", "Test 2", "-> stop"}},
        {"code_untilbreak", "runs until the third turn breaks",
         [](CompiledRunTest& t) {
             GraphKind* test = t.obj("Test");
             auto turns = std::make_shared<int>(0);
             test->onExecute = [turns] { ++*turns; };
             test->fires = [turns](std::uint8_t* fired) { firesOnly(*turns == 3 ? 1 : 2)(fired); };
         },
         {"Until Break init", "Test 0", "Work 2", "Test 0", "Work 2", "Test 0", "-> stop"}},
        {"code_junction", "each input passes through in turn", [](CompiledRunTest& t) { t.obj("A")->bias = 10; },
         {"B", "A", "E 1", "E 11", "-> stop"}},
        {"code_parallel", "both loops run",
         [](CompiledRunTest& t) {
             t.obj("Loop1")->thru = 2;
             t.obj("Loop2")->thru = 3;
         },
         {"A", "X 1", "X 2", "Y 1", "Y 2", "Y 3", "-> stop"}},
        {"code_executepinerror", "no error", nullptr, {"S", "D execute nil", "D data 1", "E 1", "-> stop"}},
        {"code_executepinerror", "an error in the data part takes the error pin",
         [](CompiledRunTest& t) {
             GraphKind* d = t.obj("D");
             d->onExecute = [d] {
                 if (d->inputAt(1)->signal()) errNumber(911);
             };
         },
         {"S", "D execute nil", "D data 1", "E 1", "H 911", "-> stop"}},
        {"code_forcountformula", "x = x*0.5 + i over 0 to 9 from 3",
         [](CompiledRunTest& t) {
             t.obj("For Count")->start = 0;
             t.obj("For Count")->thru = 9;
             t.obj("Formula")->context(t.declaring());
             t.declaring()->setDeclaredVariableValue("x", static_cast<Real*>(Real::new_())->realValue(3));
         },
         {"-> stop"},
         [] {
             double x = 3;
             for (int i = 0; i <= 9; ++i) x = x * 0.5 + i;
             return x;
         }()},
    };
    std::set<std::string> ran;
    for (const RunCase& c : cases) {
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
