#pragma once

// Writes the code of a formula's expression tree into a context's code buffer. Each
// node leaves its value in a data-container register and records it as its qdcReg; a
// parent reads its operands' registers. Nodes that type inference marked typed get
// register arithmetic, literal loads and typed element access (exprgentyped.cpp); all
// others hand their operands to the evaluator at run time or get the special
// instructions of names, assignments, calls, slices and the triadic operator
// (exprgengeneric.cpp). Types must have been inferred first. Errors that depend on
// run-time values become eval_error instructions; what cannot be generated raises 999.

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "engine/nodemarks.h"
#include "engine/pcodeop.h"
#include "values/exprop.h"

namespace qel {

enum class NamedError : std::uint16_t;  // runtime/namederrors.h

class ExprNode;
class PCode;
class RegisterTable;

class ExprGen {
public:
    // The table maps names to registers and is rebound as the code assigns them.
    ExprGen(PCode& code, RegisterTable& registers) : code_(code), regs_(registers) {}
    // Every node generic but literals, as when typed code is turned off.
    ExprGen& genericOnly(bool on) {
        genericOnly_ = on;
        return *this;
    }

    // The node's code followed, for a value that may be an ActiveX object, by the
    // instruction that reads its default property or adds a reference.
    ExprNode* genPCodeInto(ExprNode* node);
    ExprNode* genPCodeGutsInto(ExprNode* node);
    ExprNode* genGenericPCodeInto(ExprNode* node);
    ExprNode* genGenericPCodeGutsInto(ExprNode* node);

private:
    static constexpr PCodeWord w(PCodeOp op) { return static_cast<PCodeWord>(op); }
    // The items of a list node (arguments, subscripts, elements).
    static std::vector<ExprNode*> itemsOf(const ExprNode* list);
    static bool isAnyAny(const ExprNode* node);
    [[noreturn]] static void raiseWithKind(NamedError which, ExprOp kind);

    // Shared (exprgen.cpp).
    PCodeWord newReg();
    void emit(std::initializer_list<PCodeWord> words);
    void emit(const std::vector<PCodeWord>& words);
    void emitText(const char* text);
    PCodeWord here() const;
    void patch(PCodeWord at, PCodeWord value);
    void genChildrenPCodeInto(ExprNode* list);
    void genChildrenPCodeGutsInto(ExprNode* list);
    static bool couldBeComObj(const ExprNode* node);
    void wrapComObject(ExprNode* node);
    bool isGenericNode(const ExprNode* node) const;
    void genLeftChainAhead(ExprNode* node);
    // The reference of the context that declares the name; -1 when none does.
    PCodeWord declaringContextRef(ExprNode* node, const char* name);
    PCodeWord convertedToReal(ExprNode* operand);
    // An operation's operands taken as Reals: Int32 literals among them are marked before
    // they are generated, so that each is written as the Real it converts to.
    void markLiteralsAsReals(ExprNode* node);
    PCodeWord realOperand(ExprNode* operand);
    PCodeWord convertedToInt(ExprNode* operand);

    // Typed (exprgentyped.cpp).
    void genTypedRelational(ExprNode* node);
    void genTypedArithmetic(ExprNode* node);
    void genTypedConstant(ExprNode* node);
    void genTypedName(ExprNode* node);
    void genTypedCall(ExprNode* node);
    void genTypedAssign(ExprNode* node);
    void genTypedAssignElement(ExprNode* node, ExprNode* target, ExprNode* value);
    void genTypedArraySlice(ExprNode* node);

    // Generic (exprgengeneric.cpp, exprgenassign.cpp, exprgencall.cpp).
    void genEvaluatorCall(ExprNode* node, ExprNode* firstOperand, int count);
    void genGenericSequence(ExprNode* node);
    void genGenericName(ExprNode* node);
    void genGenericQuery(ExprNode* node);
    void genGenericArraySlice(ExprNode* node);
    void genGenericRecordSlice(ExprNode* node);
    void genGenericAssign(ExprNode* node);
    void genGenericAssignElement(ExprNode* node, ExprNode* target, PCodeWord value, bool set);
    void genGenericAssignRecord(ExprNode* node, ExprNode* target, PCodeWord value, bool set);
    void genGenericAssignCall(ExprNode* node, ExprNode* target, PCodeWord value, bool set);
    // The array's register for a read: the table's, or the global of that name.
    PCodeWord arrayRegisterFor(const char* name);
    void genPCodeForFunctionWithOpSeq(ExprNode* node, ExprNode* arguments, const char* name, bool errOnBadName);
    void genNonLocalByRefParms(const std::vector<ExprNode*>& names, const std::vector<PCodeWord>& registers);
    void genRecordPCodeForSubArrays(ExprNode* node);
    void appendSubscriptList(ExprNode* slice, std::vector<PCodeWord>& out) const;
    void appendRecordPath(ExprNode* node, std::vector<PCodeWord>& out);
    void appendRecordPart(ExprNode* part, std::vector<PCodeWord>& out);
    void appendText(const char* text, std::vector<PCodeWord>& out) const;

    PCode& code_;
    RegisterTable& regs_;
    bool genericOnly_ = false;
    // Left operands of long operator chains, generated ahead by a loop.
    NodeMarks aheadDone_;
    // Int32 literals to be written as Reals (markLiteralsAsReals).
    NodeMarks asReal_;
};

}  // namespace qel
