/*
 * Exercises the message runtime from class binding and one-time initialisation to sends by
 * selector name or id and the method cache behind them. The small classes near the top get their
 * records from QEL_DEFINE_CLASS, while the late and unlisted ones write classRecord() by hand, so
 * that a test decides when, or whether, they register. The initialisation log, selector table,
 * class registry and error state outlive a single test, so tests clear the log before reading it
 * and call errClear() after a raise. Sends expected to raise run inside raised() or raisedCode(),
 * and calls expected to abort run as death tests.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "runtime/classrecord.h"
#include "runtime/classregistry.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/methodcache.h"
#include "runtime/msgruntime.h"
#include "runtime/testsupport/raised.h"

namespace qel {
namespace {

// Class names in the order their initialize ran. A class initialises once in a process, so
// clearing this log does not make an earlier class write to it again.
std::vector<std::string> initOrder;

class InitBase : public Object {
    QEL_CLASS(InitBase, Object)
public:
    static void initializeClass() { initOrder.push_back("InitBase"); }
    int answer() { return 42; }
};
QEL_DEFINE_CLASS(InitBase, nullptr, QEL_METHOD("answer", &InitBase::answer),
                 QEL_CLASS_METHOD("initialize", &InitBase::initializeClass));

class InitDerived : public InitBase {
    QEL_CLASS(InitDerived, InitBase)
public:
    static void initializeClass() { initOrder.push_back("InitDerived"); }
};
QEL_DEFINE_CLASS(InitDerived, nullptr, QEL_CLASS_METHOD("initialize", &InitDerived::initializeClass));

// Defines no initialize of its own, so a look-up from here would reach InitBase's and log
// "InitBase" a second time if the runtime ran inherited ones.
class InitInheriting : public InitBase {
    QEL_CLASS(InitInheriting, InitBase)
};
QEL_DEFINE_CLASS(InitInheriting, nullptr);

class Counter : public Object {
    QEL_CLASS(Counter, Object)
public:
    // Returns the receiver, so a send's result word can be compared with the object's own address.
    Counter* addTo(long a, long b) {
        total += a + b;
        return this;
    }
    long total = 0;
};
QEL_DEFINE_CLASS(Counter, "l", QEL_METHOD("add:to:", &Counter::addTo));

// Needs InitBase and InitDerived to be unused so far in the process; otherwise their entries would
// have been logged before the clear and the expected pair would not appear.
TEST(MsgRuntime, FirstUseInitialisesSuperclassFirstAndOnlyOnce) {
    initOrder.clear();
    InitDerived* obj = InitDerived::new_();
    EXPECT_EQ(msgSend(obj, "answer"), 42);
    EXPECT_EQ(initOrder, (std::vector<std::string>{"InitBase", "InitDerived"}));
    msgSend(obj, "answer");
    msgSend(InitDerived::classRecord(), "name");
    EXPECT_EQ(initOrder.size(), 2u);
    obj->free();
}

TEST(MsgRuntime, InheritedClassInitializeIsNotRunAgain) {
    // Brings InitBase's own initialisation forward, so that an entry logged after the clear could
    // only come from using InitInheriting.
    msgSend(InitBase::classRecord(), "name");
    initOrder.clear();
    InitInheriting* obj = InitInheriting::new_();
    msgSend(obj, "answer");
    EXPECT_TRUE(initOrder.empty());
    // An empty log alone could also mean that the class was never reached. The flag, kept on the
    // metaclass, shows that it counts as initialised although no initialize ran for it.
    EXPECT_TRUE(InitInheriting::classRecord()->metaclass()->flags() & ClassRecord::Initialized);
    obj->free();
}

TEST(MsgRuntime, SelectorIdsFollowInterningOrder) {
    // Ids are checked relative to this one, because how many selectors exist already depends on
    // the classes registered so far. If it were 200, the two new ones would get 201 and 202.
    const SelectorId last = msgLastSelectorId;
    SelectorEntry* a = msgInternSelector("freshSelectorA:");
    SelectorEntry* b = msgInternSelector("freshSelectorB");
    EXPECT_EQ(a->id, last + 1);
    EXPECT_EQ(b->id, last + 2);
    EXPECT_EQ(msgInternSelector("freshSelectorA:"), a);
    EXPECT_EQ(msgFindSelector("noSuchSelectorEver"), nullptr);
    EXPECT_EQ(msgSelectorIdForName("freshSelectorB"), b->id);
    // A selector that already holds an id is not taken as a name: it gives 0, the same answer as
    // an unknown name.
    EXPECT_EQ(msgSelectorIdForName(Selector(b->id)), 0u);
    EXPECT_EQ(msgSelectorIdForName("noSuchSelectorEver"), 0u);
    EXPECT_STREQ(reinterpret_cast<const char*>(msgSelectorName(Selector(a->id))), "freshSelectorA:");
    // One past the last id is no selector id, so the word comes back unchanged instead of being
    // looked up.
    EXPECT_EQ(msgSelectorName(Selector::ofWord(msgLastSelectorId + 1)), Word(msgLastSelectorId + 1));
    EXPECT_TRUE(msgIsSelectorId(msgLastSelectorId));
    EXPECT_FALSE(msgIsSelectorId(msgLastSelectorId + 1));
}

TEST(MsgRuntime, SendsByNameAndIdWithWordArguments) {
    Counter* c = Counter::new_();
    EXPECT_EQ(msgSend(c, "add:to:", 2, 3), reinterpret_cast<Word>(c));
    const SelectorId id = msgSelectorIdForName("add:to:");
    msgSend(c, id, 10, 20);
    EXPECT_EQ(c->total, 35);
    // Only one argument is passed and the method's second parameter arrives as 0, so the total
    // goes from 35 to 36.
    EXPECT_EQ(c->performWith("add:to:", 1), reinterpret_cast<Word>(c));
    EXPECT_EQ(c->total, 36);
    c->free();
}

// Sends to itself while it is being freed, when free has already cleared its class word.
class SelfSender : public Object {
    QEL_CLASS(SelfSender, Object)
public:
    ~SelfSender() override {
        whileFreed = raised([&] { msgSend(this, "add:to:"); });
    }
    // Static because the object is gone by the time the test reads the result.
    static inline Raised whileFreed;
};
QEL_DEFINE_CLASS(SelfSender, nullptr);

// The check sees the class word only: objects never bound and objects whose free has
// begun. A send to memory already given back is for the sanitizer builds to catch.
TEST(MsgRuntime, ObjectsWithoutAClassWordRaise999) {
    Counter unbound;
    const Raised neverBound = raised([&] { msgSend(&unbound, "add:to:"); });
    SelfSender::whileFreed = {};
    SelfSender::new_()->free();
    for (const Raised& r : {neverBound, SelfSender::whileFreed}) {
        EXPECT_EQ(r.code, 999);
        EXPECT_EQ(r.message, "Internal Error:  Message 'add:to:' sent to freed object");
    }
    errClear();
}

TEST(MsgRuntime, NilAndUnknownReceivers) {
    EXPECT_EQ(msgSend(nullptr, "add:to:", 1, 2), 0);

    Counter* c = Counter::new_();
    // The selector itself is known, since InitBase defines it, but nothing in Counter's chain
    // does. That raises 995, unlike a send to nil, which quietly answers 0.
    EXPECT_EQ(raisedCode([&] { msgSend(c, "answer"); }), 995);
    EXPECT_STREQ(errorState.errorMessageBuffer, "Internal Error: Class Counter Does not recognize selector answer");
    c->free();
    errClear();
}

TEST(MsgRuntime, RespondsToSearchesTheSuperclassChain) {
    InitInheriting* obj = InitInheriting::new_();
    EXPECT_TRUE(msgRespondsTo(obj, "answer"));
    EXPECT_TRUE(msgRespondsTo(obj, "free"));
    EXPECT_FALSE(msgRespondsTo(obj, "add:to:"));
    EXPECT_FALSE(msgRespondsTo(obj, "noSuchSelectorEver"));
    EXPECT_TRUE(msgRespondsTo(InitInheriting::classRecord(), "new"));
    obj->free();
}

// A class of a library loaded once the runtime runs: its record is made as
// QEL_DEFINE_CLASS makes it, and it registers in the test, after the runtime started.
// Its selector is known nowhere else, so only binding at registration lets a send by
// name find it.
class LateLoaded : public Object {
    QEL_CLASS(LateLoaded, Object)
public:
    long lateOnlyAnswer() { return 7; }
};
// The statics are built on the first call, and asking for the superclass record builds that one
// first. Building a record does not register it; that takes registerClasses.
ClassRecord* LateLoaded::classRecord() {
    static ClassRecord meta;
    static ClassRecord record(meta, "LateLoaded", Object::classRecord(), nullptr, sizeof(LateLoaded),
                              classOpsFor<LateLoaded>(), {QEL_METHOD("lateOnlyAnswer", &LateLoaded::lateOnlyAnswer)});
    return &record;
}

class LateLoadedChild : public LateLoaded {
    QEL_CLASS(LateLoadedChild, LateLoaded)
};
ClassRecord* LateLoadedChild::classRecord() {
    static ClassRecord meta;
    static ClassRecord record(meta, "LateLoadedChild", LateLoaded::classRecord(), nullptr, sizeof(LateLoadedChild),
                              classOpsFor<LateLoadedChild>(), {});
    return &record;
}

// A list loaded late (a module's) may name a subclass before its superclass.
TEST(MsgRuntime, AClassListRegisteredAfterStartIsBoundAsItRegisters) {
    ASSERT_TRUE(msgRuntimeStarted());
    registerClasses({{__FILE__, &LateLoadedChild::classRecord}, {__FILE__, &LateLoaded::classRecord}});
    EXPECT_EQ(LateLoaded::classRecord()->module(), registeredModules().back());
    EXPECT_TRUE(LateLoadedChild::classRecord()->module());
    Owned<LateLoadedChild> obj(LateLoadedChild::new_());
    EXPECT_TRUE(msgRespondsTo(obj.get(), "lateOnlyAnswer"));
    EXPECT_EQ(msgSend(obj.get(), "lateOnlyAnswer"), 7);
    EXPECT_EQ(obj->perform("lateOnlyAnswer"), 7);
}

// Folders register their classes by list, and a program may reach one folder's list by
// several ways: a class registered again keeps its one record and module.
TEST(MsgRuntime, AClassRegisteredAgainStaysAsItWas) {
    // Makes the test independent of the one before: whether or not the class was registered there,
    // it is registered from here on, and under this file's name.
    registerClasses({{__FILE__, &LateLoaded::classRecord}});
    const std::size_t registered = registeredModules().size();
    ModuleDescriptor* const module = LateLoaded::classRecord()->module();
    registerClasses({{"another/source.cpp", &LateLoaded::classRecord}});
    EXPECT_EQ(registeredModules().size(), registered);
    EXPECT_EQ(LateLoaded::classRecord()->module(), module);
    EXPECT_STREQ(module->sourceName, __FILE__);
}

// Classes whose records are written out here and never listed for registration: the
// runtime must refuse them rather than run with sends by name that cannot find them.
template <class X>
ClassRecord* unlistedRecord(const char* name, ClassRecord* superclass) {
    // Statics in a template function exist once for each X, so each class gets its own pair of
    // records. The name and superclass count only on the first call for that X.
    static ClassRecord meta;
    static ClassRecord record(meta, name, superclass, nullptr, sizeof(X), classOpsFor<X>(), {});
    return &record;
}
class Unlisted : public Object {
    QEL_CLASS(Unlisted, Object)
};
ClassRecord* Unlisted::classRecord() { return unlistedRecord<Unlisted>("Unlisted", Object::classRecord()); }
class UnlistedChild : public Unlisted {
    QEL_CLASS(UnlistedChild, Unlisted)
};
ClassRecord* UnlistedChild::classRecord() {
    return unlistedRecord<UnlistedChild>("UnlistedChild", Unlisted::classRecord());
}
// A second class of Counter's name: look-ups by name would find only one of the two.
class Namesake : public Object {
    QEL_CLASS(Namesake, Object)
};
ClassRecord* Namesake::classRecord() { return unlistedRecord<Namesake>("Counter", Object::classRecord()); }

TEST(MsgRuntimeDeathTest, AClassUsedButNotRegisteredOrNamedTwiceAborts) {
    // In this style the child process runs the test program afresh up to the death statement, so
    // the two assertions below are checked there as well.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ASSERT_TRUE(msgRuntimeStarted());
    ASSERT_TRUE(Counter::classRecord()->module());
    const struct {
        const char* what;
        std::function<void()> action;
        const char* fatal;
    } cases[] = {
        {"made after start", [] { Owned<Unlisted>(Unlisted::new_()); },
         "FATAL: class Unlisted is used but not registered"},
        {"the superclass of one registered late", [] { registerClasses({{__FILE__, &UnlistedChild::classRecord}}); },
         "FATAL: class Unlisted is used but not registered"},
        {"a namesake registered late", [] { registerClasses({{__FILE__, &Namesake::classRecord}}); },
         "FATAL: class Counter is defined twice"},
    };
    // Each action runs in a child process, so the refused registrations leave this process's
    // registry as it was. In the second case the message names the superclass, not the class that
    // was listed.
    for (const auto& c : cases) EXPECT_DEATH(c.action(), c.fatal) << c.what;
}

TEST(MsgRuntime, ClassMessagesFallBackToObjectInstanceMethods) {
    Word made = msgSend(Counter::classRecord(), "new");
    auto* c = reinterpret_cast<Object*>(made);
    EXPECT_EQ(c->class_(), Counter::classRecord());
    EXPECT_STREQ(reinterpret_cast<const char*>(msgSend(Counter::classRecord(), "name")), "Counter");
    // The reverse does not hold: the class record understands "new", but the instance it made does
    // not.
    EXPECT_EQ(raisedCode([&] { msgSend(c, "new"); }), 995);
    c->free();
    errClear();
}

#ifndef NDEBUG
TEST(MsgRuntimeDeathTest, SendsAndRaisesFromAnotherThreadAbort) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Counter* c = Counter::new_();
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"message send", [c] { msgSend(c, "add:to:", 1, 2); }},
        {"message send", [c] { c->performWithWith("add:to:", 1, 2); }},
        {"raise", [] { errNumber(401); }},
    };
    for (const auto& [what, action] : cases)
        EXPECT_DEATH(std::thread(action).join(), std::string(what) + " on a thread other than the runtime thread");
    // The sends ran in child processes only, so this process's object must be untouched.
    EXPECT_EQ(c->total, 0);
    c->free();
}
#endif

TEST(MethodCache, FifthPairReplacesWayThreeAndClimbsToTheFront) {
    MethodCache cache;
    // Class records 8 KiB apart fall into the same set for the same selector.
    auto cls = [](int k) { return reinterpret_cast<const ClassRecord*>(std::uintptr_t(0x100000) + k * 8192); };
    const SelectorId sel = 7;
    const int set = MethodCache::setIndex(cls(0), sel);
    // Made-up addresses, like the class pointers above: the test only compares them and neither
    // calls nor dereferences them.
    auto imp = [](int k) { return reinterpret_cast<Imp>(std::uintptr_t(0x1000 + k)); };
    for (int k = 0; k < 4; ++k) {
        ASSERT_EQ(MethodCache::setIndex(cls(k), sel), set);
        cache.store(cls(k), sel, imp(k));
        // A new pair enters at way 3 and each hit moves it one way forward, so 3 - k hits bring
        // pair k to way k. Pair 0 goes 3, 2, 1, 0, while pair 3 gets no hit and stays where it
        // entered.
        for (int hits = 0; hits < 3 - k; ++hits) EXPECT_EQ(cache.probe(cls(k), sel), imp(k));
    }
    for (int k = 0; k < 4; ++k) EXPECT_EQ(cache.way(set, k).cls, cls(k));

    cache.store(cls(4), sel, imp(4));
    EXPECT_EQ(cache.way(set, 3).cls, cls(4));
    EXPECT_EQ(cache.probe(cls(3), sel), nullptr);
    // The probe must answer the right method while it moves the pair, so after three hits the
    // newcomer has gone from way 3 to way 0.
    for (int way = 2; way >= 0; --way) {
        EXPECT_EQ(cache.probe(cls(4), sel), imp(4));
        EXPECT_EQ(cache.way(set, way).cls, cls(4));
    }
}

}  // namespace
}  // namespace qel
