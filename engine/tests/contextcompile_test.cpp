/*
 * Checks compileContext, the whole compile from connected objects to code, mostly through the text
 * of the listing. Small fixtures are compared with golden files, faulty graphs must raise the
 * right error on the right object, and random graphs must either compile whole or fail. The
 * remaining tests cover a context's own pins, the compile a context starts itself, and compiling
 * from the first object only. Several tests reset the engine session before a compile, because its
 * counters show in the listing.
 */
#include "engine/contextcompile.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>

#include "engine/blob.h"
#include "engine/codelister.h"
#include "engine/pcode.h"
#include "engine/tests/codefixtures.h"
#include "engine/tests/graphtesting.h"
#include "engine/tests/loopkinds.h"
#include "model/inbuffer.h"
#include "model/outbuffer.h"
#include "runtime/collection.h"
#include "runtime/owned.h"
#include "runtime/testsupport/golden.h"
#include "runtime/testsupport/raised.h"
#include "runtime/testsupport/testpaths.h"

namespace qel {

namespace {

class ContextCompileTest : public GraphTest {
protected:
    // Compiles without a context of its own. The text is made before the code is freed, as the
    // listing reads the code's words and references.
    std::string listing(const std::vector<NPortDevice*>& objects, bool fromStart = false) {
        PCode* code = compileContext(nullptr, objects, fromStart);
        std::string text = listCode(code->words(), code->refs());
        code->free();
        return text;
    }
    loopkinds::Bound kinds;
};

}  // namespace

TEST_F(ContextCompileTest, ListingsOfSmallContextsMatchTheirGoldenText) {
    Context* declaring = context<Context>(0, 0);
    codefixture::DeclaredX x(declaring);
    for (const codefixture::CodeFixture& fixture : codefixture::codeFixtures()) {
        for (const bool debug : {false, true}) {
            // Thread ids count on from the session's blob counter, so without the reset a
            // fixture's text would depend on the fixtures compiled before it. The debugging flag
            // is set after the reset, which must not undo it.
            engineSession().reset();
            engineSession().debuggingEnabledForCompiler = debug;
            const std::string text = listing(fixture.build(maker));
            expectGolden(std::string(testDataDir()) + "/" + fixture.name + (debug ? "_debug" : "") + ".txt", text);
            EXPECT_EQ(Blob::numLiveBlobs(), 0u) << "blobs live as long as their compile";
        }
    }
}

TEST_F(ContextCompileTest, CompileErrorsPointAtTheirObjectAndLeaveNoBlobsBehind) {
    struct Case {
        const char* what;
        int code;
        // Gives the objects to compile and the one the error must point at. The graph is built
        // only when its case is run.
        std::function<std::pair<std::vector<NPortDevice*>, NPortDevice*>()> build;
    };
    const Case cases[] = {
        {"unconnected input", 300,
         [&] {
             // B has two inputs and only the first is connected, so the error must name B, not A.
             GraphKind* a = object("A", 0, 1);
             GraphKind* b = object("B", 2, 0);
             b->connectInputTo(1, a, 1);
             return std::pair{std::vector<NPortDevice*>{a, b}, static_cast<NPortDevice*>(b)};
         }},
        {"junction with an error pin", 347,
         [&] {
             GraphKind* a = object("A", 0, 1);
             GraphKind* j = object("J", 1, 1, 0x0600);
             j->addExceptionHandler();
             j->connectInputTo(1, a, 1);
             return std::pair{std::vector<NPortDevice*>{a, j}, static_cast<NPortDevice*>(j)};
         }},
        {"sequence line into a junction", 938,
         [&] {
             GraphKind* a = object("A", 0, 1);
             GraphKind* b = object("B", 0, 0);
             GraphKind* j = object("J", 1, 1, 0x0600);
             b->addSequencePins();
             j->addSequencePins();
             j->connectInputTo(1, a, 1);
             j->connectInputTo(0, b, 0);
             return std::pair{std::vector<NPortDevice*>{a, b, j}, static_cast<NPortDevice*>(j)};
         }},
        // Its sequence output never fires, so what hangs on it would be left out.
        {"object after a junction's sequence output", 938,
         [&] {
             // Both 938 cases name the object at the receiving end of the sequence line: the
             // junction in the case above, and here Z, the one that would get no code.
             GraphKind* a = object("A", 0, 1);
             GraphKind* j = object("J", 1, 1, 0x0600);
             GraphKind* z = object("Z", 0, 0);
             j->addSequencePins();
             z->addSequencePins();
             j->connectInputTo(1, a, 1);
             z->connectInputTo(0, j, 0);
             return std::pair{std::vector<NPortDevice*>{a, j, z}, static_cast<NPortDevice*>(z)};
         }},
    };
    for (const Case& c : cases) {
        const auto [objects, culprit] = c.build();
        // Cleared so that the check below sees only what this compile set, not the culprit of the
        // case before.
        errorState.errorSource = nullptr;
        EXPECT_EQ(raisedCode([&] { compileContext(nullptr, objects, false); }), c.code) << c.what;
        EXPECT_EQ(errorState.errorSource, culprit) << c.what;
        EXPECT_EQ(Blob::numLiveBlobs(), 0u) << c.what;
    }
}

// Random acyclic contexts of plain, looping, asynchronous and junction objects with
// sequence lines: each compiles with code for every plain object, or fails with a
// compile error on one of them; none is left out silently.
TEST_F(ContextCompileTest, EveryObjectGetsCodeOrTheCompileFails) {
    // The seed is fixed, so a round that fails in one run of a build fails again in the next and
    // can be studied by its number.
    std::mt19937 rng(7);
    // A number from 0 to n - 1; n must not be 0. Below, pick(k) is not reached for object 0, which
    // has no inputs and meets an empty list when a sequence source is chosen.
    const auto pick = [&](std::uint32_t n) { return rng() % n; };
    for (int round = 0; round < 300; ++round) {
        std::vector<GraphKind*> objects;
        // Two to eight objects.
        const std::uint32_t count = 2 + pick(7);
        for (std::uint32_t k = 0; k < count; ++k) {
            // Six of the nine entries are 0, so about two thirds of the later objects are plain.
            // The first two are always plain, which gives every round something to check.
            static const std::uint32_t options[] = {0, 0, 0, 0, 0, 0, 0x20, 0x10000, 0x0600};
            const std::uint32_t opt = k < 2 ? 0 : options[pick(std::size(options))];
            const int inputs = k == 0 ? 0 : opt == 0x0600 ? 2 : 1 + static_cast<int>(pick(2));
            const std::string name = "O" + std::to_string(k);
            GraphKind* o = object(name.c_str(), inputs, 2, opt);
            // Inputs connect only to objects made earlier, so no cycle can arise, and every input
            // is connected, so the missing input error cannot occur.
            for (int i = 1; i <= inputs; ++i)
                o->connectInputTo(static_cast<std::int16_t>(i), objects[pick(k)], static_cast<std::int16_t>(1 + pick(2)));
            if (pick(3) == 0) {
                o->addSequencePins();
                GraphKind* from = objects.empty() ? nullptr : objects[pick(k)];
                // Sequence lines also come from earlier objects only. The source must have been
                // given sequence pins itself, so many objects have pins but no line.
                if (from && from->sequenceInput() && pick(2)) o->connectInputTo(0, from, 0);
            }
            objects.push_back(o);
        }
        engineSession().reset();
        std::string text;
        const Raised r = raised([&] {
            PCode* code = compileContext(nullptr, {objects.begin(), objects.end()}, false);
            text = listCode(code->words(), code->refs());
            code->free();
        });
        // 0 means the code was made; 938 and 940 are the compile errors a random graph may rightly
        // meet. Any other code fails the test and ends it at that round.
        ASSERT_TRUE(r.code == 0 || r.code == 938 || r.code == 940) << "round " << round << ": " << r.message;
        for (const GraphKind* o : objects) {
            // After an error there is no listing to search. Objects with options are passed over,
            // as only plain ones are expected to have an exec_device line of their own.
            if (r.code || o->optMask() != 0) continue;
            EXPECT_NE(text.find(std::string("exec_device <") + o->name() + ">"), std::string::npos)
                << "round " << round << " left out " << o->name();
        }
        // Keeps this round's error from being carried into the next.
        errClear();
    }
}

// The input pin object puts parameter 1 in register 1, where B reads it; B writes register 2, and
// the output pin object passes that on as parameter 1. No copy is made between them.
TEST_F(ContextCompileTest, TheContextsPinObjectsHandTheirRegistersOnThroughTheObjectsBetween) {
    Context* ctx = context<Context>(1, 1);
    InBuffer* in = ctx->inputBufferAt(1);
    OutBuffer* out = ctx->outputBufferAt(1);
    GraphKind* b = object("B", 1, 1);
    b->connectInputTo(1, in, 1);
    out->connectInputTo(1, b, 1);
    engineSession().debuggingEnabledForCompiler = false;
    PCode* code = compileContext(ctx, {in, b, out}, false);
    const std::string text = listCode(code->words(), code->refs());
    code->free();
    // The numbers are word offsets: a three-word instruction at 006 puts the next at 009, and the
    // two words of exec_device lead from 012 to 014. Any change in the length of earlier code
    // shifts them all.
    EXPECT_NE(text.find("    006: xfer_input_parm_to_qdc parm:1 qdc:1\n"
                        "    009: setup_input_container <pin A> qdc:1\n"
                        "    012: exec_device <B>\n"
                        "    014: cleanup_output_container <pin X> qdc:2\n"
                        "    017: xfer_qdc_to_output_parm parm:1 qdc:2\n"),
              std::string::npos)
        << text;
}

// The code is made twice, directly and through the context's own compile, and the two listings
// must agree. The direct one is compiled from the start.
TEST_F(ContextCompileTest, AContextCompilesThroughTheEngineAndKeepsTheCode) {
    Context* ctx = context<Context>(0, 0);
    GraphKind* a = object("A", 0, 1);
    GraphKind* b = object("B", 1, 0);
    b->connectInputTo(1, a, 1);
    a->isTypeInferred(true);
    b->isTypeInferred(true);
    engineSession().debuggingEnabledForCompiler = false;
    PCode* direct = compileContext(ctx, {a, b}, true);
    const std::string expected = listCode(direct->words(), direct->refs());
    direct->free();
    // Thread ids count on from the session's blob counter.
    engineSession().reset();
    engineSession().debuggingEnabledForCompiler = false;
    Owned<Collection> devices(Collection::new_());
    for (NPortDevice* d : std::initializer_list<NPortDevice*>{a, b}) devices->add(d);
    ctx->compile(devices.get());
    // This code stays with the context, so it is not freed here as the direct one was.
    auto* kept = dynamic_cast<PCode*>(ctx->pCode());
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(listCode(kept->words(), kept->refs()), expected);
}

// B hangs on A and shares its thread, while C is connected to nothing and gets a second one.
// Compiled from the start, only the thread of A, the first in the list, remains.
TEST_F(ContextCompileTest, CompilingFromTheStartKeepsOnlyTheFirstObjectsThread) {
    GraphKind* a = object("A", 0, 1);
    GraphKind* b = object("B", 1, 0);
    GraphKind* c = object("C", 0, 0);
    b->connectInputTo(1, a, 1);
    engineSession().debuggingEnabledForCompiler = false;
    const std::string all = listing({a, b, c});
    const std::string start = listing({a, b, c}, true);
    for (const char* name : {"<A>", "<B>", "<C>"}) EXPECT_NE(all.find(name), std::string::npos) << name;
    EXPECT_NE(start.find("exec_device <A>"), std::string::npos) << start;
    EXPECT_NE(start.find("exec_device <B>"), std::string::npos) << start;
    // Searches for the bare name, so no instruction of any kind may mention C.
    EXPECT_EQ(start.find("<C>"), std::string::npos) << start;
    const auto threads = [](const std::string& text) {
        std::size_t n = 0;
        for (std::size_t at = text.find("create_thread"); at != std::string::npos; at = text.find("create_thread", at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(threads(all), 2u);
    EXPECT_EQ(threads(start), 1u);
}

}  // namespace qel
