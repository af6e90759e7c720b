#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "model/context.h"
#include "model/inbuffer.h"
#include "model/inferredtype.h"
#include "model/outbuffer.h"
#include "model/rootcontext.h"
#include "model/tests/modeltesting.h"
#include "runtime/testsupport/raised.h"

namespace qel {

// Answers one scalar type on output 1.
class TypedSource : public NPortDevice {
    QEL_CLASS(TypedSource, NPortDevice)
public:
    NPortDevice* inferTypes() override {
        setOutputInferredTypeAtTo(1, InferredType::newTypeShape(type, SHAPE_SCALAR));
        return NPortDevice::inferTypes();
    }
    std::int16_t type = EVAL_INT32;
};
QEL_DEFINE_CLASS(TypedSource, nullptr);

// Output 1 carries the union of its inputs' types and, when set, one more type. A
// junction is picked up when nothing else is left to infer.
class Mixer : public NPortDevice {
    QEL_CLASS(Mixer, NPortDevice)
public:
    NPortDevice* inferTypes() override {
        ++inferred;
        if (replace) outputAt(1)->clearInferredType();
        for (std::int16_t n = 1; n <= numInputs(); ++n)
            if (InferredType* t = inputInferredTypeAt(n)) setOutputInferredTypeAtTo(1, t);
        if (extra) setOutputInferredTypeAtTo(1, InferredType::newTypeShape(extra, SHAPE_SCALAR));
        NPortDevice::inferTypes();
        if (forgetful) isTypeInferred(false);
        return this;
    }
    bool isJunction() const override { return junction; }
    bool isTypeNotInferredAndIsJunction() const override { return junction && !isTypeInferred(); }
    bool junction = false;
    bool replace = false;
    bool forgetful = false;
    std::int16_t extra = 0;
    int inferred = 0;
};
QEL_DEFINE_CLASS(Mixer, nullptr);

// Answers Int for an input that may be Real, else Real: in a loop it never settles.
class Flipper : public NPortDevice {
    QEL_CLASS(Flipper, NPortDevice)
public:
    NPortDevice* inferTypes() override {
        const InferredTypeRef in(inputInferredTypeAt(1));
        bool real = false;
        for (int i = 0; in && i < in->count(); ++i) real = real || in->typeAt(i) == EVAL_REAL;
        outputAt(1)->clearInferredType();
        setOutputInferredTypeAtTo(1, real ? InferredType::newIntScalar() : InferredType::newRealScalar());
        return NPortDevice::inferTypes();
    }
};
QEL_DEFINE_CLASS(Flipper, nullptr);

// Records the order in which the objects of a nesting are inferred: its level each time.
class LevelWitness : public NPortDevice {
    QEL_CLASS(LevelWitness, NPortDevice)
public:
    NPortDevice* inferTypes() override {
        order->push_back(level);
        return NPortDevice::inferTypes();
    }
    std::vector<int>* order = nullptr;
    int level = 0;
};
QEL_DEFINE_CLASS(LevelWitness, nullptr);

namespace {

using Pairs = std::vector<std::pair<int, int>>;

Pairs pairsOf(const InferredType* t) {
    Pairs out;
    for (int i = 0; t && i < t->count(); ++i) out.emplace_back(t->typeAt(i), t->shapeAt(i));
    return out;
}

class Inference : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        // Built as a program read builds it: no inference until asked.
        modelSession().loadingProgram = true;
    }
    void ready() { modelSession().loadingProgram = false; }
    template <class K>
    K* add(Context* ctx, int inputs, int outputs) {
        K* d = K::new_();
        for (int i = 0; i < inputs; ++i) d->addInput()->name(d->nextInputName());
        for (int i = 0; i < outputs; ++i) d->addOutput()->name(d->nextOutputName());
        ctx->addDevice(d);
        return d;
    }
    static bool infer(Context* ctx) {
        ctx->inferredState(1);
        return ctx->inferContext();
    }
};

TEST_F(Inference, AJunctionLoopIsInferredToItsFixedPoint) {
    // S (Int) enters junction J; P adds Real and feeds J back.
    auto* ctx = make<Context>();
    auto* s = add<TypedSource>(ctx, 0, 1);
    auto* j = add<Mixer>(ctx, 2, 1);
    auto* p = add<Mixer>(ctx, 1, 1);
    j->junction = true;
    // Both work their type out afresh each time: a new value with the same pairs.
    j->replace = true;
    p->replace = true;
    p->extra = EVAL_REAL;
    j->connectInputTo(1, s, 1);
    p->connectInputTo(1, j, 1);
    j->connectInputTo(2, p, 1);
    ready();

    infer(ctx);
    const Pairs both{{EVAL_INT32, SHAPE_SCALAR}, {EVAL_REAL, SHAPE_SCALAR}};
    EXPECT_EQ(pairsOf(j->outputInferredTypeAt(1)), both);
    EXPECT_EQ(pairsOf(p->outputInferredTypeAt(1)), both);
    EXPECT_TRUE(ctx->isTypeInferred());
    EXPECT_EQ(ctx->inferredState(), 3);
    // The loop settles after one more round, though every round makes new values.
    EXPECT_LE(p->inferred, 3);
}

TEST_F(Inference, ALoopWhoseTypesNeverSettleFailsAtTheBound) {
    auto* ctx = make<Context>();
    ctx->name("Osc");
    auto* s = add<TypedSource>(ctx, 0, 1);
    auto* j = add<Mixer>(ctx, 2, 1);
    auto* f = add<Flipper>(ctx, 1, 1);
    j->junction = true;
    j->replace = true;
    j->connectInputTo(1, s, 1);
    f->connectInputTo(1, j, 1);
    j->connectInputTo(2, f, 1);
    ready();

    const Raised r = raised([&] { infer(ctx); });
    EXPECT_EQ(r.code, 999);
    EXPECT_NE(r.message.find("type inference does not settle in Osc"), std::string::npos) << r.message;
    EXPECT_EQ(ctx->inferredState(), 1);
    errorState.errorSource = nullptr;

    // A junction that never reports itself inferred is not taken up for ever either.
    auto* lone = make<Context>();
    auto* stuck = add<Mixer>(lone, 1, 1);
    stuck->junction = true;
    stuck->forgetful = true;
    EXPECT_EQ(raisedCode([&] { infer(lone); }), 999);
    EXPECT_EQ(stuck->inferred, Context::maxInferenceVisits * 3);
    errorState.errorSource = nullptr;
}

TEST_F(Inference, TheAnswerTellsWhetherAnOutputTypeChanged) {
    auto* ctx = make<Context>();
    ctx->addOutput()->name("X");
    auto* s = add<TypedSource>(ctx, 0, 1);
    ctx->outputBufferAt(1)->connectInputTo(1, s, 1);
    ready();

    EXPECT_TRUE(infer(ctx));  // none before
    EXPECT_FALSE(infer(ctx));
    EXPECT_TRUE(ctx->outputAt(1)->inferredType()->isIntScalar());
    s->type = EVAL_REAL;
    EXPECT_TRUE(infer(ctx));
    EXPECT_TRUE(ctx->outputAt(1)->inferredType()->isRealScalar());
    ctx->outputBufferAt(1)->disconnectInput(1);
    EXPECT_TRUE(infer(ctx));
    EXPECT_EQ(ctx->outputAt(1)->inferredType(), nullptr);

    // Inferred already, or inferring (a loop through the context): nothing is done.
    EXPECT_FALSE(ctx->inferContext());
    ctx->inferredState(2);
    EXPECT_EQ(ctx->inferTypes(), nullptr);
    ctx->inferredState(3);
}

// A user object U inside the main program M: T in M feeds U's input; inside, the input
// goes through A to output 1, and B answers output 2.
class NestedInference : public Inference {
protected:
    void SetUp() override {
        Inference::SetUp();
        m = make<Context>();
        u = Context::new_();
        m->addDevice(u);
        u->addInput()->name("In");
        u->addOutput()->name("X");
        u->addOutput()->name("Y");
        t = add<TypedSource>(m, 0, 1);
        u->connectInputTo(1, t, 1);
        auto* a = add<Mixer>(u, 1, 1);
        b = add<TypedSource>(u, 0, 1);
        a->connectInputTo(1, u->inputBufferAt(1), 1);
        u->outputBufferAt(1)->connectInputTo(1, a, 1);
        u->outputBufferAt(2)->connectInputTo(1, b, 1);
        ready();
        infer(m);
        m->compiled(true);
    }
    Context* m = nullptr;
    Context* u = nullptr;
    TypedSource* t = nullptr;
    TypedSource* b = nullptr;
};

TEST_F(NestedInference, UncompileReachesTheParentOnlyWhenOutputTypesChange) {
    EXPECT_TRUE(u->isTypeInferred());
    u->uncompile();
    EXPECT_TRUE(m->compiled());
    EXPECT_EQ(u->inferredState(), 3);

    b->type = EVAL_REAL;
    u->uncompile();
    EXPECT_FALSE(m->compiled());
    EXPECT_EQ(m->inferredState(), 3);
    EXPECT_TRUE(u->outputAt(2)->inferredType()->isRealScalar());
}

TEST_F(NestedInference, ChangedInputTypesInferTheInsideAgain) {
    EXPECT_TRUE(u->outputAt(1)->inferredType()->isIntScalar());
    t->type = EVAL_REAL;
    infer(m);
    EXPECT_TRUE(u->outputAt(1)->inferredType()->isRealScalar());
}

TEST_F(NestedInference, NothingIsInferredWhileAProgramIsReadAndNothingUncompilesWhileItRuns) {
    modelSession().loadingProgram = true;
    u->uncompile();
    EXPECT_EQ(u->inferredState(), 1);
    EXPECT_TRUE(m->compiled());
    modelSession().loadingProgram = false;

    modelSession().runState = RunState::Run;
    const Raised r = raised([&] { u->uncompile(); });
    EXPECT_EQ(r.code, 999);
    EXPECT_NE(r.message.find("pulling uncompile while not stopped"), std::string::npos) << r.message;
    modelSession().runState = RunState::Stop;
    errorState.errorSource = nullptr;
}

TEST_F(NestedInference, UncompileAllReachesTheUserObjectsInsideUnlessExiting) {
    u->compiled(true);
    modelSession().exiting = true;
    m->uncompileAll();
    EXPECT_TRUE(m->compiled() && u->compiled());
    modelSession().exiting = false;
    m->uncompileAll();
    EXPECT_FALSE(m->compiled());
    EXPECT_FALSE(u->compiled());
    EXPECT_TRUE(m->isTypeInferred() && u->isTypeInferred());
}

TEST_F(NestedInference, TheContextToInferIsFoundDepthFirst) {
    EXPECT_EQ(m->findAContextNeedingInferring(), nullptr);
    u->clearInferredTypes();
    EXPECT_EQ(m->findAContextNeedingInferring(), u);
    infer(u);
    m->inferredState(1);
    EXPECT_EQ(m->findAContextNeedingInferring(), m);
}

// User objects nested far deeper than a call stack would hold are inferred in one walk,
// inside first, each once; the walk leaves nothing to infer.
TEST_F(Inference, ADeepNestingIsInferredInsideFirstEachOnce) {
    constexpr int depth = 20000;
    auto* program = make<RootContext>();
    std::vector<int> order;
    Context* outer = program;
    std::vector<Context*> chain;
    for (int level = 0; level < depth; ++level) {
        Context* u = Context::new_();
        outer->addDevice(u);
        u->addInput()->name("In");
        u->addOutput()->name("Out");
        auto* witness = add<LevelWitness>(u, 0, 0);
        witness->order = &order;
        witness->level = level;
        chain.push_back(u);
        outer = u;
    }
    auto* mixer = add<Mixer>(outer, 1, 1);
    mixer->connectInputTo(1, outer->inputBufferAt(1), 1);
    outer->outputBufferAt(1)->connectInputTo(1, mixer, 1);
    ready();

    program->inferFromTheLeaves();
    EXPECT_EQ(program->findAContextNeedingInferring(), nullptr);
    EXPECT_EQ(mixer->inferred, 1);
    ASSERT_EQ(order.size(), static_cast<std::size_t>(depth));
    for (int i = 0; i < depth; ++i) ASSERT_EQ(order[static_cast<std::size_t>(i)], depth - 1 - i) << "step " << i;

    // One user object halfway down to infer again: only it.
    order.clear();
    chain[depth / 2]->inferredState(1);
    EXPECT_EQ(program->findAContextNeedingInferring(), chain[depth / 2]);
    program->inferFromTheLeaves();
    EXPECT_EQ(order, std::vector<int>{depth / 2});
    EXPECT_EQ(program->findAContextNeedingInferring(), nullptr);

    // Freeing a context frees what it holds by recursion (a file read nests no deeper than
    // that holds): emptied from the inside out, each frees one level.
    for (auto u = chain.rbegin(); u != chain.rend(); ++u) (*u)->clear();
}

}  // namespace
}  // namespace qel
