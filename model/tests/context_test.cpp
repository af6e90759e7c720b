/*
 * Exercises a context as the holder of objects and pins, from identifiers and moves to path
 * lookup, clearing, change of kind and feedback checks. The Contexts fixture fills contexts
 * through add, fake and placeAt, and answers frame positions from framePositions through the
 * editorLinks hook. Feedback builds on it with a three-object loop and a thread listed by hand, so
 * its checks do not depend on threads being worked out first. The tests set process-wide state
 * (modelSession, errorState, processSession, editorLinks), which outlives a test unless something
 * puts it back.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "model/context.h"
#include "model/editorlinks.h"
#include "model/inbuffer.h"
#include "model/ipfiler.h"
#include "model/outbuffer.h"
#include "model/tests/modeltesting.h"
#include "runtime/collection.h"
#include "runtime/list.h"
#include "runtime/memstream.h"
#include "runtime/owned.h"
#include "runtime/testsupport/raised.h"
#include "values/runsession.h"

namespace qel {

// A context kind below Context, as the user function is.
class InnerKindContext : public Context {
    QEL_CLASS(InnerKindContext, Context)
};
QEL_DEFINE_CLASS(InnerKindContext, nullptr);

// Records what a context tells the program explorer.
class ExplorerLog : public DepObject {
    QEL_CLASS(ExplorerLog, DepObject)
public:
    ExplorerLog* added(Object* context, Object* parent) {
        events.emplace_back("added", context, parent);
        return this;
    }
    ExplorerLog* removed(Object* context) {
        events.emplace_back("removed", context, nullptr);
        return this;
    }
    ExplorerLog* renamed(Object* context) {
        events.emplace_back("renamed", context, nullptr);
        return this;
    }
    // Event name, context and parent; the parent is filled in for "added" alone. The pointers are
    // kept for comparison and are not followed here.
    std::vector<std::tuple<std::string, Object*, Object*>> events;
};
// The methods are not virtual, so a context can reach them only through these selectors. Each
// colon stands for one argument: two for the added event, one for the others. A changed selector
// would leave the log empty instead of failing to build.
QEL_DEFINE_CLASS(ExplorerLog, nullptr, QEL_METHOD("userObjectAdded:toParentContext:", &ExplorerLog::added),
                 QEL_METHOD("userObjectRemoved:", &ExplorerLog::removed),
                 QEL_METHOD("contextRenamed:", &ExplorerLog::renamed));

namespace {

// Position of each frame, keyed by the view that placeAt gives a device. It lives outside the
// fixture because the hook that reads it is a lambda without captures.
std::map<const Object*, std::pair<int, int>> framePositions;

class Contexts : public KindTableTest {
protected:
    void SetUp() override {
        KindTableTest::SetUp();
        framePositions.clear();
        // The lookup uses at(), so asking for a frame that placeAt never registered throws instead
        // of quietly answering 0,0.
        editorLinks().frameOrigin = [](const Object* frame, int& x, int& y) {
            std::tie(x, y) = framePositions.at(frame);
        };
    }
    void TearDown() override {
        KindTableTest::TearDown();
        // The hook stays in place while the base class tears down and is dropped only afterwards.
        editorLinks().frameOrigin = nullptr;
    }
    Context* context() { return make<Context>(); }
    // An object of the kind, added to the context; the context frees it.
    NPortDevice* add(Context* ctx, const char* keyword, const char* name = nullptr) {
        NPortDevice* device = IPFiler::newDeviceOfKind(IPFiler::indexOfDeviceName(keyword));
        // The device joins the context before it gets its name, so naming runs with its context
        // already set. Without a name argument the device keeps the default of its kind.
        ctx->addDevice(device);
        if (name) device->name(name);
        return device;
    }
    FakeKind* fake(Context* ctx, int inputs, int outputs, bool start = false) {
        // The cast holds only while the fixture's kind table builds a FakeKind for FORMULA;
        // another kind under that keyword would make every use of the result undefined.
        auto* d = static_cast<FakeKind*>(add(ctx, "FORMULA"));
        for (int i = 0; i < inputs; ++i) d->addInput()->name(d->nextInputName());
        for (int i = 0; i < outputs; ++i) d->addOutput()->name(d->nextOutputName());
        d->startDevice = start;
        return d;
    }
    void placeAt(NPortDevice* device, int x, int y) {
        auto* frame = make<FakeView>();
        device->view(frame);
        // The key must be the same view the device holds, since that is the pointer the hook is
        // later asked about.
        framePositions[frame] = {x, y};
    }
    std::vector<std::string> names(const Context* ctx) {
        std::vector<std::string> out;
        for (int i = 0; i < ctx->numDevices(); ++i) out.emplace_back(ctx->deviceAt(i)->name());
        return out;
    }
};

TEST_F(Contexts, ObjectsMadeFromKeywordsGetUniqueIdentifiersInTheirContext) {
    Context* ctx = context();
    NPortDevice* formula = add(ctx, "FORMULA");
    NPortDevice* constant = add(ctx, "CONSTANT");
    NPortDevice* inner = add(ctx, "CONTEXT");
    EXPECT_EQ(constant->class_(), ConstantKind::classRecord());
    EXPECT_STREQ(inner->name(), "UserObject");
    EXPECT_EQ(inner->optMask(), 0x300u);
    EXPECT_EQ(ctx->numDevices(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(ctx->deviceAt(i)->IDNumber(), i);
        EXPECT_EQ(ctx->deviceAt(i)->context(), ctx);
        EXPECT_EQ(ctx->offsetOf(ctx->deviceAt(i)), i);
    }
    // Identifiers count from 0 in order of adding, so three objects hold 0, 1 and 2, and 3 is the
    // next one to give out. Offsets agree with them here only because nothing was moved or
    // removed.
    EXPECT_EQ(ctx->nextIDNumber(), 3);
    EXPECT_EQ(ctx->deviceWithID(1), constant);
    EXPECT_EQ(raisedCode([&] { ctx->deviceAt(3); }), 401);

    // Adding an object again keeps one entry but gives it the next identifier; the
    // context is marked modified, not uncompiled.
    ctx->compiled(true);
    modelSession().modified = false;
    ctx->addDevice(formula);
    EXPECT_EQ(ctx->numDevices(), 3);
    EXPECT_EQ(formula->IDNumber(), 3);
    EXPECT_EQ(ctx->nextIDNumber(), 4);
    EXPECT_TRUE(ctx->compiled());
    EXPECT_TRUE(modelSession().modified);
    EXPECT_EQ(ctx->numChildDevices(), 3);
    // The count of child devices reaches into contexts inside: it was 3 while the inner one was
    // empty, and one object placed there makes it 4, although the outer context still holds 3
    // itself.
    add(static_cast<Context*>(inner), "FORMULA");
    EXPECT_EQ(ctx->numChildDevices(), 4);
}

TEST_F(Contexts, MovingAnObjectTakesItOutOfItsFormerContextAndUncompilesBoth) {
    Context* from = context();
    Context* to = context();
    NPortDevice* d = add(from, "FORMULA");
    // Both flags are raised by hand, so that only the move itself can account for their being down
    // afterwards.
    from->compiled(true);
    to->compiled(true);
    // Adding to the new context is enough; no removal from the old one is needed first, because an
    // object is held by one context at a time.
    to->addDevice(d);
    EXPECT_EQ(from->numDevices(), 0);
    EXPECT_EQ(to->offsetOf(d), 0);
    EXPECT_EQ(d->context(), to);
    EXPECT_FALSE(from->compiled());
    EXPECT_FALSE(to->compiled());

    // Taking out an object the context does not hold changes nothing there.
    to->compiled(true);
    auto* stray = make<FakeKind>();
    to->removeDevice(stray);
    EXPECT_TRUE(to->compiled());
    to->removeDevice(d);
    EXPECT_EQ(d->context(), nullptr);
    EXPECT_FALSE(to->compiled());
    // Once taken out, the object has no context that would free it, so the caller must.
    d->free();
}

TEST_F(Contexts, ObjectsWithTheSameIdentifierAreFoundFromEitherEnd) {
    Context* ctx = context();
    NPortDevice* first = add(ctx, "FORMULA");
    NPortDevice* second = add(ctx, "FORMULA");
    second->IDNumber(0);
    // Offsets 0 and 1 now both carry identifier 0. deviceWithID answers the later object and
    // deviceWithIDNumber the earlier one, so the two cannot be swapped where duplicates may occur.
    // An identifier that no object has gives null, not an error.
    EXPECT_EQ(ctx->deviceWithID(0), second);
    EXPECT_EQ(ctx->deviceWithIDNumber(0), first);
    EXPECT_EQ(ctx->deviceWithID(7), nullptr);
}

TEST_F(Contexts, RenumberingSortsByEachCriterionAndRenumbersTheContextsInside) {
    const struct {
        int criterion;
        std::vector<std::string> order;
    } cases[] = {
        {1, {"C", "A", "B"}},  // distance from (0,0); equal distances by y
        {2, {"B", "C", "A"}},  // bands of x, then y
        {3, {"A", "C", "B"}},  // bands of y, then x
        {4, {"A", "B", "C"}},  // renumber only
    };
    for (const auto& c : cases) {
        Context* ctx = context();
        // C at (60,60) lies about 84.9 from the origin (3600 + 3600 = 7200), A and B lie at
        // exactly 100. Criterion 1 therefore puts C first and then A before B, since their y
        // values are 0 and 100. By x the order is 0, 60, 100 for B, C, A; by y it is the same
        // numbers for A, C, B.
        placeAt(add(ctx, "FORMULA", "A"), 100, 0);
        placeAt(add(ctx, "FORMULA", "B"), 0, 100);
        auto* inner = static_cast<Context*>(add(ctx, "CONTEXT", "C"));
        placeAt(inner, 60, 60);
        // The objects inside start at 10 and 11, so finding 1 at offset 1 afterwards proves that
        // renumbering went into the inner context.
        inner->nextIDNumber(10);
        placeAt(add(inner, "FORMULA"), 0, 0);
        placeAt(add(inner, "FORMULA"), 5, 5);
        // A counter far ahead of the three objects shows that renumbering also sets it back to 3.
        // For criterion 4 this is the only change in the outer context, because A, B and C already
        // hold 0, 1 and 2.
        ctx->nextIDNumber(40);
        modelSession().reorderCriterion = c.criterion;
        ctx->renumberContext();
        EXPECT_EQ(names(ctx), c.order) << c.criterion;
        for (int i = 0; i < 3; ++i) EXPECT_EQ(ctx->deviceAt(i)->IDNumber(), i);
        EXPECT_EQ(ctx->nextIDNumber(), 3);
        EXPECT_EQ(inner->deviceAt(1)->IDNumber(), 1) << c.criterion;
        EXPECT_EQ(inner->nextIDNumber(), 2);
    }
}

TEST_F(Contexts, EachPinHasItsBufferAtItsOwnNumberThroughInsertionsAndDeletions) {
    Context* ctx = context();
    for (int i = 0; i < 3; ++i) ctx->addInput()->name(ctx->nextInputName());
    InBuffer* old2 = ctx->inputBufferAt(2);
    InBuffer* old3 = ctx->inputBufferAt(3);
    // The new pin takes number 2 and moves the old 2 and 3 up to 3 and 4. Their buffers move with
    // them as the same objects, so pointers held elsewhere stay good while the numbers change.
    ctx->addInputAt(2);
    ASSERT_EQ(ctx->numInputBuffers(), 4);
    EXPECT_EQ(ctx->inputBufferAt(3), old2);
    EXPECT_EQ(ctx->inputBufferAt(4), old3);
    for (std::int16_t n = 1; n <= 4; ++n) {
        EXPECT_EQ(ctx->inputBufferAt(n)->contextInput(), ctx->inputAt(n)) << n;
        EXPECT_EQ(ctx->inputBufferAt(n)->context(), ctx);
        EXPECT_EQ(ctx->offsetOfInputBuffer(ctx->inputBufferAt(n)), n);
        EXPECT_EQ(ctx->inputBufferAt(n)->optMask(), 0x700u);
    }
    // Pins count from 1, yet number 0 is accepted and answers null, which is why the range in the
    // message starts at 0. Numbers above the last pin and negative ones raise, with different
    // errors.
    EXPECT_EQ(ctx->inputBufferAt(0), nullptr);
    // Pin buffers belong to the context but are not counted among its devices.
    EXPECT_EQ(ctx->numDevices(), 0);
    EXPECT_EQ(raised([&] { ctx->inputBufferAt(5); }).message, "Input 5 is not present (valid range = [0..4])");
    EXPECT_EQ(raisedCode([&] { ctx->inputBufferAt(-1); }), 301);
    // Deleting the pin put in above brings the former second buffer back from 3 to 2.
    ctx->deleteInput(2);
    EXPECT_EQ(ctx->numInputBuffers(), 3);
    EXPECT_EQ(ctx->inputBufferAt(2), old2);

    ctx->addOutput()->name(ctx->nextOutputName());
    // The error output goes after the ordinary one, as output 2, and gets a buffer like any other
    // pin. The input terminal of that buffer is locked.
    OutputTerm* error = ctx->addExceptionHandler();
    ASSERT_EQ(ctx->numOutputBuffers(), 2);
    EXPECT_EQ(ctx->outputBufferAt(2)->contextOutput(), error);
    EXPECT_TRUE(ctx->outputBufferAt(2)->inputTerminal()->isLocked());
    EXPECT_EQ(ctx->outputBufferAt(1)->optMask(), 0x800u);
    EXPECT_EQ(ctx->outputBufferAt(0), nullptr);
    EXPECT_EQ(raised([&] { ctx->outputBufferAt(3); }).message, "Output 3 is not present (valid range = [0..2])");
}

TEST_F(Contexts, ContextsAreFoundByPathWithoutTryingLaterNamesakes) {
    Context* root = context();
    auto* a1 = static_cast<Context*>(add(root, "CONTEXT", "A"));
    auto* b = static_cast<Context*>(add(a1, "CONTEXT", "B"));
    auto* a2 = static_cast<Context*>(add(root, "CONTEXT", "A"));
    add(a2, "CONTEXT", "C");
    add(root, "FORMULA", "F");
    // Each step takes the first context of that name and does not go back. "A/C" fails because the
    // first A holds only B, although the second A has a C. Names are compared with case, F is
    // skipped because it is no context, and a trailing slash makes the path fail even when the
    // part before it exists.
    const struct {
        const char* path;
        Context* found;
    } cases[] = {{"A", a1}, {"A/B", b}, {"A/C", nullptr}, {"a", nullptr}, {"F", nullptr},
                 {"", nullptr}, {"A/", nullptr}, {"A/B/", nullptr}, {nullptr, nullptr}};
    for (const auto& c : cases) EXPECT_EQ(root->findContextNamed(c.path), c.found) << (c.path ? c.path : "(nil)");
    const std::string path = "A/B";
    // The search has to split the path at the slash, and must do so without writing into the
    // caller's text.
    root->findContextNamed(path.c_str());
    EXPECT_EQ(path, "A/B");
}

TEST_F(Contexts, UnpackingMovesEveryObjectOrNoneWhenOneIsFedFromAContextInput) {
    Context* parent = context();
    add(parent, "FORMULA", "P");
    auto* inner = static_cast<Context*>(add(parent, "CONTEXT", "U"));
    inner->addInput()->name("A");
    FakeKind* fedInside = fake(inner, 1, 0);
    fake(inner, 0, 0)->name("Free");
    // The arguments are the receiver's input number, the source object and the source's output
    // number. A context input is reached through its buffer, which acts as the source inside the
    // context.
    fedInside->connectInputTo(1, inner->inputBufferAt(1), 1);

    const Raised r = raised([&] { inner->unSub(); });
    EXPECT_EQ(r.code, 999);
    EXPECT_NE(r.message.find("Can't un-sub terminals"), std::string::npos);
    // The refusal comes before the first move, so Free, which has no such line, is still inside as
    // well.
    EXPECT_EQ(inner->numDevices(), 2);
    EXPECT_EQ(parent->numDevices(), 2);

    fedInside->disconnectInput(1);
    inner->unSub();
    EXPECT_EQ(inner->numDevices(), 0);
    ASSERT_EQ(parent->numDevices(), 4);
    // The objects leave from the last to the first: Free stood at offset 1 and the fed one at
    // offset 0, so they arrive as Free, Formula and take identifiers 2 and 3. The emptied context
    // U stays where it was.
    EXPECT_EQ(names(parent), (std::vector<std::string>{"P", "U", "Free", "Formula"}));
    EXPECT_EQ(parent->deviceAt(3)->IDNumber(), 3);
    EXPECT_EQ(parent->deviceAt(3)->context(), parent);
}

TEST_F(Contexts, ClearingFreesTheObjectsAndKeepsThePinsWithTheirBuffersUnwired) {
    Context* ctx = context();
    ctx->addInput()->name("A");
    ctx->addOutput()->name("X");
    ctx->addOutput()->name("Y");
    InBuffer* a = ctx->inputBufferAt(1);
    OutBuffer* x = ctx->outputBufferAt(1);
    OutBuffer* y = ctx->outputBufferAt(2);
    FakeKind* d = fake(ctx, 1, 1);
    d->connectInputTo(1, a, 1);
    x->connectInputTo(1, d, 1);
    y->connectInputTo(1, a, 1);  // a line straight through goes too
    // Set by hand after the wiring, so the checks below can tell that clearing leaves both the
    // inferred state and the compiled flag alone.
    ctx->inferredState(3);
    ctx->compiled(true);
    // The object is about to be freed; an error source still pointing at it would dangle.
    errorState.errorSource = d;
    ctx->clear();
    EXPECT_EQ(errorState.errorSource, nullptr);
    EXPECT_EQ(ctx->numDevices(), 0);
    EXPECT_EQ(ctx->nextIDNumber(), 0);
    EXPECT_EQ(ctx->numInputs(), 1);
    // The window's pin strips hold these very objects.
    EXPECT_EQ(ctx->inputBufferAt(1), a);
    EXPECT_EQ(ctx->outputBufferAt(1), x);
    EXPECT_EQ(ctx->outputBufferAt(2), y);
    EXPECT_FALSE(a->outputAt(1)->hasSuccessors());
    EXPECT_FALSE(x->inputAt(1)->hasConnection());
    EXPECT_FALSE(y->inputAt(1)->hasConnection());
    EXPECT_EQ(ctx->inferredState(), 3);
    EXPECT_TRUE(ctx->compiled());

    // The emptied context saves with its pins and no line.
    Owned<MemStream> out(MemStream::new_());
    // The implementation and the outputs are written by separate calls into one stream, so the
    // outputs need a loop of their own, with numbers starting at 1.
    ctx->saveImplementationToLevel(out.get(), 1);
    for (int n = 1; n <= 2; ++n) ctx->saveOutputToLevel(static_cast<std::int16_t>(n), out.get(), 1);
    const std::string text = out->readBuffer();
    EXPECT_NE(text.find("configuration"), std::string::npos) << text;
    EXPECT_EQ(text.find("connect"), std::string::npos) << text;
    EXPECT_NE(text.find("\"Y\""), std::string::npos) << text;

    // New objects wire to the kept pins as before.
    FakeKind* e = fake(ctx, 1, 1);
    e->connectInputTo(1, a, 1);
    x->connectInputTo(1, e, 1);
    EXPECT_EQ(a->outputAt(1)->destDeviceAt(0), e);
    EXPECT_EQ(x->inputAt(1)->sourceDevice(), e);
}

TEST_F(Contexts, OnlyAnErrorSourceThatLeavesTheContextIsCleared) {
    Context* ctx = context();
    auto* inner = static_cast<Context*>(add(ctx, "CONTEXT"));
    NPortDevice* deep = add(inner, "FORMULA");
    NPortDevice* kept = add(ctx, "FORMULA");
    auto* elsewhere = make<FakeKind>();

    errorState.errorSource = elsewhere;
    ctx->clear();
    EXPECT_EQ(errorState.errorSource, elsewhere) << "an object outside is not followed";

    // Clearing freed the first inner context and the objects in it and beside it. All three
    // pointers are therefore set anew before they are used again.
    inner = static_cast<Context*>(add(ctx, "CONTEXT"));
    deep = add(inner, "FORMULA");
    kept = add(ctx, "FORMULA");
    deep->setErrorHighlight(true);
    errorState.errorSource = deep;
    // Removing a sibling must not touch an error source that stays inside the context.
    ctx->removeDevice(kept);
    EXPECT_EQ(errorState.errorSource, deep);
    kept->free();
    // The error source sits one level down, in the context that leaves. It goes with it, so the
    // check has to look inside the removed object and not just compare it with the error source.
    ctx->removeDevice(inner);
    EXPECT_EQ(errorState.errorSource, nullptr);
    // The deep object can still be read here because its context is taken out but not yet freed.
    EXPECT_FALSE(deep->haveErrorHighlight());
    inner->free();
}

TEST_F(Contexts, ANewKindKeepsTheObjectsAndBuffersPointingAtIt) {
    Context* ctx = Context::new_();
    ctx->addInput()->name("A");
    NPortDevice* d = add(ctx, "FORMULA");
    Context* changed = ctx->transformIntoKind(InnerKindContext::classRecord());
    // Changing kind may answer another address, so the context was made with new_ and only the
    // result is handed to the fixture. The old pointer must not be used after this.
    made.push_back(changed);
    EXPECT_EQ(changed->class_(), InnerKindContext::classRecord());
    EXPECT_EQ(d->context(), changed);
    EXPECT_EQ(changed->inputBufferAt(1)->context(), changed);
    EXPECT_EQ(changed->inputBufferAt(1)->contextInput(), changed->inputAt(1));
}

TEST_F(Contexts, LinesToAnObjectThatChangesKindLeadToItsNewAddress) {
    Context* outer = context();
    FakeKind* source = fake(outer, 0, 1);
    FakeKind* sink = fake(outer, 1, 0);
    // Not registered with the fixture, because the outer context owns it, before and after the
    // change of kind.
    auto* ctx = Context::new_();
    outer->addDevice(ctx);
    ctx->addInput()->name("A");
    ctx->addOutput()->name("X");
    ctx->connectInputTo(1, source, 1);
    sink->connectInputTo(1, ctx, 1);
    Context* changed = ctx->transformIntoKind(InnerKindContext::classRecord());
    EXPECT_EQ(source->outputAt(1)->destDeviceAt(0), changed);
    EXPECT_EQ(sink->inputAt(1)->sourceDevice(), changed);
    EXPECT_EQ(changed->inputAt(1)->hostDevice(), changed);
    // Source and sink hold offsets 0 and 1; the changed context keeps offset 2 instead of being
    // taken out and appended again.
    EXPECT_EQ(outer->offsetOf(changed), 2);
    EXPECT_EQ(changed->context(), outer);
}

TEST_F(Contexts, TheExplorerHearsOfUserObjectsOfTheOpenProgramOnly) {
    auto* log = make<ExplorerLog>();
    auto* root = make<FakeContext>();
    root->root = true;
    Context* inner = context();
    editorLinks().explorer = log;
    processSession().program = root;
    // From here root is the open program, so putting the context in, renaming it and taking it out
    // each give one event.
    inner->context(root);
    inner->name("Renamed");
    inner->context(nullptr);
    // The same two moves follow with the same root, but no program is open, so they add nothing to
    // the three events.
    processSession().program = nullptr;
    inner->context(root);
    inner->context(nullptr);
    using Event = std::tuple<std::string, Object*, Object*>;
    EXPECT_EQ(log->events, (std::vector<Event>{{"added", inner, root}, {"renamed", inner, nullptr},
                                               {"removed", inner, nullptr}}));
}

// Feedback checks over a fixture thread: start S feeds J, J feeds K, K feeds J back.
class Feedback : public Contexts {
protected:
    void build(bool withStart) {
        ctx = context();
        s = fake(ctx, 0, 1, withStart);
        j = fake(ctx, 2, 1);
        k = fake(ctx, 1, 1);
        j->connectInputTo(1, s, 1);
        k->connectInputTo(1, j, 1);
        j->connectInputTo(2, k, 1);
        // Written by hand in the order S, J, K, so the line from K back to J is the one that runs
        // against the order. The context takes a collection of threads, each a list of objects.
        auto* thread = List::new_();
        for (NPortDevice* d : {static_cast<NPortDevice*>(s), static_cast<NPortDevice*>(j), static_cast<NPortDevice*>(k)})
            thread->add(d);
        auto* threads = Collection::new_();
        threads->add(thread);
        ctx->threads(threads);
    }
    Context* ctx = nullptr;
    // Null until build runs. The context owns all three, since fake adds them to it.
    FakeKind *s = nullptr, *j = nullptr, *k = nullptr;
};

TEST_F(Feedback, AThreadWithAStartMarksTheInputsThatCloseLoops) {
    build(true);
    // A code of 0 means nothing was raised. J is reached from S through input 1, so only input 2,
    // fed by K which J itself feeds, closes the loop and is marked.
    EXPECT_EQ(raisedCode([&] { ctx->resolveFeedback(); }), 0);
    EXPECT_FALSE(j->inputAt(1)->isCyclic());
    EXPECT_TRUE(j->inputAt(2)->isCyclic());
    EXPECT_FALSE(k->inputAt(1)->isCyclic());
}

TEST_F(Feedback, AThreadWithoutAStartRefusesALoop) {
    build(false);
    const Raised r = raised([&] { ctx->resolveFeedback(); });
    EXPECT_EQ(r.code, 906);
    EXPECT_EQ(r.message, "A thread with feedback requires a START object");
    // The error points at the whole context, not at an object in the loop.
    EXPECT_EQ(errorState.errorSource, ctx);
}

TEST_F(Feedback, ALoopThatNoValueEntersIsRefusedAtItsFirstUninferredObject) {
    build(true);
    Owned<Collection> list(Collection::new_());
    list->add(j);
    list->add(k);
    // S is not in the list but feeds J, so it is marked as inferred to leave only the loop itself
    // undecided.
    s->isTypeInferred(true);
    const Raised r = raised([&] { ctx->checkForUninitializedFeedback(list.get()); });
    EXPECT_EQ(r.code, 935);
    EXPECT_EQ(r.message, "A Junction is required inside of feedback cycles.");
    // K is named although J is listed first: J's input 1 comes from S, which is inferred, and its
    // input 2 from K, which is not.
    EXPECT_EQ(errorState.errorSource, k);
    EXPECT_FALSE(k->isTypeInferred());

    // With the loop inferred the check passes and leaves the error source alone.
    j->isTypeInferred(true);
    k->isTypeInferred(true);
    errorState.errorSource = nullptr;
    EXPECT_EQ(raisedCode([&] { ctx->checkForUninitializedFeedback(list.get()); }), 0);
    EXPECT_EQ(errorState.errorSource, nullptr);

    // This object has an input with no line at all, which gives 300 instead of 935 and names the
    // object itself.
    FakeKind* open = fake(ctx, 1, 0);
    list->add(open);
    EXPECT_EQ(raisedCode([&] { ctx->checkForUninitializedFeedback(list.get()); }), 300);
    EXPECT_EQ(errorState.errorSource, open);

    // An unbound input is reported ahead of a loop listed before it.
    j->isTypeInferred(false);
    k->isTypeInferred(false);
    EXPECT_EQ(raisedCode([&] { ctx->checkForUninitializedFeedback(list.get()); }), 300);
    EXPECT_EQ(errorState.errorSource, open);
}

TEST_F(Feedback, OneObjectRunAloneMayNotBeFedFromAContextInput) {
    build(true);
    ctx->addInput()->name("A");
    s->addInput()->name("A");
    s->connectInputTo(1, ctx->inputBufferAt(1), 1);
    Owned<Collection> solo(ctx->createSoloDeviceListFrom(k));
    // The walk goes upstream from K: K, J, S and the buffer that feeds S. K is met again through
    // J's second input but is counted once.
    EXPECT_EQ(solo->size(), 4);
    EXPECT_TRUE(solo->contains(ctx->inputBufferAt(1)));
    EXPECT_EQ(raisedCode([&] { ctx->checkForConnectedInputBuffers(solo.get()); }), 939);
    // The error names K, the object to be run alone, not S, which the buffer feeds directly.
    EXPECT_EQ(errorState.errorSource, k);
    // Only the list changes; the line from the buffer to S is still there. The check thus depends
    // on what the list holds.
    solo->remove(ctx->inputBufferAt(1));
    EXPECT_EQ(raisedCode([&] { ctx->checkForConnectedInputBuffers(solo.get()); }), 0);
}

TEST_F(Contexts, OutputsWhoseBufferIsNotFedAreCounted) {
    Context* ctx = context();
    for (int i = 0; i < 3; ++i) ctx->addOutput()->name(ctx->nextOutputName());
    FakeKind* d = fake(ctx, 0, 1);
    // Only the buffer of output 2 gets a line, which leaves outputs 1 and 3 to be counted.
    ctx->outputBufferAt(2)->connectInputTo(1, d, 1);
    EXPECT_EQ(ctx->numUnboundOutputs(), 2);
}

}  // namespace

}  // namespace qel
