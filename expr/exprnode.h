#pragma once

// Nodes of expression trees. A node's operands are its child and the sibling chain
// that starts there; a list is an OP_SEQUENCE or STATEMENT_LIST node whose children
// are the items. Constants hold their value object as child. Operator codes (ExprOp)
// live with the operator dispatcher, which names them in its messages.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "runtime/depobject.h"
#include "expr/symfunccaller.h"
#include "runtime/qdc.h"
#include "values/exprop.h"
#include "values/functable.h"
#include "values/namecache.h"

struct SubArraySpec;

namespace qel {

class Collection;
class Container;
class InferredType;
class NameScope;
class TermSymTab;
struct FuncNameEntry;
struct NsItem;
struct SimpleValue;

class ExprNode : public DepObject, public SymFuncCaller {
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
    struct WorkspaceHooks {
        Object* (*rootContext)();
        bool (*isRunning)();
    };
    static WorkspaceHooks workspaceHooks();
    // The owner's context, or the root context for a node without owner.
    Object* closestContext() const;
    Object* context() const { return closestContext(); }
    // The scope the node's names are looked up in: its context's; nil when that has none.
    NameScope* closestScope() const;
    // The owner's frame to highlight; nil without owner.
    Object* devCarrier() const;

    Object* symFunc() const { return symFunc_; }
    ExprNode* bind(Object* function) {
        symFunc_ = function;
        ++bindingChanges_;
        return this;
    }
    // Tells the bound function and forgets it; unless a program runs, the owner's code
    // is compiled again.
    ExprNode* unbind();
    void unbindFromSymFunc() override {
        symFunc_ = nullptr;
        ++bindingChanges_;
    }
    const FuncNameEntry* funcRow() const { return funcRow_; }
    ExprNode* funcRow(const FuncNameEntry* row) {
        funcRow_ = row;
        ++bindingChanges_;
        return this;
    }
    // Grows with every change of any node's function or built-in row, and with every
    // node freed (free unbinds): what a caller saw of a node's binding holds while
    // this stands, so a call repeated many times need not read its node again.
    static std::uint64_t bindingChanges() { return bindingChanges_; }
    InferredType* inferredType() const { return inferredType_; }
    // Takes one reference to the type and drops the one it held.
    ExprNode* inferredType(InferredType* type);
    // Whether the p-code generator may emit typed code for the node.
    bool typedCode() const { return typedCode_; }
    Object* owningNPort() const { return owningNPort_; }
    // Reaches every node of the subtree and every later sibling.
    ExprNode* owningNPort(Object* owner);
    std::int32_t qdcReg() const { return qdcReg_; }
    ExprNode* qdcReg(std::int32_t reg) { qdcReg_ = reg; return this; }
    // The register of a local value named like the callee of a compiled call, or 0.
    std::int32_t oleSymTabReg() const { return oleSymTabReg_; }
    ExprNode* oleSymTabReg(std::int32_t reg) { oleSymTabReg_ = reg; return this; }

    virtual bool isUserFunction() const { return false; }
    virtual bool isUserObject() const { return false; }
    bool isByRefVariable() const;

    // Sibling chains.
    int numSiblings() const;
    ExprNode* rightmostSibling();
    ExprNode* rightmostSibling(ExprNode* last);
    // Items of an OP_SEQUENCE, else -1.
    int numOpsInSequence() const;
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

    // Entry points of generic formula code, shared with the tree evaluator for built-in
    // calls, casts and error nodes (exprnodeentries.cpp). The handles given are taken
    // over (a cast leaves its operand with the caller); an answered handle or value
    // belongs to the caller.
    static QDC* evalPCodeNumParmsParms(ExprOp kind, int n, QDC** handles);
    // Each slot is set to 0 as its handle is taken.
    static QDC* evalPCodeBuiltInNumParmsParmsCurrentDevice(const FuncNameEntry* function, int n, QDC** handles,
                                                          Object* device);
    // Takes over the list and the values in it (args holds the same values).
    static Container* evalFunctionNumParmsParmListParms(FuncCode code, int n, Collection* list, Container** args);
    static QDC* evalPCodeCastParm(std::int16_t type, QDC* handle);
    // The value itself or an alternate it owns.
    static Container* evalCastOn(std::int16_t type, Container* value);
    // Raises the error of the text of a formula that did not parse.
    [[noreturn]] static void evalErrorNode(const char* text);
    // Nil for a 0 handle; the value takes the handle.
    static Container* makeContainerWrapperFor(QDC* handle);

    // Tree evaluation (exprnodeeval.cpp): each answers a new value the caller owns, or
    // nil. symTab is the evaluating object's table of terminals and names.
    virtual Container* evalWith(Object* symTab);
    // The same, free to answer spare (a value the caller owns, set in place) instead of
    // a new value when the answer is a plain number of spare's kind: a formula run in a
    // loop then makes no value per turn.
    virtual Container* evalInto(Object* symTab, Container* spare);
    Container* evalWithGuts(Object* symTab);
    Container* evalSingleExprWith(Object* symTab) { return evalSingleExprInto(symTab, nullptr); }
    // The last statement's value may be spare.
    Container* evalSingleExprInto(Object* symTab, Container* spare);
    Collection* evalListExprWith(Object* symTab);
    Collection* evalOpSeqGutsWith(Object* symTab);
    // Stores the value with kind 100; the record's holder owns it.
    virtual ExprNode* simpleEvalWithResult(Object* symTab, SimpleValue* result);

    // Callee binding (exprnodebinding.cpp). Binds every call of the tree (child and
    // siblings too); true when the receiver itself is bound, to a built-in or not.
    bool findAndBindToSymFunc(Object* symTab);
    int numCallees() const;
    // Adds each bound function object of the tree once; answers the collection.
    Collection* allCalleesInto(Collection* callees) const;
    // A name of the subtree or of the later siblings, in any case.
    bool referencesVariable(const char* name) const;
    // Each name of the tree that isValidName(name) refuses, followed by a blank; "" when
    // none is refused.
    std::string invalidNamesFor(const std::function<bool(const char*)>& isValidName) const;

    // Name resolution (exprnodenames.cpp), by the compatibility mode. Standard mode: the
    // symbol table (type 99), then the enclosing name spaces; false when not found.
    bool findItemInNameSpaceWithNameSymTabInto(const char* name, Object* symTab, NsItem* item) const;
    // The value of a name read in a formula: a copy, or nil for a name that holds nothing.
    Container* varFromNameFrom(const char* name, Object* symTab) const;
    // The value itself; found false when no table knows the name.
    Container* sharedVarFromNameFrom(const char* name, Object* symTab, bool* found) const;
    // Stores a copy of value under a whole name (a plain assignment in Standard mode sets
    // an ActiveX object's default property instead); the value stays the caller's.
    void assignNameValue(const char* name, Object* symTab, Container* value, bool setAssign) const;
    // Compatibility modes: the value of the declaration this name was last found in,
    // nil when that no longer holds or has no value; remember keeps where it was found;
    // storedInPlace copies a scalar into the declaration an assignment last stored in.
    Container* rememberedValue(Object* where) const;
    void remember(Object* where, DeclSymTab* table, const char* name) const;
    bool storedInPlace(Object* where, const Container* value) const;
    // The place of the name in the evaluating object's table (-1: not there) and the
    // table (nil when symTab is none). Remembered while the table keeps its layout.
    int offsetInTable(Object* symTab, const char* name, TermSymTab** table) const;

    // Part assignments (exprnodeassign.cpp): the value, converted to what the left side
    // of an assignment (name[...], name.field, name.field[...], name[...].field ...)
    // selects past its leading name, into that part of target. Answers the value as
    // stored (the value itself or its conversion, which the value owns).
    static Container* assignToRecordExprNodeRhsEvaldSymTab(Container* target, ExprNode* left, Container* value,
                                                           Object* symTab);
    // The leading name of such a left side.
    static const char* leadingNameOf(const ExprNode* left);
    // The subscripts of this slice node; source gives the sizes a range to "*" needs.
    void subscriptSpecOf(Object* symTab, const Container* source, SubArraySpec& spec) const;

    // Type inference (exprnodetypes.cpp): types the subtree bottom-up and sets the node's
    // type and typedCode. types is a TermSymTab of names to InferredType values (one
    // reference each, owned); assignments update it. Never raises for want of a type:
    // what cannot be told is Any/Any, untyped.
    ExprNode* inferTypesWith(Object* types);
    void inferChildrenTypesWith(Object* types);

    // Copies the whole subtree and the later siblings; the copy is bound to nothing.
    Object* copy() const override;
    // Frees the subtree, the later siblings and the constants' values.
    Object* free() override;

private:
    // It reads and stores at the places remembered below.
    friend class RealPlan;

    Container* evalOperator(Object* symTab);
    Container* evalFunction(Object* symTab);
    Container* evalAssign(Object* symTab, Container* spare);
    Container* evalArraySlice(Object* symTab);
    Container* evalArraySliceWith(Object* symTab, Container* source);
    // A copy of the named variable with the part changed becomes its value.
    Container* evalAssignPart(Object* symTab, ExprNode* target, Container* value);
    Container* evalRecordSlice(Object* symTab);
    Container* evalLibraryCall(Object* symTab);
    // Calls the bound user, compiled or remote function with the values (taken).
    Container* callBoundFunction(Collection* taken);
    Collection* evalItemsWith(Object* symTab);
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
    // Starts above 0, which no caller that has seen a binding holds.
    inline static std::uint64_t bindingChanges_ = 1;
    InferredType* inferredType_ = nullptr;
    Object* owningNPort_ = nullptr;
    std::int32_t qdcReg_ = 0;
    bool typedCode_ = false;
    std::int32_t oleSymTabReg_ = 0;
    mutable char* printed_ = nullptr;
    // Compatibility modes: where this name was declared when last read or assigned.
    mutable NameCache nameCache_;
    // Where offsetInTable last found the name.
    struct TableMemo {
        const Object* table = nullptr;
        const void* cls = nullptr;
        const char* name = nullptr;
        std::uint64_t layout = 0;
        std::int32_t offset = -1;
    };
    mutable TableMemo tableMemo_;
};

// opVal of a NAMECONST written with ByRef.
inline constexpr std::int16_t byRefArgument = 176;

// Lists the node and its first children to out, one line each, for diagnosis: siblings
// at the same depth, children two deeper.
void exprTreeDump(const ExprNode* node, int depth, std::FILE* out = stdout);

}  // namespace qel
