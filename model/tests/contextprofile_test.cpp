/*
 * Tests what a program reports about itself: profile rows, object fingerprints, call graph lines,
 * documentation and search hits. SetUp builds one small tree of contexts and functions and sets
 * run counts and times by hand, so nothing is executed and every expected figure can be worked out
 * from those calls. The profile tests read the resulting record column by column, with rows in the
 * order Main, Inner, Inner/Deep, F1, F2 when all are asked for. The debug level is global and
 * decides whether objects are counted.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "model/context.h"
#include "model/inputterm.h"
#include "model/ipfiler.h"
#include "model/outputterm.h"
#include "model/rootcontext.h"
#include "model/tests/everyhit.h"
#include "model/tests/modeltesting.h"
#include "model/tests/profilerows.h"
#include "model/userfunc.h"
#include "runtime/errors.h"
#include "runtime/memstream.h"
#include "runtime/owned.h"
#include "runtime/strarray.h"
#include "runtime/testsupport/raised.h"
#include "values/container.h"
#include "values/record.h"

namespace qel {
namespace {

// The object comes from new_ and not from the fixture's make, so the caller adds it to a parent
// straight away.
Context* userObject(const char* name) {
    Context* c = Context::new_();
    c->name(name);
    c->optMask(0x0300);
    return c;
}

// Main holds Inner, which holds Deep; F1 and F2 are local functions.
class ContextProfile : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        IPFiler::bindClasses(programKindClassNamed);
        program = make<RootContext>();
        inner = userObject("Inner");
        program->addDevice(inner);
        deep = userObject("Deep");
        inner->addDevice(deep);
        deep->addDevice(FakeKind::new_());
        for (const char* name : {"F1", "F2"}) {
            UserFunc* f = UserFunc::new_();
            f->name(name);
            f->IDNumber(-1);
            program->addLocalUF(f);
            functions.push_back(f);
        }
        // F2 gets one object and F1 none, which tells the two apart in the object counts.
        functions[1]->addDevice(FakeKind::new_());
        // Main ran once for 2 s, Inner never (0.5 s charged), Deep twice in no time, F1
        // three times for 1.5 s; F2 never.
        program->incrementExecutionCounter();
        // Times are added in microseconds, while the profile shows seconds.
        program->addTimeToTotal(2e6);
        inner->addTimeToTotal(0.5e6);
        deep->incrementExecutionCounter();
        deep->incrementExecutionCounter();
        for (int i = 0; i < 3; ++i) functions[0]->incrementExecutionCounter();
        functions[0]->addTimeToTotal(1.5e6);
    }
    // The debug level would otherwise leak into the next test and change its counts. The classes
    // stay bound until the base teardown is done.
    void TearDown() override {
        errorState.debugLevel = 0;
        ModelTest::TearDown();
        IPFiler::unbindClasses();
    }
    // The fixture owns the latest record, and the next call destroys it. Copy the columns you
    // need, as field does, before asking for another profile.
    Record* profile(bool all) {
        rows.reset(static_cast<Record*>(program->getProfileData(all)));
        return rows.get();
    }

    RootContext* program = nullptr;
    Context* inner = nullptr;
    Context* deep = nullptr;
    std::vector<UserFunc*> functions;
    Owned<Record> rows;
};

TEST_F(ContextProfile, RowsForWhatRanWithTimesAgainstTheWhole) {
    // 2 + 0.5 + 0 + 1.5 seconds.
    EXPECT_DOUBLE_EQ(program->totalExecTime(), 4.0);
    EXPECT_EQ(program->numLocUFs(), 2);
    // Only Inner counts here, since Deep lies one level further down.
    EXPECT_EQ(program->numLocDevices(), 1);
    Record* ran = profile(false);
    // Inner never ran but Deep inside it did.
    EXPECT_EQ(names(ran), (std::vector<std::string>{"Main", "Inner/Deep", "F1"}));
    EXPECT_EQ(field<double>(ran, "# Executions"), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(field<double>(ran, "Time(sec)"), (std::vector<double>{2, 0, 1.5}));
    // Shares are taken of all 4 seconds: 2 / 4 is 50 and 1.5 / 4 is 37.5. They add up to 87.5
    // because Inner's 0.5 seconds belong to the whole although Inner has no row.
    EXPECT_EQ(field<double>(ran, "% Time"), (std::vector<double>{50, 0, 37.5}));
    EXPECT_EQ(field<std::int32_t>(ran, "# Objects"), (std::vector<std::int32_t>{0, 0, 0}))
        << "the counts need a debug level";
    Record* all = profile(true);
    EXPECT_EQ(names(all), (std::vector<std::string>{"Main", "Inner", "Inner/Deep", "F1", "F2"}));
    const std::vector<std::int32_t> ids = field<std::int32_t>(all, "id");
    EXPECT_NE(ids[0], ids[1]);
}

TEST_F(ContextProfile, ObjectCountsAndChecksumsWithADebugLevel) {
    errorState.debugLevel = 1;
    Record* all = nullptr;
    const Raised r = raised([&] { all = profile(true); });
    ASSERT_EQ(r.code, 0) << r.message;
    // Direct objects only: Main holds Inner, Inner holds Deep, and Deep and F2 hold one plain
    // object each.
    EXPECT_EQ(field<std::int32_t>(all, "# Objects"), (std::vector<std::int32_t>{1, 1, 1, 0, 1}));
    // Here nested objects count too: Main has Inner, Deep and Deep's object, which makes 3, and
    // Inner has the last two.
    EXPECT_EQ(field<std::int32_t>(all, "# Objects(all)"), (std::vector<std::int32_t>{3, 2, 1, 0, 1}));
    const std::vector<std::int32_t> before = field<std::int32_t>(all, "crc");
    deep->deviceAt(0)->addInput()->name("A");
    const std::vector<std::int32_t> after = field<std::int32_t>(profile(true), "crc");
    // Row 2 is Inner/Deep, whose object gained a pin. Row 3 is F1, which the change does not
    // touch.
    EXPECT_NE(before[2], after[2]) << "a change inside shows in its context's checksum";
    EXPECT_EQ(before[3], after[3]);
}

TEST_F(ContextProfile, ClearingAndAProgramThatNeverRan) {
    // One call on the program must reach the nested contexts and the local functions as well.
    program->clearProfilerStats();
    EXPECT_EQ(deep->execCount(), 0);
    EXPECT_EQ(functions[0]->execCount(), 0);
    EXPECT_EQ(functions[0]->execTime(), 0);
    EXPECT_DOUBLE_EQ(program->totalExecTime(), 0);
    EXPECT_EQ(profile(false)->curNumElements(), 0);
    // All five rows remain, and a total of zero must give shares of 0 and not the result of a
    // division by zero.
    EXPECT_EQ(field<double>(profile(true), "% Time"), (std::vector<double>(5, 0.0))) << "no time: no share";
}

// What changes the fingerprint of an object and what leaves it.
TEST_F(ContextProfile, TheFingerprintFollowsSettingsPinsAndLines) {
    // The three objects have equal pins, so moving the line from a to b changes nothing but the
    // source object.
    Context* holder = make<Context>();
    FakeKind* a = FakeKind::new_();
    FakeKind* b = FakeKind::new_();
    FakeKind* c = FakeKind::new_();
    for (FakeKind* d : {a, b, c}) {
        holder->addDevice(d);
        d->addInput()->name("A");
        d->addOutput()->name("X");
    }
    c->connectInputTo(1, a, 1);
    const std::uint32_t base = c->computeCRC();
    // Each undo brings the object back to the base fingerprint, so that every case is measured
    // alone. The name and the help link need none, because the fingerprint ignores them.
    const struct {
        const char* what;
        std::function<void()> change, undo;
        bool changes;
    } cases[] = {
        {"the name", [&] { c->name("Other"); }, [] {}, false},
        {"the help link", [&] { c->helpLink("elsewhere"); }, [] {}, false},
        {"the description",
         [&] {
             Owned<StrArray> lines(StrArray::new_());
             lines->addStr("why");
             c->description(lines.release());
         },
         [&] { c->description(nullptr); }, true},
        {"an output's name", [&] { c->outputAt(1)->name("Y"); }, [&] { c->outputAt(1)->name("X"); }, true},
        {"an input's required type", [&] { c->inputAt(1)->requireType(EVAL_REAL); },
         [&] { c->inputAt(1)->requireType(EVAL_ANY); }, true},
        {"the line's source", [&] { c->disconnectInput(1)->connectInputTo(1, b, 1); },
         [&] { c->disconnectInput(1)->connectInputTo(1, a, 1); }, true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        k.change();
        EXPECT_EQ(c->computeCRC() != base, k.changes);
        k.undo();
    }
}

TEST_F(ContextProfile, CallGraphLinesAndSignatures) {
    UserFunc* f = functions[1];
    f->addInput()->name("a");
    f->addInput()->name("b");
    EXPECT_EQ(f->decoratedStringForFunc(), "F2(a, b)");
    EXPECT_EQ(functions[0]->decoratedStringForFunc(), "F1( )");
    const std::string line = functions[0]->callGraphInfo();
    // F1 has no objects and no callers yet. Binding a caller below turns the last part into a call
    // count.
    EXPECT_EQ(line, "F1: is NOT inferred, is NOT compiled [0 devs, 0 tot context devs] , (NO Callers)");
    FakeKind* caller = FakeKind::new_();
    program->addDevice(caller);
    functions[0]->bind(caller);
    EXPECT_NE(functions[0]->callGraphInfo().find(", (1 call)"), std::string::npos);
    // Unbound again so that F1 no longer lists the caller when the fixture is torn down.
    functions[0]->unbind(caller);
}

// A secured function documents its heading and a notice, nothing of its inside; an
// open context documents itself, then each of its objects after a line of dashes.
TEST_F(ContextProfile, ASecuredFunctionDocumentsOnlyItsHeading) {
    auto documented = [](NPortDevice* d) {
        Owned<MemStream> out(MemStream::new_());
        d->documentTo(out.get());
        // The text is copied out because the stream is gone when the lambda returns.
        return std::string(out->readBuffer());
    };
    UserFunc* f = functions[1];
    f->isSecured(true);
    EXPECT_EQ(documented(f), "\n--------------------------------------------------\nF1: F2\n"
                             " <Secured UserFunction, no documentation generated>\n");
    f->isSecured(false);
    const std::string open = documented(f);
    // Searching backwards from position 0 can only match at the very start, so this checks a
    // prefix.
    EXPECT_EQ(open.rfind("\n--------------------------------------------------\nF1: F2\n", 0), 0u) << open;
    EXPECT_NE(open.find(documented(f->deviceAt(0))), std::string::npos) << "its object follows";
}

// Find takes a context's own objects before the contexts inside it, enters those only
// when asked to, and stops as soon as the finder has enough.
TEST_F(ContextProfile, FindSearchesObjectsBeforeTheContextsInside) {
    FakeKind* pin = FakeKind::new_();
    pin->name("Pin");
    program->addDevice(pin);
    // A limit of 0 means no limit, as the first two searches show.
    auto found = [&](bool subContexts, std::size_t most) {
        EveryHitSearch search("IN", most);
        search.request.nestedUserObjects = subContexts;
        program->findUsing(&search.finder, nullptr, nullptr, nullptr);
        // In the order first found; an object may match by more than one property.
        std::vector<NPortDevice*> objects;
        // Keeps the first hit of each object, so the list shows the order of the visit.
        for (const auto& r : search.hits.hits)
            if (std::find(objects.begin(), objects.end(), r.object) == objects.end()) objects.push_back(r.object);
        return objects;
    };
    // "IN" matches without regard to case: Main, Pin and Inner contain it, Deep, F1 and F2 do not.
    // Pin comes before Inner although Inner was added first.
    EXPECT_EQ(found(true, 0), (std::vector<NPortDevice*>{program, pin, inner}));
    // Inner is missing although it lies directly in Main, so a context's own properties are
    // searched only when it is entered.
    EXPECT_EQ(found(false, 0), (std::vector<NPortDevice*>{program, pin}));
    EXPECT_EQ(found(true, 1), (std::vector<NPortDevice*>{program}));
}

}  // namespace
}  // namespace qel
