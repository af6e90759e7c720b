#pragma once

// Helpers of the model tests: a fake object kind, fake contexts, a thread that records
// what it is handed, values, and a fixture that frees what a test made and starts each
// test with a fresh session.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "model/inputterm.h"
#include "model/ipfiler.h"
#include "model/interpthread.h"
#include "model/modelsession.h"
#include "model/nportdev.h"
#include "model/outputterm.h"
#include "model/tests/sessionreset.h"
#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/qdc.h"
#include "runtime/testsupport/cautionrecorder.h"
#include "values/container.h"
#include "values/tests/valuetesting.h"

namespace qel {

// An object kind that counts what is done to it. It offers one component, "Level",
// and binds control inputs to its method hit.
class FakeKind : public NPortDevice {
    QEL_CLASS(FakeKind, NPortDevice)
public:
    void execute() override { ++executed; }
    bool isStartDevice() const override { return startDevice; }
    Container* componentNamed(const char* name) override;
    void configControlInputNamedAt(const char* name, std::int16_t n) override;
    void updateInputTerminal(InputTerm* pin) override { updated.push_back(pin); }
    FakeKind* hit() {
        ++hits;
        return this;
    }
    Object* free() override;

    bool startDevice = false;
    int executed = 0;
    int hits = 0;
    Container* level = nullptr;
    std::vector<InputTerm*> updated;
};

// An object with a variable of its own, which its context declares.
class FakeVariable : public FakeKind {
    QEL_CLASS(FakeVariable, FakeKind)
public:
    Object* initialize() override;
    bool canBeInNamespace() const override { return true; }
    Container* variableContainer() const override { return variable; }
    const char* defaultVariableName() const override { return "Variable"; }
    Object* free() override;
    Container* variable = nullptr;
};

// A context of the main program (root) or a user object or function inside it.
class FakeContext : public NPortDevice {
    QEL_CLASS(FakeContext, NPortDevice)
public:
    bool isRootContext() const override { return root; }
    bool isUserObject() const override { return userObject; }
    bool isUserFunction() const override { return userFunction; }
    void uncompile() override { ++uncompiles; }
    void removeDevice(NPortDevice* d) override { removed.push_back(d); }
    void unblockDevice(NPortDevice* d) override { unblocked.push_back(d); }
    void run(NPortDevice* d) override { started.push_back(d); }
    std::int16_t trigMode() const override { return 2; }

    bool root = false;
    bool userObject = false;
    bool userFunction = false;
    int uncompiles = 0;
    std::vector<NPortDevice*> removed, unblocked, started;
};

// Records every change its models announce.
class ChangeLog : public DepObject {
    QEL_CLASS(ChangeLog, DepObject)
public:
    FakeKind* gone(NPortDevice* d) {
        freed.push_back(d);
        return nullptr;
    }
    void updateBecauseChangedAt(Object*, Change change, int index) override { changes.emplace_back(aspectOf(change), index); }
    std::vector<std::pair<int, int>> changes;
    std::vector<NPortDevice*> freed;
};

struct RecordingThread : InterpThread {
    void addPingedInput(NPortDevice* device, std::int16_t input) override { handed.emplace_back(device, input); }
    void reactivate(NPortDevice*) override {}
    void addSubThread(InterpThread*) override {}
    bool rearmSubThread(InterpThread*, OutputTerm*, int) override { return false; }
    std::int32_t priority() const override { return 1; }
    InterpProcess* hostProcess() const override { return nullptr; }
    bool isUnused() const override { return handed.empty(); }
    std::vector<std::pair<NPortDevice*, std::int16_t>> handed;
};

// The value, given the name.
inline Container* named(Container* value, const char* name) {
    value->name(name);
    return value;
}

// A Real scalar named as a variable declaration names it.
inline Container* namedReal(const char* name, double v = 0) { return named(realScalar(v), name); }
inline Container* realArray(std::vector<double> v) {
    return wrap(qdcCreateDouble1DArray(static_cast<std::int32_t>(v.size()), v.data()));
}

class ModelTest : public ::testing::Test {
protected:
    void SetUp() override { resetSessionState(); }
    void TearDown() override {
        errorState.errorSource = nullptr;
        for (auto it = made.rbegin(); it != made.rend(); ++it) (*it)->free();
        resetSessionState();
        errClear();
    }
    // Freed at the end of the test, last made first.
    template <class X>
    X* make() {
        X* obj = X::new_();
        made.push_back(obj);
        return obj;
    }
    Container* value(Container* v) {
        made.push_back(v);
        return v;
    }
    FakeKind* kindWithInputs(int n) {
        FakeKind* d = make<FakeKind>();
        for (int i = 0; i < n; ++i) d->addInput()->name(d->nextInputName());
        return d;
    }
    FakeKind* kindWithOutputs(int n) {
        FakeKind* d = make<FakeKind>();
        for (int i = 0; i < n; ++i) d->addOutput()->name(d->nextOutputName());
        return d;
    }
    std::vector<Object*> made;
};

// Stand-ins for the classes the object-kind table names: two model classes and the views.
class ConstantKind : public NPortDevice {
    QEL_CLASS(ConstantKind, NPortDevice)
};
// An object of no kind, as a placeholder for a damaged block is.
class UnknownKind : public NPortDevice {
    QEL_CLASS(UnknownKind, NPortDevice)
public:
    const char* defaultName() const override { return "Unknown"; }
};
class FakeView : public DepObject {
    QEL_CLASS(FakeView, DepObject)
};
class FakePanelView : public DepObject {
    QEL_CLASS(FakePanelView, DepObject)
};
class FakeFormulaView : public DepObject {
    QEL_CLASS(FakeFormulaView, DepObject)
};

// Binds the kind table as start-up would: "Constant" is ConstantKind, "Formula" is
// FakeKind, "Context" is Context, "PanelView" and "PFormula" have classes of their own, every
// other view is a FakeView and every other model class is missing.
ClassRecord* fakeKindClassNamed(const char* name);
// The same, with the main program and user functions: what program files need.
ClassRecord* programKindClassNamed(const char* name);

class KindTableTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        IPFiler::bindClasses(fakeKindClassNamed);
    }
    void TearDown() override {
        ModelTest::TearDown();
        IPFiler::unbindClasses();
    }
};

}  // namespace qel
