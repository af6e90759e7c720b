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
#include "model/context.h"
#include "model/inputterm.h"
#include "model/nportdev.h"
#include "model/outputterm.h"
#include "model/tests/sessionreset.h"
#include "runtime/errors.h"

namespace qel {

class GraphKind : public NPortDevice {
    QEL_CLASS(GraphKind, NPortDevice)
public:
    bool isAsync() const override { return async; }
    bool hasConditionalOutputs() const override { return conditional; }
    bool async = false;
    bool conditional = false;

    // Logs "<name> <its data inputs' values>", runs onExecute (which may raise), then
    // gives data output n the inputs' sum plus n plus bias. The parts of an object split
    // at its execute pin log "<name> data ..." and "<name> execute ...".
    void execute() override { run(""); }
    void executeDataPins() override { run(" data"); }
    void executeXeqPin() override { run(" execute"); }
    void execIteratorInit() override;
    double startValue() override { return start; }
    double thruValue() override { return thru; }
    double stepValue() override { return step; }
    // The outputs that fire: fires(fired) when set, else every data output.
    void queryOutputPinsState(std::uint8_t* fired) const override;

    std::vector<std::string>* log = nullptr;
    std::function<void()> onExecute;
    std::function<void(std::uint8_t* fired)> fires;
    double bias = 0;
    double start = 1, thru = 1, step = 1;

private:
    void run(const char* part);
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
