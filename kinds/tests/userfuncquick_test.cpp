#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "kinds/formula.h"
#include "kinds/tests/kindrun.h"
#include "model/inbuffer.h"
#include "model/inputterm.h"
#include "model/interpsession.h"
#include "model/locuflib.h"
#include "model/outbuffer.h"
#include "model/outputterm.h"
#include "model/rootcontext.h"
#include "model/userfunc.h"
#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/owned.h"
#include "runtime/qdccreate.h"
#include "values/container.h"
#include "values/cstring.h"
#include "values/longint.h"
#include "values/real.h"

namespace qel {
namespace {

UserFunc* half(RootContext* p) { return dynamic_cast<UserFunc*>(p->localFunctions()->getFunctionNamed("Half")); }

class UserFuncQuick : public KindTest {
protected:
    void TearDown() override {
        interpSession().specialBreakpoints = false;
        KindTest::TearDown();
    }

    // The 3.x program of a For Count of 3 feeding the caller's text, which calls Half,
    // whose body is one Formula of the text given over its input A (a Real scalar when
    // typed).
    RootContext* program(const char* caller, const char* body, bool typed) {
        RootContext* p = load(typed ? "userfunccall.qel" : "userfunccallany.qel");
        if (!p) return nullptr;
        setFormulaText(p, 1, caller);
        static_cast<Formula*>(half(p)->deviceAt(0))->function(body);
        return p;
    }
};

std::string userfuncquickShown(const Container* value) {
    if (!value) return "nil";
    char number[40];
    std::snprintf(number, sizeof number, "%.17g", const_cast<Container*>(value)->realValue());
    return std::string(value->class_()->className()) + " " + value->name() + " " + number;
}

std::string marked(const NPortDevice* d) { return d->hasExecutedFlag() ? " executed" : ""; }

// What a user can see of a run and of the function it leaves: the values shown, the
// error and its object, the caller's value, and each of the function's objects with its
// pins' values and its executed mark.
std::vector<std::string> seen(RootContext* p, std::vector<std::string> log, int failed) {
    if (failed) {
        const auto* source = dynamic_cast<const NPortDevice*>(errorState.errorSource);
        const NPortDevice* where = source ? source->context() : nullptr;
        log.push_back("error " + std::to_string(failed) + " at " + (source ? source->name() : "?") + " in " +
                      (where ? where->name() : "?"));
    }
    const NPortDevice* caller = p->deviceAt(1);
    log.push_back("caller -> " + userfuncquickShown(caller->outputAt(1)->signal()));
    UserFunc* f = half(p);
    const InBuffer* in = f->inputBufferAt(1);
    NPortDevice* body = f->deviceAt(0);
    const OutBuffer* out = f->outputBufferAt(1);
    log.push_back("in " + userfuncquickShown(in->outputAt(1)->signal()) + marked(in));
    log.push_back("body " + userfuncquickShown(body->inputAt(1)->signal()) + " -> " + userfuncquickShown(body->outputAt(1)->signal()) +
                  marked(body));
    log.push_back("out " + userfuncquickShown(out->inputAt(1)->signal()) + (out->wasPinged() ? " pinged" : "") + marked(out));
    log.push_back(f->isExecuting() ? "executing" : "idle");
    return log;
}

// Each body run with the calls after the first taken in place, and run whole on the
// interpretive engine (a special-breakpoint search, finding none, keeps every call
// whole): what is seen is the same, results, errors and the values left on the pins.
TEST_F(UserFuncQuick, ACallInPlaceLeavesWhatAWholeCallLeaves) {
    const struct {
        const char* caller;
        const char* body;
        bool typed;
    } cases[] = {
        {"Half(i)", "A*0.5 + 1", true},
        {"Half(i)", "A*0.5 + 1", false},
        {"Half(i*1.5)", "A*0.5 + 1", false},
        {"Half(i*1.5)", "(1 - A)/4 - A*A", true},
        // Arguments of two kinds and names in turn.
        {"Half(i) + Half(i*1.5)", "A*0.5 + 1", true},
        {"Half(i) + Half(i*1.5)", "A/2", false},
        {"Half(i*1.5) + Half(2.5)", "A + 1", false},
        // The second call divides by zero, the third overflows.
        {"Half(i)", "A/(A - 1)", true},
        {"Half(i*1.5)", "A*1e308*(A - 1)", false},
        // Built-in functions; log of 0 on the second call, sqrt of -1 on the third.
        {"Half(i)", "sqrt(A) + 1", true},
        {"Half(i)", "sin(A) + abs(A)*cos(A)", false},
        {"Half(1 - i)", "log(A) + 1", true},
        {"Half(1 - i)", "sqrt(A) + 1", false},
        // The caller's arguments: a divisor of 0 on the second call, a count refused.
        {"Half(1/(i - 1))", "A*0.5 + 1", false},
        {"Half(i) + Half(i, 2)", "A*0.5 + 1", true},
        // What the arithmetic on doubles does not take.
        {"Half(i*1.5)", "A > 1", false},
        {"Half(i*1.5)", "A = A + 1", false},
    };
    for (const auto& c : cases) {
        std::vector<std::vector<std::string>> ways;
        for (const bool whole : {false, true}) {
            RootContext* p = program(c.caller, c.body, c.typed);
            ASSERT_NE(p, nullptr);
            interpSession().specialBreakpoints = whole;
            const int failed = runInMode(p, COMPAT_3X);
            interpSession().specialBreakpoints = false;
            ways.push_back(seen(p, std::move(script.log), failed));
            script.log.clear();
        }
        EXPECT_EQ(ways[0], ways[1]) << c.caller << " over " << c.body << (c.typed ? " typed" : "");
    }
}

// After a run, a call keeps the containers the function holds and changes their values;
// an argument the input refuses raises as a whole call does and leaves them as they were.
// Both bodies answer 3 for 4.
class UserFuncQuickBody : public UserFuncQuick, public testing::WithParamInterface<const char*> {};

TEST_P(UserFuncQuickBody, ACallInPlaceKeepsTheFunctionsContainers) {
    RootContext* p = program("Half(i*1.5)", GetParam(), true);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(runInMode(p, COMPAT_3X), 0);
    UserFunc* f = half(p);
    Container* held = f->inputBufferAt(1)->outputAt(1)->signal();
    Owned<Container> four(static_cast<Real*>(Real::new_())->realValue(4));
    Container* area[1] = {four.get()};
    Owned<Container> value;
    // Outside a run, only a call in place can answer.
    int failed = 0;
    escGuard([&] { value.reset(f->callFromFormula(nullptr, area, 1)); }, [&](int raised) { failed = raised; });
    errClear();
    if (!area[0]) (void)four.release();  // the function's from then on
    ASSERT_EQ(failed, 0);
    ASSERT_NE(value.get(), nullptr);
    EXPECT_EQ(value->realValue(), 3);
    EXPECT_EQ(area[0], nullptr);
    EXPECT_EQ(f->inputBufferAt(1)->outputAt(1)->signal(), held);
    EXPECT_EQ(held->realValue(), 4);
    EXPECT_EQ(f->outputSignalAt(1)->realValue(), 3);
    // The next value goes into the caller's own scalar of the same kind and name.
    static_cast<Real*>(value.get())->realValue(0);
    Container* again[1] = {static_cast<Real*>(Real::new_())->realValue(4)};
    Container* into = f->callFromFormulaInto(nullptr, again, 1, value.get());
    Owned<Container> made(into == value.get() ? nullptr : into);
    EXPECT_EQ(into, value.get());
    EXPECT_EQ(value->realValue(), 3);
    EXPECT_EQ(again[0], nullptr);

    Owned<Container> word(static_cast<CString*>(CString::new_())->strValue("four"));
    Container* refused[1] = {word.get()};
    int code = 0;
    escGuard([&] { value.reset(f->callFromFormula(nullptr, refused, 1)); }, [&](int raised) { code = raised; });
    EXPECT_EQ(code, 464);
    EXPECT_EQ(refused[0], word.get());
    EXPECT_EQ(f->inputAt(1)->signal(), nullptr);
    EXPECT_EQ(f->inputBufferAt(1)->outputAt(1)->signal(), held);
    EXPECT_EQ(held->realValue(), 4);
    errClear();
}

// A value sharing the data of the function's answer keeps its own when a call in place
// gives the answer the next value, as a whole call would leave it.
TEST_P(UserFuncQuickBody, AValueSharingTheAnswersDataKeepsItsOwn) {
    RootContext* p = program("Half(i*1.5)", GetParam(), true);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(runInMode(p, COMPAT_3X), 0);
    UserFunc* f = half(p);
    Container* held = f->inputBufferAt(1)->outputAt(1)->signal();
    Container* answer = f->deviceAt(0)->outputAt(1)->signal();
    const double before = answer->realValue();
    Owned<Container> sharer(Container::makeContainerWrapperFor(qdcRetain(const_cast<QDC*>(answer->qdp()))));
    Owned<Container> spare(static_cast<Real*>(Real::new_())->realValue(0));
    spare->name(answer->name());
    Owned<Container> four(static_cast<Real*>(Real::new_())->realValue(4));
    four->name(held->name());
    Container* lent[1] = {four.get()};
    EXPECT_EQ(f->callFromFormulaLent(lent, 1, spare.get()), spare.get());
    EXPECT_EQ(spare->realValue(), 3);
    EXPECT_EQ(f->deviceAt(0)->outputAt(1)->signal(), answer);
    EXPECT_EQ(answer->realValue(), 3);
    EXPECT_EQ(sharer->realValue(), before);
}

// A caller's own value lent to the call stays the caller's, unchanged; one the input
// would convert is not taken, and the caller goes the whole way with a copy.
TEST_P(UserFuncQuickBody, ALentArgumentStaysTheCallers) {
    RootContext* p = program("Half(i*1.5)", GetParam(), true);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(runInMode(p, COMPAT_3X), 0);
    UserFunc* f = half(p);
    Container* held = f->inputBufferAt(1)->outputAt(1)->signal();
    Owned<Container> spare(static_cast<Real*>(Real::new_())->realValue(0));
    spare->name(held->name());

    Owned<Container> four(static_cast<Real*>(Real::new_())->realValue(4));
    four->name(held->name());
    Container* lent[1] = {four.get()};
    EXPECT_EQ(f->callFromFormulaLent(lent, 1, spare.get()), spare.get());
    EXPECT_EQ(spare->realValue(), 3);
    EXPECT_EQ(lent[0], four.get());
    EXPECT_EQ(four->realValue(), 4);
    EXPECT_EQ(held->realValue(), 4);
    EXPECT_EQ(f->inputAt(1)->signal(), nullptr);

    Owned<Container> whole(LongInt::new_()->longValue(2));
    whole->name(held->name());
    Container* converted[1] = {whole.get()};
    EXPECT_EQ(f->callFromFormulaLent(converted, 1, spare.get()), nullptr);
    EXPECT_EQ(converted[0], whole.get());
    EXPECT_TRUE(whole->isLongInt());
    EXPECT_EQ(whole->alternates(), nullptr);
    EXPECT_EQ(held->realValue(), 4);
    EXPECT_EQ(spare->realValue(), 3);
}

// A lent value takes the held one's place under the same name alone, the text compared
// where either has one of its own (the held one answers its class's); any other goes
// the whole way, nothing taken.
TEST_P(UserFuncQuickBody, ALentArgumentOfAnotherNameIsNotTaken) {
    const struct {
        const char* name;  // nil: none of its own
        bool taken;
    } cases[] = {{nullptr, true}, {"Real", true}, {"real", false}, {"A", false}};
    ASSERT_STREQ(Real::classRecord()->className(), "Real");
    for (const auto& c : cases) {
        const std::string what = c.name ? c.name : "nil";
        RootContext* p = program("Half(i*1.5)", GetParam(), true);
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(runInMode(p, COMPAT_3X), 0);
        UserFunc* f = half(p);
        Container* held = f->inputBufferAt(1)->outputAt(1)->signal();
        ASSERT_STREQ(held->name(), "Real");
        Owned<Container> spare(static_cast<Real*>(Real::new_())->realValue(0));
        Owned<Container> four(static_cast<Real*>(Real::new_())->realValue(4));
        if (c.name) four->name(c.name);
        Container* lent[1] = {four.get()};
        const double before = held->realValue();
        EXPECT_EQ(f->callFromFormulaLent(lent, 1, spare.get()), c.taken ? spare.get() : nullptr) << what;
        EXPECT_EQ(held->realValue(), c.taken ? 4 : before) << what;
        EXPECT_EQ(four->realValue(), 4) << what;
    }
}

// A function changed since its body was found ready is not run on what was found then:
// an object or an input added leaves the body no longer the whole call, a body whose
// output is renamed no longer answers on it, and an input that now asks for an array
// refuses the scalar as a whole call does. Nothing is taken or changed.
TEST_P(UserFuncQuickBody, AFunctionChangedSinceItsBodyWasFoundIsNotRunInPlace) {
    const struct {
        const char* edit;
        void (*make)(UserFunc*);
        int raised;
    } cases[] = {
        {"object added", [](UserFunc* f) { f->addDevice(Formula::new_()->function("2")); }, 0},
        {"input added", [](UserFunc* f) { f->addDataInputAt("B", 2); }, 0},
        {"result renamed",
         [](UserFunc* f) {
             OutputTerm* result = f->deviceAt(0)->outputAt(1);
             result->unlock();
             result->name("X");
         },
         0},
        {"array asked", [](UserFunc* f) { f->inputAt(1)->requireShape(SHAPE_ARRAY_1D); }, 413},
    };
    for (const auto& c : cases) {
        RootContext* p = program("Half(i*1.5)", GetParam(), true);
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(runInMode(p, COMPAT_3X), 0);
        UserFunc* f = half(p);
        Container* held = f->inputBufferAt(1)->outputAt(1)->signal();
        const double before = held->realValue();
        c.make(f);
        Owned<Container> spare(static_cast<Real*>(Real::new_())->realValue(0));
        Owned<Container> four(static_cast<Real*>(Real::new_())->realValue(4));
        Container* lent[1] = {four.get()};
        Container* answer = nullptr;
        int code = 0;
        escGuard([&] { answer = f->callFromFormulaLent(lent, 1, spare.get()); }, [&](int raised) { code = raised; });
        errClear();
        EXPECT_EQ(answer, nullptr) << c.edit;
        EXPECT_EQ(code, c.raised) << c.edit;
        EXPECT_EQ(lent[0], four.get());
        EXPECT_EQ(four->realValue(), 4);
        EXPECT_EQ(held->realValue(), before) << c.edit;
        EXPECT_EQ(spare->realValue(), 0) << c.edit;
        EXPECT_EQ(f->inputAt(1)->signal(), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(Bodies, UserFuncQuickBody, testing::Values("A*0.5 + 1", "sqrt(A) + 1"));

}  // namespace
}  // namespace qel
