#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <utility>

#include "engine/qthread.h"
#include "engine/task.h"
#include "engine/tests/codefixtures.h"
#include "engine/tests/interptesting.h"
#include "engine/tests/kindoptions.h"
#include "engine/tests/loopkinds.h"
#include "engine/thread.h"
#include "model/inbuffer.h"
#include "model/interpsession.h"
#include "model/outbuffer.h"
#include "model/rootcontext.h"
#include "runtime/collection.h"
#include "runtime/owned.h"
#include "values/runsession.h"

namespace qel {
namespace {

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

// Two tasks of two objects each, served by the engine directly: with equal priorities
// they alternate; one below the level waits until a pass serves nothing.
TEST_F(Compat, TasksTakeTurnsByPriority) {
    struct Case {
        std::int32_t level, first, second;
        EventLog outcome;
    };
    const Case cases[] = {
        {1, 1, 1, {"A1", "B1", "A2", "B2", "-> stop"}},
        {2, 1, 2, {"B1", "B2", "A1", "A2", "-> stop"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        TearDown();
        SetUp();
        std::vector<NPortDevice*> objects;
        for (const char* name : {"A1", "A2", "B1", "B2"}) objects.push_back(maker(name, 0, 0));
        put(objects);
        Task* tasks[] = {Task::new_(), Task::new_()};
        for (int t = 0; t < 2; ++t) {
            tasks[t]->addDevice(objects[2 * t])->addDevice(objects[2 * t + 1]);
            tasks[t]->priority(t ? c.second : c.first);
            engine->addTask(tasks[t]);
        }
        interpSession().priorityLevel = c.level;
        run();
        EXPECT_EQ(log, c.outcome);
        EXPECT_EQ(interpSession().priorityLevel, 1);
        for (Task* t : tasks) t->free();
    }
}

TEST_F(Compat, AnEmptyEngineStopsAfterOnePassThatLowersTheLevel) {
    interpSession().priorityLevel = 3;
    run();
    EXPECT_EQ(log, (EventLog{"-> stop"}));
    EXPECT_EQ(interpSession().priorityLevel, 2);
}

// Pausing disabled: the request is only counted.
TEST_F(Compat, PausingDisabledStillCountsTheRequest) {
    engine->disablePause();
    engine->pauseProgram();
    EXPECT_FALSE(engine->pausePending());
    EXPECT_EQ(interpSession().pauseRequests, 1);
}

// A For Count of three turns feeding B.
std::pair<LoopKind*, GraphKind*> loopOfThree(const GraphMaker& maker) {
    auto* loop = maker.operator()<loopkinds::ForCount>("For Count", 0, 1, optIterator);
    GraphKind* body = maker("B", 1, 0);
    loop->thru = 3;
    body->connectInputTo(1, loop, 1);
    return {loop, body};
}

// A For Count of three turns whose body B answers the code in the second turn; After
// hangs on the loop's sequence output.
TEST_F(Compat, ALoopActsOnHowItsBodyEnded) {
    struct Case {
        const char* what;
        ControlCode second;
        EventLog outcome;
    };
    const Case cases[] = {
        {"ran dry", ControlCode::Done, {"B 1", "B 2", "B 3", "After", "-> stop"}},
        {"break ends the loop", ControlCode::Break, {"B 1", "After", "-> stop"}},
        {"next goes on with the next value", ControlCode::Next, {"B 1", "B 3", "After", "-> stop"}},
        {"exit ends the loop and its thread", ControlCode::Exit, {"B 1", "-> stop"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        auto [loop, body] = loopOfThree(maker);
        GraphKind* after = maker("After", 0, 0);
        loop->addSequencePins();
        after->addSequencePins();
        after->connectInputTo(0, loop, 0);
        body->control = [body, code = c.second] {
            return body->inputAt(1)->signal()->realValue() == 2 ? code : ControlCode::Done;
        };
        put({loop, body, after});
        start();
        run();
        EXPECT_EQ(log, c.outcome);
        EXPECT_EQ(loop->subthread()->isActive(), false);
    }
}

// A For Count of three turns feeding B, whose thread is taken up again each turn as the
// last turn left it: a turn in which B was not ready, or a run that ended in B's error,
// leaves it otherwise, and the next turns and runs go on as from a fresh thread.
TEST_F(Compat, ALoopBodyLeftOtherwiseByATurnRunsOnAsFromAFreshThread) {
    struct Case {
        const char* what;
        bool notReadyInSecond, raisesInSecondOfFirstRun;
        EventLog outcome;
    };
    const Case cases[] = {
        {"not ready in the second turn", true, false, {"B 1", "B 3", "-> stop", "B 1", "B 2", "B 3", "-> stop"}},
        {"an error in the second turn",
         false,
         true,
         {"B 1", "B 2", "-> error 911", "B 1", "B 2", "B 3", "-> stop"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        auto [loop, body] = loopOfThree(maker);
        int runs = 0;
        const auto second = [body] { return body->inputAt(1)->signal()->realValue() == 2; };
        body->ready = [&, second] { return !(c.notReadyInSecond && runs == 1 && second()); };
        body->onExecute = [&, second] {
            if (c.raisesInSecondOfFirstRun && runs == 1 && second()) errNumber(911);
        };
        put({loop, body});
        for (runs = 1; runs <= 2; ++runs) {
            start();
            run();
        }
        EXPECT_EQ(log, c.outcome);
        EXPECT_FALSE(loop->subthread()->isActive());
    }
}

// A For Count of three turns feeding B: whatever could stop the run or take a step
// between a turn of the loop and its body's run, or between the body's run and the
// loop's next turn, still does so there, in the second turn as in the first. T1 and T2,
// when there, are a second task's.
TEST_F(Compat, WhatStopsBetweenALoopTurnAndItsBodyStillDoes) {
    enum class During { nothing, pause, heartbeat };
    struct Case {
        const char* what;
        During during;  // in the loop's second turn
        bool breakpoint, secondTask;
        std::vector<RunMode> runs;
        EventLog outcome;
        bool inBody = false;  // during the body's second run instead
    };
    const auto go = RunMode::Continue;
    const auto step = RunMode::Step;
    const Case cases[] = {
        {"free", During::nothing, false, false, {go}, {"B 1", "B 2", "B 3", "-> stop"}},
        {"a pause asked", During::pause, false, false, {go, go}, {"B 1", "-> pause at B", "B 2", "B 3", "-> stop"}},
        {"the heartbeat, whose service asks a pause",
         During::heartbeat,
         false,
         false,
         {go, go},
         {"B 1", "service", "-> pause at B", "B 2", "B 3", "-> stop"}},
        {"a breakpoint on the body",
         During::nothing,
         true,
         false,
         {go, go, go, go},
         {"-> break at B", "B 1", "-> break at B", "B 2", "-> break at B", "B 3", "-> stop"}},
        {"steps",
         During::nothing,
         false,
         false,
         std::vector<RunMode>(8, step),
         {"-> pause at For Count", "-> pause at B", "B 1", "-> pause at For Count", "-> pause at B", "B 2",
          "-> pause at For Count", "-> pause at B", "B 3", "-> pause at For Count", "-> pause at Main"}},
        {"a second task's steps",
         During::nothing,
         false,
         true,
         {go},
         {"T1", "T2", "B 1", "T3", "T4", "B 2", "T5", "T6", "B 3", "-> stop"}},
        {"a pause asked by the body",
         During::pause,
         false,
         false,
         {go, go},
         {"B 1", "B 2", "-> pause at For Count", "B 3", "-> stop"},
         true},
        {"the heartbeat during the body",
         During::heartbeat,
         false,
         false,
         {go, go},
         {"B 1", "B 2", "service", "-> pause at For Count", "B 3", "-> stop"},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        auto [loop, body] = loopOfThree(maker);
        body->breakpoint(c.breakpoint);
        int turns = 0;
        int runs = 0;
        const auto during = [&](int n) {
            if (n == 2 && c.during == During::pause) engine->pauseProgram();
            if (n == 2 && c.during == During::heartbeat) ++host.beat;
        };
        loop->onExecute = [&] {
            if (!c.inBody) during(++turns);
        };
        body->onExecute = [&] {
            if (c.inBody) during(++runs);
        };
        host.onService = [&] { engine->pauseProgram(); };
        put({loop, body});
        start();
        Owned<Task> second(Task::new_());
        std::vector<Owned<GraphKind>> ts;
        for (const char* name : {"T1", "T2", "T3", "T4", "T5", "T6"}) ts.emplace_back(maker(name, 0, 0));
        if (c.secondTask) {
            for (const Owned<GraphKind>& t : ts) second->addDevice(t.get());
            engine->addTask(second.get());
        }
        for (const RunMode mode : c.runs) run(mode);
        EXPECT_EQ(log, c.outcome);
    }
}

// A For Count of three turns feeding B beside a second task; B asks a pause in its second
// run, the second task is freed while the run is paused, and the loop goes on alone, its
// turns joined again: the engine asks after its other tasks between them, and must not
// reach the freed one, whether it still had objects to run or the engine had dropped it
// as done.
TEST_F(Compat, ALoopGoesOnAloneAfterAnotherTaskIsFreed) {
    struct Case {
        const char* what;
        std::vector<const char*> objects;  // the second task's
        EventLog outcome;
    };
    const Case cases[] = {
        {"freed with objects left",
         {"T1", "T2", "T3", "T4", "T5", "T6"},
         {"T1", "T2", "B 1", "T3", "T4", "B 2", "-> pause at T5", "B 3", "-> stop"}},
        {"dropped as done, then freed", {"T1"}, {"T1", "B 1", "B 2", "-> pause at For Count", "B 3", "-> stop"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        auto [loop, body] = loopOfThree(maker);
        int runs = 0;
        body->onExecute = [&] {
            if (++runs == 2) engine->pauseProgram();
        };
        put({loop, body});
        start();
        std::vector<Owned<GraphKind>> objects;
        Owned<Task> second(Task::new_());
        for (const char* name : c.objects) {
            objects.emplace_back(maker(name, 0, 0));
            second->addDevice(objects.back().get());
        }
        engine->addTask(second.get());
        run();
        second.reset();
        run();
        EXPECT_EQ(log, c.outcome);
    }
}

// A For Count of three turns feeding B beside a second task whose one object W waits
// blocked, so the loop's turns and its body's runs are joined. W is woken by B's first run,
// or by the loop's second turn, which takes its body up again as the first left it: W
// runs next, before the loop's next step, as it would between unjoined steps.
TEST_F(Compat, WorkGivenToAWaitingTaskStopsTheJoinedSteps) {
    struct Case {
        const char* what;
        bool byTheBody;
        EventLog outcome;
    };
    const Case cases[] = {
        {"by the body's run", true, {"B 1", "W", "B 2", "B 3", "-> stop"}},
        {"by the loop's re-arming turn", false, {"B 1", "W", "B 2", "B 3", "-> stop"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        auto [loop, body] = loopOfThree(maker);
        // Not one of the main program's: freed here, after the task that runs it.
        Owned<GraphKind> waiter(maker("W", 0, 0));
        bool held = true;
        waiter->control = [&held] { return held ? ControlCode::Blocked : ControlCode::Done; };
        Owned<Task> second(Task::new_());
        const auto wake = [&] {
            held = false;
            second->baseThread()->reactivate(waiter.get());
        };
        int runs = 0, turns = 0;
        body->onExecute = [&] {
            if (++runs == 1 && c.byTheBody) wake();
        };
        loop->onExecute = [&] {
            if (++turns == 2 && !c.byTheBody) wake();
        };
        put({loop, body});
        start();
        second->addDevice(waiter.get());
        engine->addTask(second.get());
        run();
        EXPECT_EQ(log, c.outcome);
    }
}

// S sleeps until B has run; D hangs on A's sequence output, downstream of the sleeper,
// so it waits for S to wake and finish.
TEST_F(Compat, ASleepingObjectHoldsBackWhatFollowsIt) {
    GraphKind* a = maker("A", 0, 1);
    GraphKind* s = maker("S", 1, 1);
    GraphKind* c = maker("C", 1, 0);
    GraphKind* b = maker("B", 1, 0);
    GraphKind* d = maker("D", 0, 0);
    s->connectInputTo(1, a, 1);
    b->connectInputTo(1, a, 1);
    c->connectInputTo(1, s, 1);
    a->addSequencePins();
    d->addSequencePins();
    d->connectInputTo(0, a, 0);
    bool slept = false;
    s->control = [&] { return std::exchange(slept, true) ? ControlCode::Done : ControlCode::Asleep; };
    s->ready = [&] { return !slept || std::find(log.begin(), log.end(), "B 1") != log.end(); };
    put({a, s, c, b, d});
    start();
    run();
    EXPECT_EQ(log, (EventLog{"A", "B 1", "S 1", "C 2", "D", "-> stop"}));
}

// A sleeper that looks in vain has the engine sleep in the event loop before it looks
// again, but only in a round of the tasks where nothing ran: not while B is still to
// run, and not in the round B ran in; from there each vain look of S is followed by a
// sleep. (The main program's task, blocked on its inner one, only waits too.)
TEST_F(Compat, WithOnlySleepersTheEngineSleepsBetweenLooks) {
    GraphKind* a = maker("A", 0, 1);
    GraphKind* s = maker("S", 1, 0);
    GraphKind* b = maker("B", 1, 0);
    s->connectInputTo(1, a, 1);
    b->connectInputTo(1, a, 1);
    bool slept = false;
    int looks = 0;
    s->control = [&] { return std::exchange(slept, true) ? ControlCode::Done : ControlCode::Asleep; };
    s->ready = [&] {
        if (slept) log.push_back("S looks");
        return !slept || ++looks > 5;
    };
    put({a, s, b});
    start();
    run();
    EXPECT_EQ(log, (EventLog{"A", "S looks", "B 1", "S looks", "S looks", "sleep 5 ms", "S looks", "sleep 5 ms",
                             "S looks", "sleep 5 ms", "S looks", "S 1", "-> stop"}));
}

// A pings a loop, a junction and a plain object: the plain one runs first, then the
// junction (and what it readied), then the loop.
TEST_F(Compat, PlainObjectsRunBeforeJunctionsAndJunctionsBeforeIterators) {
    GraphKind* a = maker("A", 0, 1);
    auto* loop = maker.operator()<loopkinds::ForCount>("L", 1, 1, optIterator);
    auto* j = maker.operator()<JunctionKind>("J", 1, 1);
    GraphKind* p = maker("P", 1, 0);
    GraphKind* e = maker("E", 1, 0);
    GraphKind* x = maker("X", 1, 0);
    loop->thru = 2;
    loop->connectInputTo(1, a, 1);
    j->connectInputTo(1, a, 1);
    p->connectInputTo(1, a, 1);
    e->connectInputTo(1, j, 1);
    x->connectInputTo(1, loop, 1);
    put({a, loop, j, p, e, x});
    start();
    run();
    EXPECT_EQ(log, (EventLog{"A", "P 1", "J 1", "E 1", "X 1", "X 2", "-> stop"}));
}

// S starts a loop through a junction: C counts up and feeds J again until it reaches 3,
// then hands its value on to E.
TEST_F(Compat, AFeedbackLoopRunsThroughAJunction) {
    auto* s = maker.operator()<StartKind>("S", 0, 1);
    auto* j = maker.operator()<JunctionKind>("J", 2, 1);
    GraphKind* c = maker("C", 1, 2, 0, true);
    GraphKind* e = maker("E", 1, 0);
    j->connectInputTo(1, s, 1);
    c->connectInputTo(1, j, 1);
    j->connectInputTo(2, c, 1);
    e->connectInputTo(1, c, 2);
    c->fires = [c](std::uint8_t* fired) {
        const bool more = c->inputAt(1)->signal()->realValue() < 3;
        fired[0] = more;
        fired[1] = !more;
    };
    put({s, j, c, e});
    start();
    run();
    EXPECT_EQ(log, (EventLog{"S", "J 1", "C 1", "J 2", "C 2", "J 3", "C 3", "E 5", "-> stop"}));
}

// One pause request takes effect after the step that made it; a second one before the
// engine checks aborts the run.
TEST_F(Compat, PauseRequestsAreCounted) {
    for (const int requests : {1, 2}) {
        SCOPED_TRACE(requests);
        TearDown();
        SetUp();
        GraphKind* a = maker("A", 0, 1);
        GraphKind* b = maker("B", 1, 0);
        b->connectInputTo(1, a, 1);
        a->onExecute = [this, requests] {
            for (int k = 0; k < requests; ++k) engine->pauseProgram();
        };
        put({a, b});
        start();
        run();
        if (requests == 1) {
            run();
            EXPECT_EQ(log, (EventLog{"A", "-> pause at B", "B 1", "-> stop"}));
        } else {
            EXPECT_EQ(log, (EventLog{"A", "-> error 951"}));
        }
        EXPECT_EQ(interpSession().pauseRequests, 0);
    }
}

// F fails two user objects deep; the error pin of the outer one takes the error and
// hands its number to H. G, after F's user object, never runs.
TEST_F(Compat, AnErrorPinUpTheChainTakesTheError) {
    Context* outer = userObject("U1", 0, 0, nullptr);
    outer->addExceptionHandler();
    Context* inner = userObject("U2", 0, 0, outer);
    GraphKind* f = maker("F", 0, 0);
    f->onExecute = [] { errNumber(911); };
    put({f}, inner);
    GraphKind* g = maker("G", 0, 0);
    g->addSequencePins();
    inner->addSequencePins();
    g->connectInputTo(0, inner, 0);
    put({g}, outer);
    GraphKind* h = maker("H", 1, 0);
    h->connectInputTo(1, outer, 1);
    put({h});
    start();
    run();
    EXPECT_EQ(log, (EventLog{"F", "H 911", "-> stop"}));
}

// Without any error pin the error leaves the engine.
TEST_F(Compat, AnErrorNoPinTakesLeavesTheEngine) {
    Context* outer = userObject("U1", 0, 0, nullptr);
    GraphKind* f = maker("F", 0, 0);
    f->onExecute = [] { errNumber(911); };
    put({f}, outer);
    start();
    run();
    EXPECT_EQ(log, (EventLog{"F", "-> error 911"}));
}

// A run that ended in an error leaves its tasks with the engine; compiling again (as an
// edit and the next run do) frees the user object's task, and the engine lets go of it:
// walking its list afterwards touches no freed task.
TEST_F(Compat, TasksFreedAfterAnErrorLeaveTheEngine) {
    Context* outer = userObject("U1", 0, 0, nullptr);
    GraphKind* f = maker("F", 0, 0);
    f->onExecute = [] { errNumber(911); };
    put({f}, outer);
    start();
    run();
    ASSERT_EQ(log.back(), "-> error 911");
    const int held = engine->numTasks();
    outer->compile();
    EXPECT_EQ(engine->numTasks(), held - 1);
    Owned<Collection> active(engine->activeObjects());
    EXPECT_EQ(active->size(), 0);
}

// An engine freed before the tasks it served: freeing them afterwards reaches no engine.
TEST_F(Compat, TasksOutliveTheEngineThatServedThem) {
    Context* outer = userObject("U1", 0, 0, nullptr);
    GraphKind* f = maker("F", 0, 0);
    f->onExecute = [] { errNumber(911); };
    put({f}, outer);
    start();
    run();
    engine->free();
    engine = Tascor::new_();
    outer->compile();
    main->compile();
    SUCCEED();
}

// A run in a session of its own (a call served while the main program is paused): each
// object sets its context's angle unit there and leaves the main program's as it was.
TEST_F(Compat, EachObjectSetsTheAngleUnitOfTheRunsSession) {
    GraphKind* a = maker("A", 0, 0);
    put({a});
    main->trigMode(3);
    start();
    processSession().angleUnit = 1;
    RunSession own = processSession();
    EXPECT_EQ(engine->continueTasks(own), RunState::Stop);
    EXPECT_EQ(log, (EventLog{"A"}));
    EXPECT_EQ(own.angleUnit, 3);
    EXPECT_EQ(processSession().angleUnit, 1);
}

// Main: A -> U -> B, and inside the user object U: P -> Q, Q with a breakpoint.
class CompatStepping : public InterpTest {
protected:
    void SetUp() override {
        InterpTest::SetUp();
        GraphKind* a = maker("A", 0, 1);
        u = userObject("U", 1, 1, nullptr);
        GraphKind* b = maker("B", 1, 0);
        GraphKind* p = maker("P", 1, 1);
        q = maker("Q", 1, 1);
        u->connectInputTo(1, a, 1);
        b->connectInputTo(1, u, 1);
        p->connectInputTo(1, u->inputBufferAt(1), 1);
        q->connectInputTo(1, p, 1);
        u->outputBufferAt(1)->connectInputTo(1, q, 1);
        q->breakpoint(true);
        put({a, b});
        put({p, q}, u);
        start();
    }
    Context* u = nullptr;
    GraphKind* q = nullptr;
};

TEST_F(CompatStepping, ARunStopsAtTheBreakpointInsideAndGoesOnFromIt) {
    run();
    run();
    EXPECT_EQ(log, (EventLog{"A", "P 1", "-> break at Q", "Q 2", "B 3", "-> stop"}));
}

// The first step enters the main program itself, the last one leaves it.
TEST_F(CompatStepping, StepOverRunsTheUserObjectWhole) {
    for (const RunMode mode :
         {RunMode::Step, RunMode::Step, RunMode::StepOver, RunMode::Step, RunMode::Step, RunMode::Step})
        run(mode);
    EXPECT_EQ(log, (EventLog{"-> pause at A", "A", "-> pause at U", "P 1", "Q 2", "-> pause at B", "B 3",
                             "-> pause at Main", "-> pause", "-> stop"}));
}

// The child engine that runs U whole runs in the session of the step.
TEST_F(CompatStepping, StepOverRunsTheUserObjectInTheStepsSession) {
    u->trigMode(3);
    processSession().angleUnit = 1;
    RunSession own = processSession();
    for (int i = 0; i < 2; ++i) EXPECT_EQ(engine->stepTasks(own), RunState::Pause);
    EXPECT_EQ(engine->stepOverTasks(own), RunState::Pause);
    EXPECT_EQ(log, (EventLog{"A", "P 1", "Q 2"}));
    EXPECT_EQ(own.angleUnit, 3);
    EXPECT_EQ(processSession().angleUnit, 1);
}

TEST_F(CompatStepping, StepIntoEntersTheUserObjectPastItsEntries) {
    for (const RunMode mode : {RunMode::Step, RunMode::Step, RunMode::Step}) run(mode);
    EXPECT_TRUE(obj("P")->haveNextToExecuteHighlight());
    run(RunMode::Step);
    EXPECT_EQ(log, (EventLog{"-> pause at A", "A", "-> pause at U", "-> pause at P", "P 1", "-> pause at Q"}));
}

// Stepping out of Q runs on until the object two calls up (the main program) is next.
TEST_F(CompatStepping, StepOutRunsUntilTheCallerTwoUpIsNext) {
    for (const RunMode mode : {RunMode::Step, RunMode::Step, RunMode::Step, RunMode::Step}) run(mode);
    log.clear();
    run(RunMode::StepOut);
    EXPECT_EQ(log, (EventLog{"Q 2", "B 3", "-> break at Main"}));
    EXPECT_FALSE(main->specialBreakpoint());
    EXPECT_FALSE(interpSession().specialBreakpoints);
    run();
    EXPECT_EQ(log.back(), "-> stop");
}

// Q fails inside U while a step over runs U on a child engine: U's error pin takes the
// error, and the step ends there.
TEST_F(CompatStepping, AnErrorInsideAStepOverGoesToTheUserObjectsPin) {
    u->addExceptionHandler();
    GraphKind* h = maker("H", 1, 0);
    h->connectInputTo(1, u, 2);
    put({h});
    q->onExecute = [] { errNumber(911); };
    start();
    for (const RunMode mode : {RunMode::Step, RunMode::Step, RunMode::StepOver, RunMode::Continue}) run(mode);
    EXPECT_EQ(log, (EventLog{"-> pause at A", "A", "-> pause at U", "P 1", "Q 2", "-> pause at H", "H 911",
                             "-> stop"}));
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
