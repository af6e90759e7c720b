/*
 * Drives the root class through small subclasses whose instances are made, copied, transformed,
 * asked about themselves and freed. A test gives back what it got from new_, newNoInit or copy by
 * calling free itself. Failures arrive as raises: raisedCode runs a callable and yields the number
 * raised, while the message stays behind in the shared errorState, so the tests that read it
 * finish with errClear. The static counters initCount and freed outlive instances and tests, so a
 * test zeroes them before it relies on them.
 */
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/msgruntime.h"
#include "runtime/scmemory.h"
#include "runtime/sctext.h"
#include "runtime/testsupport/allocationfailures.h"
#include "runtime/testsupport/raised.h"

namespace qel {
namespace {

class Point : public Object {
    QEL_CLASS(Point, Object)
public:
    Object* initialize() override {
        super::initialize();
        ++initCount;
        return nullptr;  // new answers the instance whatever initialize answers
    }
    static int initCount;
    long x = 0;
    long y = 0;
};
int Point::initCount = 0;
// The string holds one letter for each instance field the class adds, in order: x and y give "ll",
// and the static initCount has none. It has to change together with the fields.
QEL_DEFINE_CLASS(Point, "ll");

class Point3 : public Point {
    QEL_CLASS(Point3, Point)
public:
    long z = 0;
};
QEL_DEFINE_CLASS(Point3, "l");

class Label : public Object {
    QEL_CLASS(Label, Object)
public:
    // A double stands where Point has its first long, so the two layouts already disagree at the
    // first added field.
    double size = 0;
};
QEL_DEFINE_CLASS(Label, "d");

// Takes a part in initialize, then fails.
class HalfMade : public Object {
    QEL_CLASS(HalfMade, Object)
public:
    Object* initialize() override {
        super::initialize();
        // The part is taken before the raise, so the unfinished instance owns memory that has to
        // be given back through its own free.
        part = sc_strdup("taken before the failure");
        errorNumberWithStr(700, "half.qel");
    }
    // The part goes back before the base class releases the instance, because no field may be
    // touched after super::free.
    Object* free() override {
        part = static_cast<char*>(sc_free(part));
        ++freed;
        return super::free();
    }
    // Static, because the instance is gone by the time a test looks at the count.
    static inline int freed = 0;
    char* part = nullptr;
};
QEL_DEFINE_CLASS(HalfMade, "*");

TEST(Object, NewAnswersTheInstanceAndRunsInitializeOnce) {
    Point::initCount = 0;
    Point* p = Point::new_();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->class_(), Point::classRecord());
    EXPECT_EQ(Point::initCount, 1);
    // newNoInit skips initialize, so the counter stays at 1; new_ on the class record runs it
    // again and brings it to 2.
    Point* q = Point::newNoInit();
    EXPECT_EQ(Point::initCount, 1);
    auto* viaRecord = Point::classRecord()->new_();
    EXPECT_EQ(Point::initCount, 2);
    p->free();
    q->free();
    viaRecord->free();
}

TEST(Object, AnInitializeThatRaisesFreesTheHalfMadeInstance) {
    const std::pair<const char*, std::function<void()>> makers[] = {
        {"new", [] { HalfMade::new_(); }},
        {"new through the class record", [] { HalfMade::classRecord()->new_(); }},
    };
    for (const auto& [name, make] : makers) {
        HalfMade::freed = 0;
        EXPECT_EQ(raisedCode(make), 700) << name;
        // The raise keeps the maker from handing out a pointer, so the test could not free the
        // instance itself. Exactly 1 shows that it was neither left behind nor freed twice.
        EXPECT_EQ(HalfMade::freed, 1) << name;
    }
    errClear();
}

TEST(Object, RunningOutOfMemoryForTheTextsOfARaiseLeavesNothing) {
    Point* p = Point::new_();
    const std::pair<const char*, std::function<void()>> raises[] = {
        {"two texts", [&] { p->errorNumberWithStrWithStr(464, "first", "second"); }},
        {"three texts", [&] { p->errorNumberWithStrWithStrWithStr(464, "first", "second", "third"); }},
        {"number and text", [&] { p->errorNumberWithIntWithStr(464, 12, "second"); }},
        {"hex and text", [&] { p->errorNumberWithHexWithStr(464, 0x1f, "second"); }},
    };
    for (const auto& [name, raise] : raises) {
        SCOPED_TRACE(name);
        // The answer has to be positive, so that a raise which allocates nothing cannot pass
        // without a failure having been tried.
        EXPECT_GT(expectEachAllocationFailureRaises(raise, 464), 0);
    }
    p->free();
}

TEST(Object, CopyIsFieldByFieldWithoutInitialize) {
    Point* p = Point::new_();
    p->x = 3;
    p->y = 4;
    // Zeroed after new_ has already counted once, so that the 0 expected below speaks of copy
    // alone.
    Point::initCount = 0;
    auto* c = static_cast<Point*>(p->copy());
    EXPECT_NE(c, p);
    EXPECT_EQ(c->class_(), Point::classRecord());
    EXPECT_EQ(c->x, 3);
    EXPECT_EQ(c->y, 4);
    EXPECT_EQ(Point::initCount, 0);
    c->free();
    p->free();
}

TEST(Object, TransformIntoLongerLayoutKeepsCommonFields) {
    // A class's layout is its superclass's followed by the fields it adds.
    EXPECT_STREQ(Point::classRecord()->ivarTypes(), "#ll");
    EXPECT_STREQ(Point3::classRecord()->ivarTypes(), "#lll");
    Point* p = Point::new_();
    p->x = 7;
    p->y = 8;
    // Carry on with the answer only: p and then t are given up when they are transformed, and just
    // the last object is freed at the end.
    auto* t = static_cast<Point3*>(p->transformInto(Point3::classRecord()));
    EXPECT_EQ(t->class_(), Point3::classRecord());
    EXPECT_EQ(t->x, 7);
    EXPECT_EQ(t->y, 8);
    // The shorter layout "#ll" has nothing to fill z with, so it starts at zero.
    EXPECT_EQ(t->z, 0);
    // The way back works too, since "#ll" is the common start of both layouts; z is dropped and y
    // is still 8.
    auto* back = static_cast<Point*>(t->transformInto(Point::classRecord()));
    EXPECT_EQ(back->class_(), Point::classRecord());
    EXPECT_EQ(back->y, 8);
    back->free();
}

TEST(Object, TransformIntoMismatchedLayoutIsRefused) {
    Point* p = Point::new_();
    p->x = 1;
    EXPECT_EQ(raisedCode([&] { p->transformInto(Label::classRecord()); }), 999);
    // The general template takes 50 characters of each text.
    EXPECT_STREQ(errorState.errorMessageBuffer, "Internal Error:  transformInto: requires that instance variables mu");
    // The refusal leaves the object as it was, with its class and fields, so p is still valid and
    // still has to be freed.
    EXPECT_EQ(p->class_(), Point::classRecord());
    EXPECT_EQ(p->x, 1);
    p->free();
    errClear();
}

TEST(Object, Reflection) {
    Point3* p = Point3::new_();
    EXPECT_TRUE(p->isKindOf(Point3::classRecord()));
    EXPECT_TRUE(p->isKindOf(Point::classRecord()));
    EXPECT_TRUE(p->isKindOf(Object::classRecord()));
    Point* base = Point::new_();
    EXPECT_FALSE(base->isKindOf(Point3::classRecord()));
    EXPECT_STREQ(p->name(), "Point3");
    EXPECT_STREQ(Point3::classRecord()->name(), "Point3");
    // A metaclass goes by its class's name with an underscore in front.
    EXPECT_STREQ(Point3::classRecord()->metaclass()->name(), "_Point3");
    EXPECT_EQ(p->allocatedSize(), sizeof(Point3));

    const SelectorId freeId = p->selectorFor("free");
    // Id 0 stands for no selector: an unknown name answers it, and asking for the implementation
    // of Selector(0) gives null instead of raising.
    EXPECT_NE(freeId, 0u);
    EXPECT_EQ(p->selectorFor(freeId), freeId);
    EXPECT_EQ(p->selectorFor("noSuchSelectorEver"), 0u);
    EXPECT_EQ(p->impForUsing(Selector(0), p), nullptr);
    // Lookup by name has to end at the same function that message dispatch finds by id.
    EXPECT_EQ(p->impForUsing("free", p), msgLookup(p, freeId));
    p->free();
    base->free();
}

TEST(Object, MetaclassChainEndsInObject) {
    ClassRecord* root = Object::classRecord()->metaclass();
    // The root metaclass is its own class, which closes the chain. Its superclass is the plain
    // Object record, so class records inherit Object's instance methods as well.
    EXPECT_EQ(root->class_(), root);
    EXPECT_EQ(root->superclass(), Object::classRecord());
    EXPECT_EQ(Point3::classRecord()->metaclass()->class_(), root);
    // Metaclasses inherit in parallel with their classes: Point3 extends Point, so Point3's
    // metaclass extends Point's.
    EXPECT_EQ(Point3::classRecord()->metaclass()->superclass(), Point::classRecord()->metaclass());
}

TEST(Object, PerformPassesZerosAndRefusesUnknownNames) {
    Point* p = Point::new_();
    // Arguments and answers travel as Word, so pointers are cast on the way in and out, and a true
    // answer arrives as 1.
    EXPECT_EQ(p->perform("self"), reinterpret_cast<Word>(p));
    EXPECT_EQ(p->performWith("isKindOf:", reinterpret_cast<Word>(Object::classRecord())), 1);
    EXPECT_EQ(raisedCode([&] { p->perform("noSuchSelectorEver"); }), 999);
    // The selector text is cut after 50 characters. It names the form with several arguments
    // although perform was called with none.
    EXPECT_STREQ(errorState.errorMessageBuffer, "Internal Error:  Invalid selector in Object -perform:with:with:with");
    p->free();
    errClear();
}

TEST(Object, AbstractAndMissingMethodsRaiseTheirNumbers) {
    Point* p = Point::new_();
    struct Case {
        int code;
        const char* message;
        std::function<void()> raise;
    } cases[] = {
        {991, "Internal Error: Class Point should have implemented the 'compare:' method",
         [&] { p->compare(nullptr); }},
        {993, "Internal Error: Class Point has not yet implemented method 'awake'", [&] { p->notImplemented("awake"); }},
        {995, "Internal Error: Class Point Does not recognize selector free", [&] { p->doesNotRecognize("free"); }},
        {401, "Value 12 out of bounds (valid range = [0..9])", [&] { p->boundsErrorRange(12, 0, 9); }},
        {997, "Sorry, feature is under construction", [&] { p->notImplementedYet("plotting"); }},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(raisedCode(c.raise), c.code);
        EXPECT_STREQ(errorState.errorMessageBuffer, c.message);
    }
    // From here on the checks read what the last case left in errorState, so notImplementedYet has
    // to stay at the end of the table.
    EXPECT_EQ(errorState.errorSource, Point::classRecord());  // notImplementedYet raises in the class's name
    ASSERT_EQ(errorInfoLines().size(), 1u);
    EXPECT_NE(errorInfoLines()[0].find(" to plotting.   :-)"), std::string::npos);
    p->free();
    errClear();
}

TEST(Object, FreeOfAnUnboundObjectIsRefused) {
    // Built by its constructor and not by new_, so no class is bound to it. Were free to go ahead,
    // it would release memory on the stack.
    Point unbound;
    EXPECT_EQ(raisedCode([&] { unbound.free(); }), 999);
    EXPECT_STREQ(errorState.errorMessageBuffer, "Internal Error:  Attempt to free nil or freed object");
    errClear();
}

TEST(Object, DebugModeToggles) {
    Point* p = Point::new_();
    // Toggling does not remember the level: 3 goes to off, and the next toggle gives 1, not 3.
    errorState.debugLevel = 3;
    p->toggleDebugMode();
    EXPECT_FALSE(p->debugModeEnabled());
    p->toggleDebugMode();
    EXPECT_EQ(errorState.debugLevel, 1);
    EXPECT_TRUE(p->debugModeEnabled());
    // The level is shared state, so it is put back for the tests that follow.
    errorState.debugLevel = 0;
    p->free();
}

}  // namespace
}  // namespace qel
