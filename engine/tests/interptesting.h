#pragma once

// Helpers of the 3.x-mode tests: a main program holding objects made by the graph
// maker (each logs what it is given into the test's log), compiled into threads and
// run on an interpretive engine whose host has a fake heartbeat.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/tascor.h"
#include "engine/tests/graphtesting.h"
#include "engine/tests/pcodeenginetesting.h"

namespace qel {

class RootContext;

// A junction of the 3.x mode: ready while any data input holds a value it has not
// passed on; each run passes the first such value to output 1 (plus bias), readies
// what it feeds to run again, and stays queued while another value waits.
class JunctionKind : public GraphKind {
    QEL_CLASS(JunctionKind, GraphKind)
public:
    bool isJunction() const override { return true; }
    bool hostsSubthread() const override { return true; }
    bool isReady() override;
    ControlCode executeWith(InterpThread* thread) override;
};

// An object that starts a run: it is a root of its thread, and what it pings may close
// a loop.
class StartKind : public GraphKind {
    QEL_CLASS(StartKind, GraphKind)
public:
    bool isStartDevice() const override { return true; }
    ControlCode executeWith(InterpThread* thread) override;
};

class InterpTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A user object inside the context, with data pins "A" ... and "X" ...
    Context* userObject(const char* name, int inputs, int outputs, Context* into);
    // Puts the objects into the context (the main program when nil).
    void put(const std::vector<NPortDevice*>& objects, Context* into = nullptr);
    // The latest object of that name.
    template <class K = GraphKind>
    K* obj(const char* name) const {
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            if (std::string((*it)->name()) == name) return dynamic_cast<K*>(*it);
        return nullptr;
    }

    // Compiles the main program into threads, pre-runs every object and hands the
    // engine the main task.
    void start();
    // One running operation of the engine inside an escape frame; logs its answer:
    // "-> stop", "-> pause at <name>", "-> break at <name>", "-> error <number>".
    void run(RunMode mode = RunMode::Continue);

    RootContext* main = nullptr;
    Tascor* engine = nullptr;
    Task* mainTask = nullptr;
    FakeHost host;
    EventLog log;
    std::vector<NPortDevice*> made;  // every object made, contexts too; main frees them
    const GraphMaker maker{[this](NPortDevice* d) {
        made.push_back(d);
        if (auto* script = dynamic_cast<GraphScript*>(d)) script->log = &log;
    }};
};

}  // namespace qel
