// Calls of user, compiled, remote and ActiveX functions and of library functions: the
// node itself waits on the call, and by-reference arguments take the callee's outputs.

#include <string>
#include <vector>

#include "engine/exprgen.h"
#include "engine/pcode.h"
#include "engine/registertable.h"
#include "expr/exprnode.h"
#include "runtime/errors.h"
#include "expr/namescope.h"
#include "model/nportdev.h"
#include "runtime/namederrors.h"
#include "values/compatmode.h"

namespace qel {

// The arguments' code comes first, so the start and stop of a call nested in an argument are
// complete before this call starts. Then come the call, the by-reference outputs, the conversion
// of the result and the stores. The node's register ends as the converted result, not the one the
// call filled.
void ExprGen::genPCodeForFunctionWithOpSeq(ExprNode* node, ExprNode* arguments, const char* name, bool errOnBadName) {
    using enum PCodeOp;
    const std::vector<ExprNode*> args = itemsOf(arguments);
    for (ExprNode* a : args) genPCodeGutsInto(a);
    node->oleSymTabReg(0);
    if (is50CompatMode()) {
        node->oleSymTabReg(regs_.atName(name));
        // An output name that holds no register yet is an error only for a plain call;
        // genGenericRecordSlice passes false, as the name it hands over is the base's, not the
        // function's.
        if (node->oleSymTabReg() == 0 && errOnBadName && regs_.offsetOfName(name) >= 0) {
            emit({w(eval_error), 3});
            emitText(name);
        }
    }
    const PCodeWord self = code_.refer(node);
    emit({w(start_async_device), self});
    // The list ends with -1: arguments in registers 7 and 9 give build_parm_list, self, 7, 9, -1.
    // A call with no argument node emits no list at all.
    if (arguments) {
        std::vector<PCodeWord> words{w(build_parm_list), self};
        for (const ExprNode* a : args) words.push_back(a->qdcReg());
        words.push_back(-1);
        emit(words);
    }
    emit({w(call_device), self});
    const PCodeWord r = newReg();
    node->qdcReg(r);
    // By-reference arguments take the called function's outputs: a local name is
    // rebound to a new register, any other gets one that step after the call stores.
    std::vector<PCodeWord> unbuild{w(unbuild_parm_list), self, r};
    std::vector<ExprNode*> nonLocal;
    std::vector<PCodeWord> remembered;
    for (ExprNode* a : args) {
        if (!a->isByRefVariable()) continue;
        const char* argName = a->opStr();
        if (regs_.atName(argName)) {
            const PCodeWord x = newReg();
            // A later read of the name finds the new register, and the old one stays as it was. If
            // a name is passed twice, the second argument's register is the one it keeps.
            regs_.atNamePutValue(argName, x);
            unbuild.push_back(x);
            continue;
        }
        // Added before the test below, so an unset output counts as a name without a register.
        // With one global and one such output, genNonLocalByRefParms gets two names and one
        // register and reports the error.
        nonLocal.push_back(a);
        if (regs_.offsetOfName(argName) < 0) {
            const PCodeWord x = newReg();
            remembered.push_back(x);
            unbuild.push_back(x);
        } else {
            // An output read before it is set; it stays out of the parameter list.
            emit({w(eval_error), 3});
            emitText(argName);
        }
    }
    unbuild.push_back(-1);
    emit(unbuild);
    const PCodeWord s = newReg();
    emit({w(convert_nil_to_Real_0), r, s});
    node->qdcReg(s);
    genNonLocalByRefParms(nonLocal, remembered);
    emit({w(stop_async_device), self});
    if (auto* owner = dynamic_cast<NPortDevice*>(node->owningNPort())) emit({w(set_current_device), code_.refer(owner)});
}

void ExprGen::genNonLocalByRefParms(const std::vector<ExprNode*>& names, const std::vector<PCodeWord>& registers) {
    using enum PCodeOp;
    if (names.size() != registers.size()) {
        const std::string counts =
            "expected " + std::to_string(registers.size()) + " nonLocalParms, found " + std::to_string(names.size()) + " ";
        errAddInfo("A ByRef argument names an output of the formula before the formula sets it.");
        errInternal(counts.c_str());
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
        ExprNode* arg = names[i];
        const char* name = arg->opStr();
        NsItem item;
        const bool found = arg->findItemInNameSpaceWithNameSymTabInto(name, nullptr, &item);
        const std::int16_t kind = item.type;
        // Constants and local terminals count as found here, so they reach the error below; left
        // out, they would become an assignment by name when the code runs.
        const bool variable = kind == NS_GLOBAL_DECLARED || kind == NS_LIBRARY_DECLARED ||
                              kind == NS_CONTEXT_DECLARED || kind == NS_ACTIVEX_CONSTANT ||
                              kind == NS_BUILTIN_CONSTANT || kind == NS_LOCAL_TERMINAL;
        // Without a usable declaration the name itself goes into the code and is assigned when
        // that runs.
        if (!found || !variable || !item.value) {
            emit({w(eval_assign_global_NO_SET_DEFPROP), 0, registers[i]});
            emitText(name);
            continue;
        }
        auto* scope = asNameScope(arg->closestContext());
        Object* owner = nullptr;
        if (scope && kind == NS_GLOBAL_DECLARED) owner = scope->globalDeclarations();
        else if (scope && kind == NS_CONTEXT_DECLARED) owner = scope->findClosestContextWithLocConVar(name);
        else if (scope && kind == NS_LIBRARY_DECLARED) owner = scope->findClosestLibraryWithLocLibVar(name);
        else {
            errAddInfo("A ByRef argument names a constant or a pin, which cannot take the result.");
            errNamed(NamedError::assignNameBadScope, std::to_string(kind).c_str(), name);
        }
        if (!owner) errNamed(NamedError::variableHasNoOwner, name);
        emit({w(xfer_qdc_to_declVar_NO_SET_DEFPROP), registers[i], code_.referOwner(owner)});
        emitText(name);
    }
}

}  // namespace qel
