/*
 * Takes a formula's function call from its expression node to a result. siteOf builds a CallSite
 * once, and the later steps keep in it what they found bound, so that repeated turns skip the
 * lookup. callAtOnce finishes a call to a FormulaCallee on the spot, reading and writing the
 * caller's registers. A user function goes through start, which binds and locks it, then enter,
 * which checks and activates it, then stop or stopFailed, which releases it. Lookups that find no
 * user function end in notFound, which picks the error to raise.
 */
#include "engine/formulacall.h"

#include <utility>

#include "engine/sparescalar.h"
#include "expr/exprnode.h"
#include "expr/namescope.h"
#include "model/userfunc.h"
#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/namederrors.h"
#include "runtime/owned.h"
#include "runtime/qdc.h"
#include "runtime/qdcdesc.h"
#include "values/comobject.h"
#include "values/compatmode.h"
#include "values/container.h"
#include "values/exprop.h"

namespace qel {
namespace formulacall {

namespace {

// The call part of the node: itself, or the right part of lib.func(...).
const ExprNode* callPart(const ExprNode* node) {
    // For lib.func(x) the slice's first child is lib and the next sibling is the FUNCTION node.
    // Any other shape gives null, which start reports as a missing call node.
    if (node->op() == ExprOp::FUNCTION) return node;
    const ExprNode* left = node->op() == ExprOp::RECORD_SLICE ? node->childNode() : nullptr;
    const ExprNode* right = left ? left->sibling() : nullptr;
    return right && right->op() == ExprOp::FUNCTION ? right : nullptr;
}

// The child when it is a node, as childNode answers, by class record: this runs on
// every call.
const ExprNode* childOf(const ExprNode* node) {
    Object* child = node->child();
    return child && child->isKindOf(ExprNode::classRecord()) ? static_cast<const ExprNode*>(child) : nullptr;
}

// The arguments are the children of the call's first child, so f(a, b) gives 2 and a call without
// a list node gives 0.
int argumentCount(const ExprNode* call) {
    const ExprNode* list = childOf(call);
    int n = 0;
    for (const ExprNode* a = list ? childOf(list) : nullptr; a; a = a->sibling()) ++n;
    return n;
}

const char* textOf(const char* s) { return s ? s : ""; }

// By class record, not dynamic_cast: these run on every call.
UserFunc* boundFunction(const ExprNode* node) {
    Object* f = node->symFunc();
    return f && f->isKindOf(UserFunc::classRecord()) ? static_cast<UserFunc*>(f) : nullptr;
}

// Standard mode: obj.method() on a variable holding an Object calls the object's method;
// no automation object exists here, so the object refuses it with its own error.
void callObjectMethod(const ExprNode* node, const char* method) {
    const ExprNode* left = node->childNode();
    // Each test that fails returns quietly, so notFound goes on to raise its own error 602.
    if (!is50CompatMode() || !left || left->op() != ExprOp::NAMECONST) return;
    NameScope* scope = asNameScope(node->closestContext());
    NsItem item;
    if (!scope || !scope->findClosestItemNamedInto(textOf(left->opStr()), &item)) return;
    auto* value = dynamic_cast<Container*>(item.value);
    if (value && value->isComObject())
        static_cast<ComObject*>(value)->callMethodParmsNumInParmsNumOutParms(method, nullptr, 0, 0);
}

[[noreturn]] void notFound(ExprNode* node, const ExprNode* call, QDC** registers) {
    const char* name = textOf(call->opStr());
    if (node->op() == ExprOp::RECORD_SLICE) {
        callObjectMethod(node, name);
        node->errorNumberWithStrWithStrWithStr(602, name, " in library ", textOf(node->childNode()->opStr()));
    }
    // A nonzero value is the variable's index in registers. An empty register, a value that is no
    // object and an object each get their own error.
    if (node->oleSymTabReg()) {
        // A variable of the name: the call would reach an automation object.
        const QDC* target = registers[node->oleSymTabReg()];
        if (!target) node->errorNumberWithStrWithStr(400, "for variable ", name);
        // For an array the element type decides, so an array of objects passes this test just as a
        // single object does.
        const VS* vs = target->vs && target->vs->kind == QEL_ARRAY ? target->vs->element : target->vs;
        if (!vs || vs->kind != QEL_OBJECT) {
            node->addErrorInfo("'obj(params)' requires a Function or ActiveX Automation for 'obj'");
            const char* type = qdcTypeName(target->vs);
            node->errorNumberWithStrWithStr(440, textOf(type), ", expected Function or ActiveX Object");
        }
        node->addErrorInfo("Formulas cannot call ActiveX methods yet");
        node->errorNumberWithStr(997, "Sorry, feature is under construction");
    }
    node->errorNumberWithStr(602, name);
}

// The object a node's call stands for: its formula.
NPortDevice* ownerOf(const ExprNode* node) {
    Object* owner = node->owningNPort();
    return owner && owner->isKindOf(NPortDevice::classRecord()) ? static_cast<NPortDevice*>(owner) : nullptr;
}

}  // namespace

namespace {

// A register takes a number: in place when it alone holds a scalar of that kind.
void putNumber(QDC*& reg, double number, bool integer) {
    // Reusing the scalar saves an allocation and a free. It must be held by this register alone,
    // or the new number would show through its other holders.
    if (reg && reg->vs == (integer ? intScalarDesc : realScalarDesc) && isSpareScalar(reg)) {
        if (integer) *static_cast<std::int32_t*>(reg->data) = static_cast<std::int32_t>(number);
        else *static_cast<double*>(reg->data) = number;
        return;
    }
    QDC* fresh = integer ? qdcCreateLongScalar(static_cast<std::int32_t>(number)) : qdcCreateDoubleScalar(number);
    // The register gets the new value before the old one is freed, so it never points at freed
    // data.
    if (QDC* old = std::exchange(reg, fresh)) qdcFree(old);
}

}  // namespace

CallSite siteOf(ExprNode* node) {
    const ExprNode* call = callPart(node);
    CallSite site;
    site.node = node;
    site.owner = ownerOf(node);
    site.arguments = call ? argumentCount(call) : 0;
    return site;
}

// The null test matters for a new site: an unbound node and an empty site would otherwise compare
// equal and count as a match.
bool boundAsFound(const CallSite& site) { return site.function && site.node->symFunc() == site.function; }

namespace {

// The site's function while the node is still bound to it, else the node's own.
UserFunc* functionAt(const CallSite& site) {
    // A held site answers without looking at the node, so stop releases the same function that
    // start locked. The fallback reads the node but leaves the site unchanged.
    return site.held || boundAsFound(site) ? site.function : boundFunction(site.node);
}

}  // namespace

NPortDevice* functionOf(const CallSite& site) { return functionAt(site); }

bool callAtOnce(CallSite& site, QDC** registers) {
    ExprNode* node = site.node;
    if (!site.afterCall) return false;
    // The same address is not proof enough, since a freed function's address can be used again.
    // The generation must match too, or the callee is looked up afresh.
    FormulaCallee* callee = node->symFunc() && node->symFunc() == site.directFunction &&
                                    site.directGeneration == FormulaCallee::generation()
                                ? site.directCallee
                                : nullptr;
    if (!callee) {
        if (node->funcRow() || boundFunction(node)) return false;
        if (!node->symFunc()) node->findAndBindToSymFunc(nullptr);
        callee = dynamic_cast<FormulaCallee*>(node->symFunc());
        // A user function is not remembered here, so the next turn takes the full path and returns
        // false again.
        site.directFunction = callee && !boundFunction(node) ? node->symFunc() : nullptr;
        site.directCallee = site.directFunction ? callee : nullptr;
        site.directGeneration = FormulaCallee::generation();
    }
    // The most arguments a formula's call passes (610 beyond).
    constexpr std::int32_t maxArguments = 32;
    // The list ends at -1: registers {4, 7, -1} give 2 arguments, and a null list gives 0.
    std::int32_t numArguments = 0;
    while (site.argumentRegs && site.argumentRegs[numArguments] != -1) ++numArguments;
    if (!callee || boundFunction(node) || numArguments > maxArguments) return false;
    const QDC* scalars[maxArguments] = {};
    for (std::int32_t i = 0; i < numArguments; ++i) scalars[i] = registers[site.argumentRegs[i]];
    double number = 0;
    bool integer = false;
    // The quick path lends the registers' values without copying them. The answer lands in locals
    // first, so the result register may also be one of the arguments.
    if (callee->callOnScalars(scalars, numArguments, &number, &integer)) {
        putNumber(registers[site.resultRegs[0]], number, integer);
        return true;
    }
    Container* area[maxArguments] = {};
    struct Leftovers {
        Container** area;
        std::int32_t n;
        // Runs on every way out, also when a wrapper or the call throws halfway. Entries not yet
        // filled are null and are skipped.
        ~Leftovers() {
            for (std::int32_t i = 0; i < n; ++i)
                if (area[i]) area[i]->free();
        }
    } leftovers{area, numArguments};
    for (std::int32_t i = 0; i < numArguments; ++i)
        if (const QDC* value = registers[site.argumentRegs[i]]) area[i] = Container::makeContainerWrapperFor(qdcCopy(value));
    Owned<Container> value(callee->callFromFormula(site.owner, area, numArguments));
    // A call that returns no value still fills the result register, with the real number 0.
    QDC* fresh = value ? qdcCopy(value->qdp()) : qdcCreateDoubleScalar(0);
    if (QDC* old = std::exchange(registers[site.resultRegs[0]], fresh)) qdcFree(old);
    return true;
}

bool start(CallSite& site, QDC** registers) {
    ExprNode* node = site.node;
    UserFunc* function = site.function;
    // Cleared first, so an error raised while binding does not leave the site marked as holding a
    // function.
    site.held = false;
    if (!boundAsFound(site) || node->funcRow()) {
        if (node->funcRow()) raiseNamed(node, NamedError::userCallNodeIsBuiltIn);
        const ExprNode* call = callPart(node);
        if (!call) raiseNamed(node, NamedError::userCallNodeMissing);
        if (!node->symFunc()) {
            node->findAndBindToSymFunc(nullptr);
            if (node->funcRow()) raiseNamed(node, NamedError::asyncStartOfBuiltIn);
        }
        function = boundFunction(node);
        // Compiled and remote functions have no callee to reach yet.
        if (!function) notFound(node, call, registers);
        site.function = function;
        // All of this described the previous function. A stale ready flag would skip readyForCall
        // for the new one.
        site.boundAt = 0;
        site.ready = false;
        site.code = nullptr;
        site.run = nullptr;
    }
    // Set before the lock is asked for, so a caller that has to wait is also tied to this function
    // when stop comes.
    site.held = true;
    // Compiled and pre-run before anyone holds it: never under a caller's feet.
    if (!site.ready && function->lockCount() == 0) {
        function->readyForCall();
        site.ready = true;
    }
    return function->lockUF(site.owner);
}

NPortDevice* enter(CallSite& site, bool codeRunsObjects) {
    UserFunc* function = functionAt(site);
    if (!function) raiseNamed(site.node, NamedError::callHasNoFunction);
    // The count is compared on each entry: a function with 2 inputs called with 3 arguments raises
    // error 640 with the numbers 2 and 3.
    if (site.arguments != function->numInputs())
        site.node->errorNumberWithIntWithIntWithStr(640, function->numInputs(), site.arguments, " input arguments");
    if (function->isExecuting()) function->errorNumberWithStr(936, textOf(function->name()));
    // release compares this mark with the owner to tell whether the running activation belongs to
    // this call.
    function->callingDevice(site.owner);
    function->activateForCode(codeRunsObjects);
    return function;
}

namespace {

void release(UserFunc* function, const NPortDevice* owner) {
    if (!function) return;
    // A caller may leave while still waiting for its turn. The function is then running for
    // someone else, so only the lock is given up and that run is left alone.
    if (function->isExecuting() && function->callingDevice() == owner) {
        function->terminate();
        function->deactivate();
    }
    function->unlockUF();
}

}  // namespace

void stop(ExprNode* node) { release(boundFunction(node), ownerOf(node)); }

void stopFailed(ExprNode* node) {
    UserFunc* function = boundFunction(node);
    NPortDevice* owner = ownerOf(node);
    release(function, owner);
    // A calling device that is already set is kept; the owner is put back only where the release
    // left none.
    if (function && !function->callingDevice()) function->callingDevice(owner);
}

void stop(CallSite& site) {
    // Looked up before held is cleared, because functionAt relies on that flag.
    UserFunc* function = functionAt(site);
    site.held = false;
    release(function, site.owner);
}

}  // namespace formulacall
}  // namespace qel
