/*
 * Checks text search in two layers: how one text or number is matched against a FindSpec, and
 * which objects of a program a search visits and in what order. An engine is given a request and a
 * listener before it searches; hits collect in the listener until a test clears them. The engine
 * refers to the request instead of keeping a copy, so tests change the request between searches
 * and reuse the engine. The program fixture gives names containing "amp" to the objects that
 * should be found, and the order of the hits shows the path taken.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "model/context.h"
#include "model/findengine.h"
#include "model/findscope.h"
#include "model/ipfiler.h"
#include "model/rootcontext.h"
#include "model/tests/modeltesting.h"
#include "model/userfunc.h"

namespace qel {
namespace {

TEST(FindMatch, EachModeAcceptsTheFirstOccurrenceWhereItMust) {
    struct Case {
        const char* search;
        std::int16_t caseMode, matchMode;
        const char* text;
        std::int32_t offset;
    };
    using S = FindSpec;
    // The offset is that of the first occurrence, or -1 when its position does not suit the mode.
    // With endWith, "ab" in "xab" passes because 1 + 2 is the length 3; in "abab" the first
    // occurrence ends at 2, not 4, and the later one is not tried. An empty search text occurs at
    // 0, so with endWith it fits an empty text alone. A null text matches nothing.
    const Case cases[] = {
        {"ab", S::ignoreCase, S::endWith, "xab", 1},
        {"ab", S::ignoreCase, S::endWith, "abab", -1},  // the first occurrence does not end it
        {"Ab", S::ignoreCase, S::beginWith, "abc", 0},
        {"Ab", S::matchCase, S::beginWith, "abc", -1},
        {"Ab", S::matchCase, S::contain, "xAbc", 1},
        {"ab", S::ignoreCase, S::beginWith, "xab", -1},
        {"", S::ignoreCase, S::contain, "anything", 0},
        {"", S::ignoreCase, S::beginWith, "anything", 0},
        {"", S::ignoreCase, S::endWith, "anything", -1},
        {"", S::ignoreCase, S::endWith, "", 0},
        {"amp", S::ignoreCase, S::exactlyMatch, "AMP", 0},
        {"amp", S::ignoreCase, S::exactlyMatch, "Amplifier", -1},
        {"amp", S::ignoreCase, S::exactlyMatch, "Amp", 0},
        {"amp", S::ignoreCase, 7, "a ramp", 3},  // an unknown mode takes any offset
        {"longer than it", S::ignoreCase, S::contain, "short", -1},
        {"x", S::ignoreCase, S::contain, nullptr, -1},
    };
    for (const Case& c : cases) {
        FindSpec request;
        request.searchFor(c.search);
        request.caseMode = c.caseMode;
        request.matchMode = c.matchMode;
        EXPECT_EQ(FindEngine::matchOffset(request, c.text), c.offset)
            << '"' << c.search << "\" mode " << c.matchMode << " case " << c.caseMode << " in "
            << (c.text ? c.text : "nil");
    }
}

TEST(FindMatch, NumbersAreMatchedAsTheirTexts) {
    FindEngine engine;
    FindHits hits;
    engine.findDlgBox(&hits);
    FindSpec request;
    // Both hits below come from the same engine without moving to another object, so all matches
    // must be kept.
    request.oneHitPerObject = false;
    engine.searchStruct(&request);
    request.searchFor("0.1");
    EXPECT_TRUE(engine.searchDoublePostResults(0.1, true));
    request.searchFor("4");
    // "3" holds no "4", so nothing is posted and the hit count stays at one.
    EXPECT_FALSE(engine.searchLongPostResults(3, true));
    EXPECT_TRUE(engine.searchLongPostResults(-14, true));
    // The coordinate matches through its 4, but the last argument is false, so the call just
    // answers. The count of 2 below proves that no hit was added.
    EXPECT_TRUE(engine.searchCoordPostResults(3, 4, false)) << "not posted";
    ASSERT_EQ(hits.hits.size(), 2u);
    EXPECT_EQ(hits.hits[0].text, "0.1");
    EXPECT_EQ(hits.hits[1].text, "-14");
    EXPECT_EQ(hits.hits[1].index, 2);
}

// A number is written out only when the search text could be in it: every letter and
// sign a number's text can hold must still find it, in the case it is written in.
TEST(FindMatch, NumbersAreFoundByEveryCharacterTheirTextsHold) {
    struct Case {
        const char* search;
        std::int16_t caseMode;
        double value;
        bool found;
    };
    using S = FindSpec;
    const double inf = std::numeric_limits<double>::infinity();
    // The exponent is written with a capital E, so "e" with matchCase misses 1e20 while "1e+20"
    // finds it once case is ignored. Infinity and not-a-number have letters in their texts too, so
    // a quick test for digits alone would lose them.
    const Case cases[] = {
        {"1e+20", S::ignoreCase, 1e20, true},
        {"1E+20", S::matchCase, 1e20, true},
        {"e", S::matchCase, 1e20, false},  // written "1E+20"
        {"-Inf", S::ignoreCase, -inf, true},
        {"nan", S::ignoreCase, std::nan(""), true},
        {"2.5", S::ignoreCase, 2.5, true},
        {"", S::ignoreCase, 7, true},
        {"x", S::ignoreCase, 7, false},
    };
    for (const Case& c : cases) {
        FindEngine engine;
        FindSpec request;
        request.searchFor(c.search);
        request.caseMode = c.caseMode;
        engine.searchStruct(&request);
        // No listener is set on this engine; passing false asks for the answer without posting a
        // hit.
        EXPECT_EQ(engine.searchDoublePostResults(c.value, false), c.found) << '"' << c.search << "\" in " << c.value;
    }
    FindEngine engine;
    FindSpec request;
    // Spans both numbers: "4, -" is found across the separator and the sign of the second value,
    // so a coordinate is searched as one text.
    request.searchFor("4, -");
    engine.searchStruct(&request);
    EXPECT_TRUE(engine.searchCoordPostResults(4, -2, false));
}

// Main holds Amp (a Formula here) and the user object Inner, which holds Deep; F1 is a
// local function holding Fn Amp.
class FindInProgram : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        // A static binding that outlives the fixture object unless undone, so TearDown unbinds it,
        // after the base class has torn down its part.
        IPFiler::bindClasses(programKindClassNamed);
        program = make<RootContext>();
        program->name("Main");
        amp = FakeKind::new_();
        amp->name("Amp");
        // Gives Amp a second text that matches, which makes the difference between one hit per
        // object and all matches visible.
        amp->addInput()->name("amp in");
        program->addDevice(amp);
        inner = Context::new_();
        inner->name("Inner amp");
        inner->optMask(0x0300);
        program->addDevice(inner);
        deep = FakeKind::new_();
        deep->name("Deep amp");
        inner->addDevice(deep);
        function = UserFunc::new_();
        function->name("F1");
        function->IDNumber(-1);
        program->addLocalUF(function);
        inFunction = FakeKind::new_();
        inFunction->name("Fn Amp");
        function->addDevice(inFunction);
        engine.findDlgBox(&hits);
        engine.searchStruct(&request);
        engine.allObjectsSearch(true);
        request.searchFor("amp");
    }
    void TearDown() override {
        ModelTest::TearDown();
        IPFiler::unbindClasses();
    }
    // Runs the whole search and answers the objects in the order they were hit. The hits are
    // cleared so that the next call starts from an empty list.
    std::vector<NPortDevice*> found() {
        findInScope(program, engine);
        std::vector<NPortDevice*> objects;
        for (const auto& h : hits.hits) objects.push_back(h.object);
        hits.hits.clear();
        return objects;
    }

    RootContext* program = nullptr;
    FakeKind *amp = nullptr, *deep = nullptr, *inFunction = nullptr;
    Context* inner = nullptr;
    UserFunc* function = nullptr;
    FindSpec request;
    FindEngine engine;
    FindHits hits;
};

TEST_F(FindInProgram, TheWholeProgramIsMainThenItsUserObjectsThenTheLocalFunctions) {
    EXPECT_EQ(found(), (std::vector<NPortDevice*>{amp, inner, deep, inFunction}));
    // Leaves out the nested user object itself as well as what it holds: inner and deep both go.
    // The local function is not a nested user object, so inFunction is still found.
    request.nestedUserObjects = false;
    EXPECT_EQ(found(), (std::vector<NPortDevice*>{amp, inFunction}));
}

TEST_F(FindInProgram, EachScopeSearchesOnlyWhatItNames) {
    request.scopeLevel = FindSpec::localFunctions;
    EXPECT_EQ(found(), (std::vector<NPortDevice*>{inFunction}));
    request.scopeLevel = FindSpec::importedFunctions;
    EXPECT_EQ(found(), (std::vector<NPortDevice*>{})) << "nothing imported";
    // Here request.scope names the place to search. The user object itself counts, so inner comes
    // first, then deep.
    request.scopeLevel = 1;
    request.scope = inner;
    EXPECT_EQ(found(), (std::vector<NPortDevice*>{inner, deep}));
}

TEST_F(FindInProgram, OneHitPerObjectUnlessAllMatchesAreAsked) {
    // A first search whose result is dropped: the second must give the same four hits, so nothing
    // may be carried over from one run to the next.
    found();
    findInScope(program, engine);
    ASSERT_EQ(hits.hits.size(), 4u);
    EXPECT_EQ(hits.hits[0].text, "Amp");
    hits.hits.clear();
    request.oneHitPerObject = false;
    findInScope(program, engine);
    // A lower bound, since objects may offer further matching texts. The extra hit that matters is
    // "amp in", right after "Amp".
    ASSERT_GE(hits.hits.size(), 5u);
    EXPECT_EQ(hits.hits[0].text, "Amp");
    EXPECT_EQ(hits.hits[1].text, "amp in") << "the second text of the same object";
}

TEST_F(FindInProgram, TheKindFilterDecidesWhichObjectsAreSearched) {
    FindEngine fresh;
    fresh.findDlgBox(&hits);
    fresh.searchStruct(&request);
    findInScope(program, fresh);
    EXPECT_TRUE(hits.hits.empty()) << "a new engine searches no kind";
    // A kind name that is not known is passed over without failing and without stopping
    // "UserObject" from taking effect. Only inner is of that kind.
    fresh.objectsToSearch({"UserObject", "No Such Kind"});
    findInScope(program, fresh);
    ASSERT_EQ(hits.hits.size(), 1u);
    EXPECT_EQ(hits.hits[0].object, inner);
    hits.hits.clear();
    // Adds to the kinds already chosen: the three FakeKind objects join inner, which makes four
    // hits. Replacing the choice would give three.
    fresh.objectsToSearch({"Formula"});
    findInScope(program, fresh);
    EXPECT_EQ(hits.hits.size(), 4u) << "rows add up";
}

TEST_F(FindInProgram, AStopBetweenObjectsEndsTheSearch) {
    // The listener asks to stop once it holds two hits. Of the full order amp, inner, deep,
    // inFunction, the search ends after inner.
    FindHits two(2);
    engine.findDlgBox(&two);
    findInScope(program, engine);
    ASSERT_EQ(two.hits.size(), 2u);
    EXPECT_EQ(two.hits[1].object, inner);
}

}  // namespace
}  // namespace qel
