/*
 * Supplies the class records of the test fakes, the larger bodies of their methods, and the two
 * functions that turn a class name from the kind table into a class. A test fixture passes one of
 * these functions to the table's binding, and null from it means that the class is missing.
 */
#include "model/tests/modeltesting.h"

#include <cstring>
#include <string_view>

#include "model/context.h"
#include "model/rootcontext.h"
#include "model/userfunc.h"

namespace qel {

// Registers hit by name, so that an input whose message is that selector can call it.
QEL_DEFINE_CLASS(FakeKind, nullptr, QEL_METHOD("hit", &FakeKind::hit));
QEL_DEFINE_CLASS(FakeContext, nullptr);
QEL_DEFINE_CLASS(FakeVariable, nullptr);
QEL_DEFINE_CLASS(ChangeLog, nullptr, QEL_METHOD("gone:", &ChangeLog::gone));
QEL_DEFINE_CLASS(ConstantKind, nullptr);
QEL_DEFINE_CLASS(UnknownKind, nullptr);
QEL_DEFINE_CLASS(FakeView, nullptr);
QEL_DEFINE_CLASS(FakePanelView, nullptr);
QEL_DEFINE_CLASS(FakeFormulaView, nullptr);

// Exact names come first: "PanelView" and "PFormula" also start with P and would otherwise become
// FakeView. The name must not be null.
ClassRecord* fakeKindClassNamed(const char* name) {
    const std::string_view n = name;
    if (n == "Constant") return ConstantKind::classRecord();
    if (n == "Formula") return FakeKind::classRecord();
    if (n == "Context") return Context::classRecord();
    if (n == "PanelView") return FakePanelView::classRecord();
    if (n == "PFormula") return FakeFormulaView::classRecord();
    if (n.starts_with("P") || n.starts_with("I") || n.ends_with("View") || n.ends_with("Carrier"))
        return FakeView::classRecord();
    return nullptr;
}

ClassRecord* programKindClassNamed(const char* name) {
    const std::string_view n = name;
    if (n == "RootContext") return RootContext::classRecord();
    if (n == "UserFunc") return UserFunc::classRecord();
    return fakeKindClassNamed(name);
}

// Level is made on first request and kept, so later calls return the same container; free releases
// it.
Container* FakeKind::componentNamed(const char* name) {
    if (!name || std::strcmp(name, "Level") != 0) return nullptr;
    if (!level) level = realScalar(0);
    return level;
}

// Ignores the name: whichever control input is configured, its message becomes hit.
void FakeKind::configControlInputNamedAt(const char*, std::int16_t n) {
    inputAt(n)->message(selectorFor("hit"));
}

Object* FakeKind::free() {
    if (level) level->free();
    return NPortDevice::free();
}

Object* FakeVariable::initialize() {
    FakeKind::initialize();
    variable = realScalar(0);
    variable->name(defaultVariableName());
    return this;
}

// Undeclares first, while variableContainer still returns a live container. The pointer is cleared
// before the base class frees the rest, so nothing there can reach the freed variable.
Object* FakeVariable::free() {
    undeclareVariableContainer();
    if (variable) variable->free();
    variable = nullptr;
    return FakeKind::free();
}

}  // namespace qel
