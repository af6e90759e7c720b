/*
 * Checks how objects keep their pins, lines, names and numbers through the calls that change them,
 * from adding pins and connecting to moving between contexts, freeing and transforming. A line is
 * recorded at both ends, as a source in the input and as a destination in the output, so several
 * tests change one end and read the other. Pin 0 is the sequence pin, and the others count from 1.
 * Contexts and views are small recording classes that log what they are told. Hooks, session
 * settings and the error state are shared, so some tests have to put them back.
 */
#include "model/nportdev.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "model/editorlinks.h"
#include "model/modelhooks.h"
#include "model/tests/modeltesting.h"
#include "runtime/owned.h"
#include "runtime/scmemory.h"
#include "runtime/sctext.h"
#include "runtime/testsupport/allocationfailures.h"
#include "runtime/testsupport/raised.h"
#include "values/longint.h"

namespace qel {

// A kind whose set-up fails in its own name once its pins exist.
class FailingSetUpKind : public FakeKind {
    QEL_CLASS(FailingSetUpKind, FakeKind)
public:
    // The base set-up has to run first, as it prepares the object that the pins are added to.
    // There is no return because errorNumberWithStr leaves by raising; by then an input and the
    // error output exist and have to be freed with the object.
    Object* initialize() override {
        FakeKind::initialize();
        addInput();
        addExceptionHandler();
        errorNumberWithStr(999, "cannot set up");
    }
};

QEL_DEFINE_CLASS(FailingSetUpKind, nullptr);

// A kind that declares a variable in its context.

// A context that keeps the names declared in it.
class DeclaringContext : public FakeContext {
    QEL_CLASS(DeclaringContext, FakeContext)
public:
    void removeDeclaredVariableScope(const char* name, std::int16_t) override {
        std::erase_if(names, [&](const std::string& n) { return sc_strieq(n.c_str(), name); });
    }
    void declareVariableByRefScope(Container* value, bool, std::int16_t) override { names.emplace_back(value->name()); }
    bool declaredVarEvenNotSet(const char* name) const override {
        return std::any_of(names.begin(), names.end(), [&](const std::string& n) { return sc_strieq(n.c_str(), name); });
    }
    // Counts up from 1 and returns the first free combination; the bare base is not tried. With
    // level and Level1 taken, the base Level gives Level2.
    std::string nextUndeclaredName(const char* base) const override {
        for (int i = 1;; ++i)
            if (!declaredVarEvenNotSet((base + std::to_string(i)).c_str())) return base + std::to_string(i);
    }
    void uncompileAll() override { ++uncompiledAll; }
    std::vector<std::string> names;
    int uncompiledAll = 0;
};

QEL_DEFINE_CLASS(DeclaringContext, nullptr);

namespace {

using Objects = ModelTest;

// Takes over the block and frees it on return, after the text has been copied into the string. A
// null becomes (nil), so it can be compared like any text.
std::string ownedText(char* text) {
    OwnedBlock<char> held(text);
    return held ? held.get() : "(nil)";
}

TEST_F(Objects, ANewObjectHasOnlyItsSequencePinsAndTheKindsMenuName) {
    FakeKind* d = make<FakeKind>();
    EXPECT_EQ(d->numInputs(), 0);
    EXPECT_EQ(d->numOutputs(), 0);
    EXPECT_EQ(d->inputCapacity(), 4);
    EXPECT_EQ(d->outputCapacity(), 4);
    EXPECT_EQ(d->IDNumber(), -1);
    EXPECT_EQ(d->sequenceInput()->hostDevice(), d);
    EXPECT_TRUE(d->sequenceInput()->isOptional() || d->sequenceInput()->triggerMode() == TRIGGER_OPTIONAL);
    EXPECT_STREQ(d->name(), "FakeKind");  // no kind table yet

    // The name comes from the first of three places that has one: the object itself, the kind
    // table's menu name at the index of the class, then the class name. Setting null removes the
    // object's own name and lets the menu name through again.
    modelHooks().kindTable.indexFor = [](const ClassRecord* cls) { return cls == FakeKind::classRecord() ? 7 : -1; };
    modelHooks().kindTable.menuNameAt = [](int i) { return i == 7 ? "Fake Kind" : nullptr; };
    EXPECT_STREQ(d->name(), "Fake Kind");
    EXPECT_EQ(d->devTypeIndex(), 7);
    d->name("Mine");
    EXPECT_STREQ(d->name(), "Mine");
    d->name(nullptr);
    EXPECT_STREQ(d->name(), "Fake Kind");
    // The hooks outlive this test; left in place, they would show later tests Fake Kind instead of
    // the class name.
    modelHooks().kindTable = {};
}

TEST_F(Objects, InsertingAnInputMovesTheLaterPinsAndKeepsTheirLines) {
    FakeKind* d = kindWithInputs(2);
    FakeKind* source = kindWithOutputs(1);
    // Input 2 is connected so that the renumbering shows at the other end: inserting at 1 turns B
    // into input 3, and the output's destination must change from 2 to 3 or the line would lead to
    // A.
    d->connectInputTo(2, source, 1);
    InputTerm* a = d->inputAt(1);
    InputTerm* b = d->inputAt(2);

    InputTerm* fresh = d->addInputAt(1);
    EXPECT_EQ(d->inputAt(1), fresh);
    EXPECT_EQ(d->inputAt(2), a);
    EXPECT_EQ(d->inputAt(3), b);
    EXPECT_EQ(fresh->hostDevice(), d);
    // The output that feeds B was told of the new number.
    EXPECT_EQ(source->outputAt(1)->destPinAt(0), 3);

    d->deleteInput(1);
    EXPECT_EQ(d->inputAt(2), b);
    EXPECT_EQ(source->outputAt(1)->destPinAt(0), 2);
    EXPECT_EQ(d->numInputs(), 2);
}

TEST_F(Objects, PinArraysGrowByFourSlots) {
    // One slot goes to the sequence pin, so n inputs need n + 1 slots, rounded up to a multiple of
    // four: 3 inputs fill 4 slots exactly, 4 inputs need a fifth slot and get 8, and 8 inputs need
    // nine and get 12.
    const struct {
        int inputs, capacity;
    } cases[] = {{3, 4}, {4, 8}, {7, 8}, {8, 12}};
    for (const auto& c : cases) EXPECT_EQ(kindWithInputs(c.inputs)->inputCapacity(), c.capacity) << c.inputs;
}

TEST_F(Objects, PinNumbersOutsideTheRangeAreRefusedWithTheRange) {
    FakeKind* d = make<FakeKind>();
    for (int i = 0; i < 3; ++i) {
        d->addInput();
        d->addOutput();
    }
    FakeKind* source = kindWithOutputs(1);
    // The range starts at 0 because the sequence pin counts as a valid position. Wrong inputs
    // raise 301 and wrong outputs 310, even when the output is that of the source in a connection.
    // Where the message is null, only the code is compared.
    const struct {
        const char* what;
        std::function<void()> call;
        int code;
        const char* message;
    } cases[] = {
        {"inputAt 5", [&] { d->inputAt(5); }, 301, "Input 5 is not present (valid range = [0..3])"},
        {"inputAt -1", [&] { d->inputAt(-1); }, 301, "Input -1 is not present (valid range = [0..3])"},
        {"inputSignalAt", [&] { d->inputSignalAt(4); }, 301, nullptr},
        {"deleteInput", [&] { d->deleteInput(4); }, 301, nullptr},
        {"addInputAt past the end", [&] { d->addInputAt(5); }, 301, nullptr},
        {"connect", [&] { d->connectInputTo(9, source, 1); }, 301, nullptr},
        {"disconnect", [&] { d->disconnectInput(9); }, 301, nullptr},
        {"unping", [&] { d->unping(4); }, 301, nullptr},
        {"outputSignalAt", [&] { d->outputSignalAt(5); }, 310, "Output 5 is not present (valid range = [0..3])"},
        {"outputValidAt", [&] { d->outputValidAt(4); }, 310, nullptr},
        {"deleteOutput -1", [&] { d->deleteOutput(-1); }, 310, nullptr},
        {"source output", [&] { d->connectInputTo(1, source, 4); }, 310, nullptr},
        {"propagateOutputAt", [&] { d->propagateOutputAtThread(7, nullptr); }, 310, nullptr},
    };
    for (const auto& c : cases) {
        const Raised r = raised(c.call);
        EXPECT_EQ(r.code, c.code) << c.what;
        if (c.message) {
            EXPECT_EQ(r.message, c.message) << c.what;
        }
    }
    // These two give null where inputAt raises, so their callers have to test the result.
    EXPECT_EQ(d->outputAt(5), nullptr);
    EXPECT_EQ(d->inputBufferAt(5), nullptr);
    EXPECT_EQ(d->numInputs(), 3);
    EXPECT_FALSE(d->inputAt(1)->hasConnection());
}

TEST_F(Objects, DefaultNamesSkipEveryNameTheObjectHasIgnoringCase) {
    FakeKind* d = make<FakeKind>();
    d->addInput()->name("A");
    d->addInput()->name("b");
    d->addOutput()->name("C");
    EXPECT_STREQ(d->nextInputName(), "D");

    FakeKind* e = make<FakeKind>();
    std::string outputs;
    for (int i = 0; i < 4; ++i) {
        // Outputs begin with X, Y, Z and then go back from W. Asking reserves nothing, so the
        // second call in this pass gives the same letter as the first.
        outputs += e->nextOutputName();
        e->addOutput()->name(e->nextOutputName());
    }
    EXPECT_EQ(outputs, "XYZW");
}

TEST_F(Objects, DefaultNamesGoOnWithTwoLetters) {
    FakeKind* d = kindWithInputs(26);
    EXPECT_STREQ(d->inputAt(26)->name(), "Z");
    EXPECT_STREQ(d->nextInputName(), "AA");
    d->addInput()->name("AA");
    EXPECT_STREQ(d->nextInputName(), "AB");

    FakeKind* e = kindWithOutputs(26);
    // X, Y, Z and then W down to A make 3 + 23 = 26 letters, so the last output is A. After that
    // the sides differ again: AA for the next input, ZA for the next output.
    EXPECT_STREQ(e->outputAt(26)->name(), "A");
    // The outputs hold every single letter, so inputs start at two letters too.
    EXPECT_STREQ(e->nextInputName(), "AA");
    EXPECT_STREQ(e->nextOutputName(), "ZA");
}

TEST_F(Objects, NamesMatchIgnoringCaseTagsExactly) {
    FakeKind* d = make<FakeKind>();
    d->addInput()->name("A")->tag("A");
    d->addOutput()->name("X")->tag("X");
    EXPECT_EQ(d->inputNamed("a"), d->inputAt(1));
    EXPECT_EQ(d->inputTagged("a"), nullptr);
    EXPECT_EQ(d->inputTagged("A"), d->inputAt(1));
    // The two sides tell a miss differently: -1 for inputs, but one past the last pin for outputs,
    // here 2 with a single output. A caller cannot use the same test for both.
    EXPECT_EQ(d->offsetOfInputNamed("q"), -1);
    EXPECT_EQ(d->outputNamed("x"), d->outputAt(1));
    EXPECT_EQ(d->offsetOfOutputNamed("q"), 2);
    EXPECT_EQ(d->outputTagged("x"), nullptr);
}

TEST_F(Objects, TheDataPinLimitLeavesOtherKindsOfPinsAlone) {
    FakeKind* d = kindWithInputs(2);
    d->maxNumInputs(2);
    EXPECT_FALSE(d->moreDataInputsAllowed());
    InputTerm* reset = d->addControlInputNamedAt("Reset", 3);
    EXPECT_TRUE(reset->isControlPin());
    EXPECT_EQ(d->controlInputNamed("RESET"), reset);
    EXPECT_EQ(d->numDataInputs(), 2);
    InputTerm* xeq = d->addExternalTrigger();
    EXPECT_EQ(d->externalTrigger(), xeq);
    EXPECT_STREQ(xeq->name(), "XEQ");
    EXPECT_TRUE(xeq->isTriggerPin());
    EXPECT_EQ(d->numOptionalInputs(), 2);

    d->maxNumOutputs(-5);
    EXPECT_EQ(d->maxNumOutputs(), -1);
    EXPECT_FALSE(d->moreDataOutputsAllowed());
    d->deleteControlInputs();
    d->deleteTriggerInputs();
    EXPECT_EQ(d->numInputs(), 2);
}

TEST_F(Objects, AControlInputTheKindDoesNotKnowIsRefused) {
    NPortDevice* d = make<NPortDevice>();
    const Raised r = raised([&] { d->addControlInputNamedAt("Reset", 1); });
    EXPECT_EQ(r.code, 999);
    EXPECT_NE(r.message.find("Unrecognized control input \"Reset\" at pin 1"), std::string::npos) << r.message;
}

TEST_F(Objects, TheErrorOutputIsALockedLastOutputCarryingAnInteger) {
    FakeKind* d = kindWithOutputs(1);
    EXPECT_TRUE(d->exceptionHandlerAllowed());
    OutputTerm* error = d->addExceptionHandler();
    EXPECT_EQ(d->outputAt(d->numOutputs()), error);
    EXPECT_STREQ(error->name(), "Error");
    EXPECT_TRUE(error->isExceptionPin());
    ASSERT_NE(error->signal(), nullptr);
    EXPECT_TRUE(error->signal()->isLongInt());
    EXPECT_FALSE(d->exceptionHandlerAllowed());
    EXPECT_EQ(d->exceptionHandler(), error);
    EXPECT_EQ(raisedCode([&] { error->name("Oops"); }), 999);
    d->deleteExceptionOutputs();
    EXPECT_EQ(d->numOutputs(), 1);
}

TEST_F(Objects, OneOutputFeedsSeveralInputsInConnectionOrder) {
    FakeKind* source = kindWithOutputs(1);
    FakeKind* a = kindWithInputs(2);
    FakeKind* b = kindWithInputs(1);
    // The order of these calls fixes the order of the output's list: a at 2, b at 1, a at 1. An
    // object may appear more than once, so an entry is known only by object and pin together.
    a->connectInputTo(2, source, 1);
    b->connectInputTo(1, source, 1);
    a->connectInputTo(1, source, 1);
    OutputTerm* out = source->outputAt(1);
    ASSERT_EQ(out->numConnections(), 3);
    EXPECT_EQ(out->destDeviceAt(0), a);
    EXPECT_EQ(out->destPinAt(0), 2);
    EXPECT_EQ(out->destDeviceAt(1), b);
    EXPECT_EQ(out->destDeviceAt(2), a);
    EXPECT_EQ(out->destPinAt(2), 1);
    EXPECT_EQ(a->inputAt(2)->sourceDevice(), source);
    EXPECT_EQ(a->updated.size(), 2u);

    b->disconnectInput(1);
    ASSERT_EQ(out->numConnections(), 2);
    EXPECT_EQ(out->destPinAt(0), 2);
    EXPECT_EQ(out->destPinAt(1), 1);
    EXPECT_FALSE(b->inputAt(1)->hasConnection());
}

// Without a view to take the lines away first, a deleted pin's lines go with it; the
// later pins keep theirs under their new numbers.
TEST_F(Objects, DeletingAConnectedPinTakesItsLinesAway) {
    FakeKind* source = kindWithOutputs(2);
    FakeKind* a = kindWithInputs(2);
    FakeKind* b = kindWithInputs(1);
    a->connectInputTo(1, source, 1);
    b->connectInputTo(1, source, 1);
    a->connectInputTo(2, source, 2);

    // Output 1 takes both its lines with it. Output 2 becomes output 1, so input 2 of a must now
    // name pin 1 as its source, or it would refer to a pin that is gone.
    source->deleteOutput(1);
    EXPECT_FALSE(b->inputAt(1)->hasConnection());
    EXPECT_FALSE(a->inputAt(1)->hasConnection());
    EXPECT_EQ(a->inputAt(2)->sourcePin(), 1);
    ASSERT_EQ(source->outputAt(1)->numConnections(), 1);
    EXPECT_EQ(source->outputAt(1)->destDeviceAt(0), a);

    a->deleteInput(2);
    EXPECT_EQ(source->outputAt(1)->numConnections(), 0);
    EXPECT_EQ(a->numInputs(), 1);
}

TEST_F(Objects, ASecondSourceIsRefusedAndTheFirstKept) {
    FakeKind* first = kindWithOutputs(1);
    FakeKind* second = kindWithOutputs(1);
    FakeKind* d = kindWithInputs(1);
    d->connectInputTo(1, first, 1);
    // The refusal leaves both ends untouched: the input keeps its first source and the second
    // output lists no connection.
    const Raised r = raised([&] { d->connectInputTo(1, second, 1); });
    EXPECT_EQ(r.code, 304);
    EXPECT_EQ(r.message, "The input cannot be connected to multiple outputs");
    EXPECT_EQ(errorState.errorSource, d);
    EXPECT_EQ(d->inputAt(1)->sourceDevice(), first);
    EXPECT_EQ(second->outputAt(1)->numConnections(), 0);
}

TEST_F(Objects, ConnectingUncompilesTheContext) {
    FakeContext* context = make<FakeContext>();
    FakeKind* source = kindWithOutputs(1);
    FakeKind* d = kindWithInputs(1);
    d->context(context);
    d->clearModified();
    d->connectInputTo(1, source, 1);
    EXPECT_EQ(context->uncompiles, 1);
    // One flag for all objects.
    EXPECT_TRUE(source->isModified());
    d->context(nullptr);
}

TEST_F(Objects, DeletingATaggedInputTellsTheViewsBeforeAndAfter) {
    FakeKind* d = make<FakeKind>();
    d->addDataInputAt("Level", 1);
    d->addInput()->name("B");
    ChangeLog* log = make<ChangeLog>();
    d->addDependent(log);
    // Unlike inputTagged, this finds the pin tagged Level under level. Two notes go out, both with
    // pin number 1, and B then moves up to 1; an unknown tag changes nothing and sends nothing.
    d->disconnectAndDeleteInputTagged("level");
    EXPECT_EQ(log->changes, (std::vector<std::pair<int, int>>{{30, 1}, {6, 1}}));
    EXPECT_STREQ(d->inputAt(1)->name(), "B");
    d->disconnectAndDeleteInputTagged("nothing");
    EXPECT_EQ(log->changes.size(), 2u);
    d->removeDependent(log);
}

TEST_F(Objects, ANamedDataInputTakesTheComponentsConstraints) {
    FakeKind* d = make<FakeKind>();
    // Level is a name the kind's component knows, so the pin gets its tag, type, shape and lock
    // from there; Other is not, and stays open to any type, without a tag.
    InputTerm* level = d->addDataInputAt("Level", 1);
    EXPECT_STREQ(level->tag(), "Level");
    EXPECT_EQ(level->requiredType(), EVAL_REAL);
    EXPECT_EQ(level->requiredShape(), SHAPE_SCALAR);
    EXPECT_TRUE(level->isBuffered());
    EXPECT_TRUE(level->isLocked());
    InputTerm* other = d->addDataInputAt("Other", 2);
    EXPECT_EQ(other->tag(), nullptr);
    EXPECT_EQ(other->requiredType(), EVAL_ANY);
    EXPECT_FALSE(other->isLocked());
}

TEST_F(Objects, OnFreeNotificationsAreSentOncePerReceiver) {
    ChangeLog* log = make<ChangeLog>();
    FakeKind* d = FakeKind::new_();
    d->notifyOnFree(log, "gone:");
    d->notifyOnFree(log, "gone:");
    d->free();
    EXPECT_EQ(log->freed.size(), 1u);

    FakeKind* e = make<FakeKind>();
    e->notifyOnFree(log, "gone:");
    e->cancelNotifyOnFree(log);
    log->freed.clear();
}

TEST_F(Objects, FreeingTheErrorSourceIsRefusedAndLeavesItIntact) {
    FakeKind* d = kindWithInputs(1);
    errorState.errorSource = d;
    // The error state still points to this object, so the refusal has to come before any pin is
    // dropped.
    EXPECT_EQ(raisedCode([&] { d->free(); }), 999);
    EXPECT_EQ(d->numInputs(), 1);
    EXPECT_EQ(d->inputAt(1)->hostDevice(), d);
}

TEST_F(Objects, AKindThatFailsToSetUpIsFreedWithItsPins) {
    const Raised r = raised([] { FailingSetUpKind::new_(); });
    EXPECT_EQ(r.code, 999);
    // The object that raised has been freed, so the error state must no longer point to it.
    EXPECT_EQ(errorState.errorSource, nullptr);
}

TEST_F(Objects, BuildingAnObjectLeavesNothingWhenMemoryRunsOut) {
    expectEachAllocationFailureRaises([] {
        Owned<FakeKind> d(FakeKind::new_());
        // Five inputs and the sequence pin need six slots, so the array has to grow from 4 to 8
        // and that allocation gets its turn to fail as well. Owned frees the object when a later
        // step raises.
        for (int i = 0; i < 5; ++i) d->addInput();
        d->addExceptionHandler();
        d->addDataInputAt("Level", 2)->verify(nullptr);
    });
}

TEST_F(Objects, AnObjectsVariableMovesWithItBetweenContexts) {
    auto* first = make<DeclaringContext>();
    auto* second = make<DeclaringContext>();
    // The second context already has level, and names match without regard to case, so Level
    // cannot move in as it is and becomes Level1.
    second->names = {"level"};
    auto* v = make<FakeVariable>();
    v->variable->name("Level");
    v->context(first);
    EXPECT_EQ(first->names, std::vector<std::string>{"Level"});
    EXPECT_TRUE(v->varDeclared());
    EXPECT_STREQ(v->name(), "FakeVariable");  // kept its name

    modelSession().runState = RunState::Run;
    v->context(second);
    EXPECT_TRUE(first->names.empty());
    EXPECT_EQ(second->names, (std::vector<std::string>{"level", "Level1"}));
    EXPECT_STREQ(v->name(), "Variable: Level1");
    EXPECT_EQ(first->uncompiledAll + second->uncompiledAll, 1);  // only before the run began

    v->variableName("LEVEL1");  // the same name
    v->variableName("Gain");
    EXPECT_EQ(second->names, (std::vector<std::string>{"level", "Gain"}));
    v->undeclareVariableContainer();
    EXPECT_EQ(second->names, std::vector<std::string>{"level"});
    EXPECT_FALSE(v->varDeclared());
    v->context(nullptr);
}

TEST_F(Objects, AnUnnamedVariableTakesTheNextFreeDefaultName) {
    auto* context = make<DeclaringContext>();
    context->names = {"Variable1"};
    auto* v = FakeVariable::new_();
    // An empty name is replaced by Variable and a number; 1 is taken, so it gets 2. Freeing the
    // object takes that name out of the context again and leaves the other.
    v->variable->name("");
    v->context(context);
    EXPECT_STREQ(v->variableName(), "Variable2");
    v->free();
    EXPECT_EQ(context->names, std::vector<std::string>{"Variable1"});
}

TEST_F(Objects, FreeingTellsTheContext) {
    FakeContext* context = make<FakeContext>();
    FakeKind* d = FakeKind::new_();
    d->context(context);
    d->free();
    EXPECT_EQ(context->removed, std::vector<NPortDevice*>{d});
}

TEST_F(Objects, IdentifiersAndLocationsFollowTheEnclosingContexts) {
    FakeContext* main = make<FakeContext>();
    main->root = true;
    FakeContext* uo = make<FakeContext>();
    uo->userObject = true;
    uo->name("UO");
    uo->IDNumber(3);
    uo->context(main);
    FakeContext* uf = make<FakeContext>();
    uf->userFunction = true;
    uf->IDNumber(2);
    uf->context(main);
    FakeKind* inner = make<FakeKind>();
    inner->IDNumber(7);
    inner->name("Formula");
    inner->context(uo);
    FakeKind* top = make<FakeKind>();
    top->IDNumber(4);
    top->name("Formula");
    top->context(main);

    // A number is built from the root down: M for the root, then the numbers of the contexts and
    // of the object, so 7 in user object 3 is M.3.7. A user function starts afresh with F and its
    // own number. ownedText frees the block that IDNumberStr hands over.
    EXPECT_EQ(ownedText(main->IDNumberStr()), "M");
    EXPECT_EQ(ownedText(inner->IDNumberStr()), "M.3.7");
    EXPECT_EQ(ownedText(uf->IDNumberStr()), "F2");
    EXPECT_STREQ(top->indexNumber(), "M.4");
    EXPECT_EQ(ownedText(top->objectLocation()), "Main/Formula");
    EXPECT_EQ(ownedText(inner->objectLocation()), "UO/Formula");
    EXPECT_EQ(ownedText(uo->objectLocation()), "UO");
    EXPECT_EQ(inner->rootContext(), main);
    EXPECT_TRUE(main->isOnCallStackOf(inner));
    EXPECT_FALSE(inner->isOnCallStackOf(main));
    // Each object leaves its context first, so that no free at teardown reaches a context that is
    // already gone.
    for (NPortDevice* d : {static_cast<NPortDevice*>(uo), static_cast<NPortDevice*>(uf),
                           static_cast<NPortDevice*>(inner), static_cast<NPortDevice*>(top)})
        d->context(nullptr);
}

// Frames are stood in for by plain objects whose place is looked up here.
std::vector<std::pair<const Object*, std::pair<int, int>>> framePlaces;

TEST_F(Objects, RenumberingOrderFollowsTheCriterion) {
    // Leaves x and y untouched for a frame that is not listed, so framePlaces must hold both views
    // before xyPosn is called.
    editorLinks().frameOrigin = [](const Object* frame, int& x, int& y) {
        for (const auto& [f, at] : framePlaces)
            if (f == frame) std::tie(x, y) = at;
    };
    FakeKind* a = make<FakeKind>();
    FakeKind* b = make<FakeKind>();
    a->view(make<ChangeLog>());
    b->view(make<ChangeLog>());
    // An order of 1 puts the object at at1 after the one at at2. Criterion 1 goes by distance from
    // the origin, such as 200 against 100. With a grid of 50, criterion 2 puts x of 10 and 40 in
    // one band and compares y, but 60 falls into the next band and x decides. Criterion 3 does the
    // same with bands of y, and an unknown one such as 7 calls the two equal.
    const struct {
        int criterion, grid;
        std::pair<int, int> at1, at2;
        int order;
    } cases[] = {
        {1, 50, {60, 80}, {80, 60}, 1},    // both at distance 100: the higher first
        {1, 50, {80, 60}, {60, 80}, -1},
        {1, 50, {0, 200}, {100, 0}, 1},
        {2, 50, {10, 90}, {40, 20}, 1},    // one band of x: by y
        {2, 50, {10, 90}, {60, 20}, -1},
        {3, 50, {90, 10}, {20, 40}, 1},
        {2, 0, {10, 0}, {11, 0}, -1},      // no grid: no division by zero
        {7, 50, {0, 0}, {1, 1}, 0},
    };
    for (const auto& c : cases) {
        modelSession().reorderCriterion = c.criterion;
        modelSession().reorderGrid = c.grid;
        framePlaces = {{a->viewIfExists(), c.at1}, {b->viewIfExists(), c.at2}};
        EXPECT_EQ(a->xyPosn(b), c.order) << c.criterion << " " << c.at1.first << "," << c.at1.second;
    }
    editorLinks().frameOrigin = nullptr;
}

TEST_F(Objects, HighlightsTellTheViewsOnlyOfChanges) {
    FakeKind* d = make<FakeKind>();
    ChangeLog* log = make<ChangeLog>();
    d->addDependent(log);
    d->setErrorHighlight(true);
    d->setErrorHighlight(true);
    d->setExecutionHighlight(true);
    EXPECT_TRUE(d->haveExecutionHighlight());
    d->setHasExecutedFlag(true);  // execution flow display off: no note
    d->clearCurrentHilight();     // executing: marked as executed
    d->clearBreakpoints();        // none set
    // One note is from the first setErrorHighlight and one from setExecutionHighlight; the
    // repeated call changed nothing and sent none.
    EXPECT_EQ(log->changes, (std::vector<std::pair<int, int>>{{39, 0}, {39, 0}}));
    d->removeDependent(log);
}

TEST_F(Objects, TransformingKeepsThePinsOnTheNewObject) {
    FakeKind* d = FakeKind::new_();
    d->addInput();
    d->devTypeIndex(5);
    // The result takes the place of d, so it goes on the fixture's list and d is not used again.
    // The pins are handed over and point to their new host, but the kind index 5 is dropped, since
    // it was set for the old class.
    auto* c = static_cast<NPortDevice*>(d->transformInto(FakeContext::classRecord()));
    made.push_back(c);
    EXPECT_TRUE(c->isKindOf(FakeContext::classRecord()));
    EXPECT_EQ(c->numInputs(), 1);
    EXPECT_EQ(c->inputAt(1)->hostDevice(), c);
    EXPECT_EQ(c->devTypeIndex(), -1);
}

}  // namespace
}  // namespace qel
