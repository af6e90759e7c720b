#pragma once

// Helpers of the graph tests: an object kind whose option word, asynchrony and
// conditional outputs a test sets, with data pins made by count, and a fixture that
// frees what a test made. Run on an engine, the kind logs what it is given and answers
// values that show where they came from.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <utility>
#include <string>
#include <vector>

#include "engine/enginesession.h"
#include "engine/qcontext.h"
#include "model/context.h"
#include "model/inputterm.h"
#include "model/nportdev.h"
#include "model/outputterm.h"
#include "model/tests/sessionreset.h"
#include "runtime/errors.h"

namespace qel {

// What a test sets on a graph kind, and what the kind logs: "<name> <its data inputs'
// values>", then onExecute (which may raise); data output n gets the inputs' sum plus
// n plus bias. The parts of an object split at its execute pin log "<name> data ..."
// and "<name> execute ...".
struct GraphScript {
    void run(NPortDevice* self, const char* part);

    bool async = false;
    bool conditional = false;
    std::vector<std::string>* log = nullptr;
    std::function<void()> onExecute;
    // The outputs that fire: fires(fired) when set, else every data output.
    std::function<void(std::uint8_t* fired)> fires;
    // 3.x mode: a code other than Done is answered instead of running; while ready
    // answers false the object is not ready.
    std::function<ControlCode()> control;
    std::function<bool()> ready;
    double bias = 0;
    double start = 1, thru = 1, step = 1;
};

// The script on an object of either base: an ordinary object or a loop.
template <class Base>
class Scripted : public Base, public GraphScript {
public:
    // The kind byte of the option word that marks a Break.
    static constexpr std::uint32_t breakKind = 0x0A;

    bool isAsync() const override { return async; }
    bool hasConditionalOutputs() const override { return conditional; }
    void execute() override { run(this, ""); }
    void executeDataPins() override { run(this, " data"); }
    void executeXeqPin() override { run(this, " execute"); }
    void execIteratorInit() override {
        if (log) log->push_back(std::string(this->name()) + " init");
    }
    double startValue() override { return start; }
    double thruValue() override { return thru; }
    double stepValue() override { return step; }
    void queryOutputPinsState(std::uint8_t* fired) const override {
        if (fires)
            fires(fired);
        else
            Base::queryOutputPinsState(fired);
    }

    // The 3.x mode: a Break ends the loop turn; only the outputs that fire are handed on.
    bool isReady() override { return (!ready || ready()) && Base::isReady(); }
    ControlCode executeWith(InterpThread* thread) override {
        if (((this->optMask() >> 8) & 0xff) == breakKind) return ControlCode::Break;
        if (control)
            if (const ControlCode code = control(); code != ControlCode::Done) return code;
        return Base::executeWith(thread);
    }
    NPortDevice* propagate(InterpThread* thread) override {
        std::vector<std::uint8_t> fired(static_cast<std::size_t>(this->numOutputs()) + 1, 0);
        queryOutputPinsState(fired.data());
        for (std::int16_t n = 1; n <= this->numOutputs(); ++n)
            if (fired[n - 1] && this->outputAt(n)->isDataPin()) this->propagateOutputAtThread(n, thread);
        return this;
    }
};

class GraphKind : public Scripted<NPortDevice> {
    QEL_CLASS(GraphKind, NPortDevice)
};

// A loop kind. In the 3.x mode the range kinds count from start to thru by step and
// the others turn (on the value 0) until a Break; an exit in the body leaves as Exit.
// onExecute runs in each turn, before the body is handed the turn.
class LoopKind : public Scripted<QContext> {
    QEL_CLASS(LoopKind, QContext)
public:
    ControlCode executeWith(InterpThread* thread) override;
    virtual bool counts() const { return true; }

private:
    double index_ = 0;
};

// Makes objects of the graph kinds with data inputs "A", "B" ... and outputs "X", "Y" ...;
// keep is handed each new object, which the test frees.
class GraphMaker {
public:
    explicit GraphMaker(std::function<void(NPortDevice*)> keep) : keep_(std::move(keep)) {}
    template <class K = GraphKind>
    K* operator()(const char* name, int inputs, int outputs, std::uint32_t opt = 0, bool conditional = false) const {
        K* d = K::new_();
        keep_(d);
        d->name(name);
        d->optMask(opt);
        d->conditional = conditional;
        for (int i = 0; i < inputs; ++i) d->addInput()->name(d->nextInputName());
        for (int j = 0; j < outputs; ++j) d->addOutput()->name(d->nextOutputName());
        return d;
    }

private:
    std::function<void(NPortDevice*)> keep_;
};

// A context that is a user function.
class FakeUserFunc : public Context {
    QEL_CLASS(FakeUserFunc, Context)
public:
    bool isUserFunction() const override { return true; }
};

class GraphTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetSessionState();
        engineSession().reset();
    }
    void TearDown() override {
        errorState.errorSource = nullptr;
        for (auto it = made.rbegin(); it != made.rend(); ++it) (*it)->free();
        engineSession().reset();
        resetSessionState();
        errClear();
    }
    // An object named `name` with data inputs and outputs "A", "B" ... and "X", "Y" ...
    GraphKind* object(const char* name, int inputs, int outputs, std::uint32_t optMask = 0) {
        return maker(name, inputs, outputs, optMask);
    }
    template <class C>
    C* context(int inputs, int outputs) {
        C* c = C::new_();
        made.push_back(c);
        for (int i = 0; i < inputs; ++i) c->addInput()->name(c->nextInputName());
        for (int j = 0; j < outputs; ++j) c->addOutput()->name(c->nextOutputName());
        return c;
    }
    std::vector<NPortDevice*> made;
    const GraphMaker maker{[this](NPortDevice* d) { made.push_back(d); }};
};

}  // namespace qel
