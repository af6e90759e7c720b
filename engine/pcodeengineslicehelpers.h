#pragma once
// What the two builds of the interpreter's slice function share: the handlers' small
// helpers, defined once however many builds one compilation holds.

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <type_traits>
#include <utility>

#include "engine/formulacall.h"
#include "engine/framepool.h"
#include "engine/looprange.h"
#include "engine/parmlist.h"
#include "engine/pcodeengine.h"
#include "engine/pcodeenginehost.h"
#include "engine/opcodetable.h"
#include "engine/pcodeenginepins.h"
#include "engine/runcode.h"
#include "engine/sparescalar.h"
#include "engine/valueinstr.h"
#include "model/context.h"
#include "model/modelsession.h"
#include "model/nportdev.h"
#include "runtime/errors.h"
#include "runtime/qdc.h"
#include "runtime/qdcdesc.h"
#include "runtime/timer.h"
#include "values/compatmode.h"
#include "values/container.h"
#include "values/declsymtab.h"
#include "values/namecache.h"
#include "values/runsession.h"
#include "values/trigmode.h"

namespace qel {

// The hot typed instructions belong inside their handlers, however large the
// interpreter function grows.
[[gnu::always_inline]] inline void createRealScalar(const PCodeWord* ip, RegisterFiles& regs);
[[gnu::always_inline]] inline void createIntScalar(const PCodeWord* ip, RegisterFiles& regs);
[[gnu::always_inline]] inline void xferRealLitToQdc(const PCodeWord* ip, RegisterFiles& regs);
[[gnu::always_inline]] inline void xferIntLitToQdc(const PCodeWord* ip, RegisterFiles& regs);
[[gnu::always_inline]] inline void assignReal(const PCodeWord* ip, RegisterFiles& regs);
[[gnu::always_inline]] inline void assignInt(const PCodeWord* ip, RegisterFiles& regs);
[[gnu::always_inline]] inline void intToReal(const PCodeWord* ip, RegisterFiles& regs);
[[gnu::always_inline]] inline void math3RealScalar(const PCodeWord* ip, RegisterFiles& regs);
[[gnu::always_inline]] inline void math3IntScalar(const PCodeWord* ip, RegisterFiles& regs);

namespace {

inline void releaseRegister(QDC*& reg) {
    if (QDC* q = reg) {
        reg = nullptr;
        qdcFree(q);
    }
}

inline QDC* shared(QDC* q) {
    if (q) ++q->refCount;
    return q;
}

inline bool isScalarOf(const QDC* q, qelType kind) {
    return q && q->vs && q->vs->kind == kind && q->vs->numDims == 0 && q->data;
}

// The value of a scalar of a shared descriptor, which always has its place: the
// callers' tests of the answer are then the descriptor's test alone.
template <class T>
[[gnu::always_inline]] inline T* scalarData(const QDC* q) {
    T* data = static_cast<T*>(q->data);
    if (!data) __builtin_unreachable();
    return data;
}

// Whether a register holds a Real; one only it holds, to be written in place.
[[gnu::always_inline]] inline bool isReal(const QDC* q) { return q && q->vs == realScalarDesc; }
[[gnu::always_inline]] inline bool isOwnReal(const QDC* q) { return isReal(q) && q->refCount == 1; }
// The value of a Real so tested.
[[gnu::always_inline]] inline double& realAt(const QDC* q) { return *scalarData<double>(q); }

// A register's Real, nil when it holds anything else; the one to write in place, nil
// unless the register is its only holder. Anything else takes the instruction's full
// path, which copies, converts or raises.
[[gnu::always_inline]] inline const double* realIn(const QDC* q) {
    return q && q->vs == realScalarDesc ? scalarData<const double>(q) : nullptr;
}
[[gnu::always_inline]] inline double* ownRealIn(QDC* q) {
    return q && q->vs == realScalarDesc && q->refCount == 1 ? scalarData<double>(q) : nullptr;
}
// The same for Int32.
[[gnu::always_inline]] inline const std::int32_t* intIn(const QDC* q) {
    return q && q->vs == intScalarDesc ? scalarData<const std::int32_t>(q) : nullptr;
}
[[gnu::always_inline]] inline std::int32_t* ownIntIn(QDC* q) {
    return q && q->vs == intScalarDesc && q->refCount == 1 ? scalarData<std::int32_t>(q) : nullptr;
}

// A copy of a Real or Int32 scalar into the private container of the destination
// register, of the same kind, instead of a new container: nobody else holds the
// destination, so nobody can tell. False when that does not fit.
[[gnu::always_inline]] inline bool copiedScalar(QDC* dest, const QDC* source) {
    if (!source || !dest || dest == source || dest->refCount != 1 || dest->vs != source->vs) return false;
    if (source->vs == realScalarDesc)
        *static_cast<double*>(dest->data) = *static_cast<const double*>(source->data);
    else if (source->vs == intScalarDesc)
        *static_cast<std::int32_t*>(dest->data) = *static_cast<const std::int32_t*>(source->data);
    else
        return false;
    return true;
}

// A declared Real read or stored at the place its instruction found by name, when
// that still stands and both sides are Reals of their holders' own: the register's or
// the variable's container written in place, as the full instruction would. False
// when anything differs, having changed nothing. A store is told to whoever watches.
[[gnu::always_inline]] inline bool loadedReal(const RunInstr* in, QDC** qdcs) {
    const NameCache& found = *in->names;
    if (found.generation != DeclSymTab::generation()) return false;
    const DeclVarPlace& place = *found.place;
    if (!place.setYet || !place.value) return false;
    const QDC* value = place.value->qdp();
    QDC* dest = qdcs[in->reg[0]];
    if (!isReal(value) || !isOwnReal(dest) || dest == value) return false;
    realAt(dest) = realAt(value);
    return true;
}
[[gnu::always_inline]] inline bool storedReal(const RunInstr* in, QDC** qdcs, const Object* current) {
    const NameCache& found = *in->names;
    if (found.generation != DeclSymTab::generation() || found.current != current) return false;
    DeclVarPlace& place = *found.place;
    if (!place.owned || !place.value) return false;
    const QDC* variable = place.value->qdp();
    const QDC* rhs = qdcs[in->reg[1]];
    const QDC* result = qdcs[in->reg[0]];
    if (!isReal(rhs) || !isOwnReal(variable) || !isOwnReal(result) || variable == rhs || result == rhs) return false;
    const double x = realAt(rhs);
    realAt(variable) = x;
    realAt(result) = x;
    place.setYet = 1;
    globalAssigned(place.name, place.value);
    return true;
}

// A register's Real stored into the declared variable its instruction found by its
// context: the variable's own container written in place, as the full store's copy
// would leave it.
[[gnu::always_inline]] inline bool storedDeclReal(const RunInstr* in, QDC** qdcs) {
    const NameCache& found = *in->names;
    if (found.generation != DeclSymTab::generation()) return false;
    DeclVarPlace& place = *found.place;
    if (!place.owned || !place.value) return false;
    const QDC* variable = place.value->qdp();
    const QDC* rhs = qdcs[in->reg[1]];
    if (!isReal(rhs) || !isOwnReal(variable) || variable == rhs) return false;
    realAt(variable) = realAt(rhs);
    place.setYet = 1;
    globalAssigned(place.name, place.value);
    return true;
}

[[noreturn]] void notA(const char* what) { errInternal(what); }

}  // namespace

// A block's frame shares its caller's activation; taken here so that each field is
// written once, and inline since every block of a run enters one.
inline StackFrame* PCodeEngine::pushGosubFrame(GreenThread* t, const RunInstr* returnPos) {
    StackFrame* f = takeStackFrame();
    const StackFrame* current = t->top;
    f->returnPos = returnPos;
    f->handlerPos = nullptr;
    f->regs = current->regs;
    f->trigMode = current->trigMode;
    f->owner = current->owner;
    f->currentObject = f->highlighted = nullptr;
    f->callNode = nullptr;
    f->inputs = current->inputs;
    f->outputs = current->outputs;
    f->code = current->code;
    f->run = current->run;
    f->caller = t->top;
    f->bodyHere = false;
    t->top = f;
    return f;
}

// The debugging instructions of a run leave only their marks: nothing steps, shows
// execution or data flow, or stops at a breakpoint among them.
inline bool PCodeEngine::quietFor(const RealRunPlan& plan) const {
    if (plan.numMarks == 0 || !debugMode()) return true;
    if (engineState() == EngineState::Stepping || showExecFlow() || modelSession().dataFlowEnabled ||
        modelSession().execFlowEnabled)
        return false;
    if (breakpointsActive())
        for (int k = 0; k < plan.numMarks; ++k)
            if (plan.marks[k].step == RealStep::Point && plan.marks[k].device && plan.marks[k].device->breakpoint())
                return false;
    return true;
}

}  // namespace qel
