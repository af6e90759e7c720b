#pragma once

// Helpers of the graph tests: an object kind whose option word, asynchrony and
// conditional outputs a test sets, with data pins made by count, and a fixture that
// frees what a test made.

#include <gtest/gtest.h>

#include <cstdint>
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
        GraphKind* d = GraphKind::new_();
        made.push_back(d);
        d->name(name);
        d->optMask(optMask);
        for (int i = 0; i < inputs; ++i) d->addInput()->name(d->nextInputName());
        for (int j = 0; j < outputs; ++j) d->addOutput()->name(d->nextOutputName());
        return d;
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
};

}  // namespace qel
