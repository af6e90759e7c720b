#pragma once

// Nodes of expression trees. A node's operands are its child and the sibling chain
// that starts there; a list is an OP_SEQUENCE or STATEMENT_LIST node whose children
// are the items. Constants hold their value object as child. Operator codes (ExprOp)
// live with the operator dispatcher, which names them in its messages.

#include <cstdint>
#include <string>

#include "runtime/depobject.h"
#include "values/exprop.h"

namespace qel {

class Collection;
struct FuncNameEntry;

class ExprNode : public DepObject {
    QEL_CLASS(ExprNode, DepObject)
public:
    // Print text of an operator code; "unknown op" for any other code.
    static const char* strForOp(ExprOp op) { return exprOpText(op); }

    ExprOp op() const { return op_; }
    ExprNode* op(ExprOp op) { op_ = op; return this; }
    std::int16_t opVal() const { return opVal_; }
    ExprNode* opVal(std::int16_t v) { opVal_ = v; return this; }
    const char* opStr() const { return opStr_; }
    // Keeps a copy; nil drops the text.
    ExprNode* opStr(const char* text);

    // Plain stores: the old value is not freed.
    Object* child() const { return child_; }
    ExprNode* child(Object* c) { child_ = c; return this; }
    ExprNode* sibling() const { return sibling_; }
    ExprNode* sibling(ExprNode* s) { sibling_ = s; return this; }
    // The child when it is a node (constants hold a value there).
    ExprNode* childNode() const;

    // What the program's workspace tells the nodes: its root context and whether a
    // program runs. Both may be nil (no root context; not running).
    static void setWorkspaceHooks(Object* (*rootContext)(), bool (*isRunning)());
    // The owner's context, or the root context for a node without owner.
    Object* closestContext() const;
    Object* context() const { return closestContext(); }
    // The owner's frame to highlight; nil without owner.
    Object* devCarrier() const;

    Object* symFunc() const { return symFunc_; }
    ExprNode* bind(Object* function) { symFunc_ = function; return this; }
    // Tells the bound function and forgets it; unless a program runs, the owner's code
    // is compiled again.
    ExprNode* unbind();
    ExprNode* unbindFromSymFunc() { symFunc_ = nullptr; return this; }
    const FuncNameEntry* funcRow() const { return funcRow_; }
    ExprNode* funcRow(const FuncNameEntry* row) { funcRow_ = row; return this; }
    Object* inferredType() const { return inferredType_; }
    // Frees the type it replaces.
    ExprNode* inferredType(Object* type);
    Object* owningNPort() const { return owningNPort_; }
    // Reaches every node of the subtree and every later sibling.
    ExprNode* owningNPort(Object* owner);
    std::int32_t qdcReg() const { return qdcReg_; }
    ExprNode* qdcReg(std::int32_t reg) { qdcReg_ = reg; return this; }

    virtual bool isUserFunction() const { return false; }
    virtual bool isUserObject() const { return false; }
    bool isByRefVariable() const;

    // Sibling chains.
    int numSiblings() const;
    ExprNode* rightmostSibling();
    ExprNode* rightmostSibling(ExprNode* last);
    // Items of an OP_SEQUENCE, else -1.
    int numOpsInSequence() const;
    // A NAMECONST of that name (ASCII case ignored) in the subtree or a later sibling.
    bool referencesVariable(const char* name) const;
    // The statements under a list node, or the receiver alone; the caller frees the
    // collection, not the nodes.
    Collection* exprSeqList();

    // The tree spelt as expression text.
    std::string text() const;
    // The same, kept by the node until its next str.
    const char* str() const override;
    // Help topic of the construct; nil for constants and names.
    const char* helpLink() const;

    // Pin set-up from an example formula (exprnodepins.cpp): the inputs it reads and
    // the outputs it writes. Kinds without a rule raise 999. An absent name is "".
    int numFuncParams() const;
    std::string nameOfFuncParamAt(int i) const;
    bool wantsResultOutput() const;
    int numOutputsWanted() const;
    std::string nameOfOutputWantedAt(int n) const;

    // Copies the whole subtree and the later siblings; the copy is bound to nothing.
    Object* copy() const override;
    // Frees the subtree, the later siblings and the constants' values.
    Object* free() override;

private:
    void appendTo(std::string& out) const;
    void appendOwnText(std::string& out) const;
    const char* ownHelpLink() const;

    ExprOp op_ = ExprOp{0};
    std::int16_t opVal_ = 0;
    char* opStr_ = nullptr;
    Object* child_ = nullptr;
    ExprNode* sibling_ = nullptr;
    Object* symFunc_ = nullptr;
    const FuncNameEntry* funcRow_ = nullptr;
    Object* inferredType_ = nullptr;
    Object* owningNPort_ = nullptr;
    std::int32_t qdcReg_ = 0;
    bool typedCode_ = false;
    std::int32_t oleSymTabReg_ = 0;
    mutable char* printed_ = nullptr;
};

// opVal of a NAMECONST written with ByRef.
inline constexpr std::int16_t byRefArgument = 176;

}  // namespace qel
