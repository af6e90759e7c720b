#pragma once

// Formula text: a Text value that holds an expression's text together with the tree
// parsed from it. Setting the text parses it and stores the tree's normal form; a text
// that does not parse is kept as typed with an error node, and the error is shown or
// passed on as the situation asks. The class operation parse is the only way into the
// parser.

#include <string>

#include "values/cstring.h"

namespace qel {

class Collection;
class ExprNode;
class CallPlan;
class RealPlan;
struct SimpleValue;

// What the parse entry asks of the application; every hook may be nil (no).
struct FormulaHooks {
    bool (*programLoading)() = nullptr;  // a program file is being read
    bool (*programRunning)() = nullptr;
    bool (*modalDialogUp)() = nullptr;
    bool (*force50)() = nullptr;  // the start-up option
    // An interactive edit failed: show the current error on the status bar for five
    // seconds and keep it as the last error.
    void (*showParseError)() = nullptr;
};

class SymbolicExpr : public CString {
    QEL_CLASS(SymbolicExpr, CString)
public:
    static void setHooks(const FormulaHooks& hooks);
    static const FormulaHooks& formulaHooks();

    // The tree, a transaction, nil for an empty text, or an error node during an
    // interactive edit; raises while a program loads or runs or a dialog is modal.
    static Object* parseIsIOAllowGuzinta(const char* text, bool isIO, bool allowGuzinta);
    static Object* parseIsIO(const char* text, bool isIO) { return parseIsIOAllowGuzinta(text, isIO, false); }
    static bool isValidNameIsIO(const char* text, bool isIO);
    static bool isValidDotNameIsIO(const char* text, bool isIO);
    // [1 2 3] as [1 ,2 ,3]: commas between blank-separated items inside brackets; the
    // text itself when nothing can be done. Valid until the next call.
    static const char* addCommas(const char* text);

    Object* initialize() override;
    Object* free() override;
    Object* copy() const override;
    Object* copyFrom(const Object* other) override;

    // value points to the text pointer. Parses it; the error node and the text as typed
    // are kept when it fails, and the error is passed on.
    using CString::scalarValue;
    Container* scalarValue(const void* value) override;
    SymbolicExpr* scalarValueAtOffset(const void* value, std::int32_t) { return exprText(value); }
    // The same through a plain text.
    SymbolicExpr* text(const char* text);
    // The same, but raises nothing.
    SymbolicExpr* exprNoError(const char* text);
    // Takes a tree built elsewhere; its printed form becomes the text.
    SymbolicExpr* expr(ExprNode* tree);
    SymbolicExpr* reparseIsIO(bool isIO);
    // A value of several lines parsed as one text.
    SymbolicExpr* parseFullLine();
    SymbolicExpr* parseMultiLineValue(const char* text);
    // Every line followed by a carriage return.
    std::string appendedStrings() const;

    SymbolicExpr* allowGuzinta(bool allow) {
        allowGuzinta_ = allow;
        return this;
    }
    ExprNode* exprTree() const { return exprTree_; }
    using CString::owningNPort;
    SymbolicExpr* owningNPort(Object* owner);
    const char* helpLinkName() const;
    int numOpsInSequence() const;
    // Whether the tree names that variable (ASCII case ignored).
    using CString::referencesVariable;
    bool referencesVariable(const char* name) const;
    // The statements of the tree; the caller frees the collection, not the nodes.
    Collection* exprSeqListAt(int);
    // Parses the text (no transaction, no assignment) and answers its value, which the
    // caller owns; nil for an empty text.
    static Container* parseEvalWith(const char* text, Object* symTab);
    // The value of the last statement, owned by the expression until its next
    // evaluation; nil for an empty text.
    Container* evalWith(Object* symTab);
    // The same through the tree's Real arithmetic on doubles alone: nil, having assigned
    // nothing, where only the tree evaluator could answer or a step would raise. The
    // answer goes into `into` when given, a Real whose data no one else holds.
    Container* planEvalWith(Object* symTab, Container* into = nullptr);
    // Whether the tree has such a plan, which assigns nothing.
    bool planAnswers();
    // The values of all statements, owned by the expression until its next evaluation.
    Collection* evalListExprWith(Object* symTab);
    // The fast path of a simple tree; a value it answers belongs to the expression
    // until the next evaluation.
    SymbolicExpr* simpleEvalWithResult(Object* symTab, SimpleValue* result);

private:
    SymbolicExpr* exprText(const void* value);
    void takeTree(Object* tree);
    void storeText(const char* text) { storeTextAt(text, 0); }
    // The last answer, which no one else holds and a new one may take in place; nil for none.
    Container* lastAnswer() const;
    // Lays out the plans at the tree's first evaluation.
    RealPlan* plan();

    ExprNode* exprTree_ = nullptr;
    Collection* results_ = nullptr;
    // The tree's Real arithmetic on doubles, laid out at its first evaluation.
    RealPlan* plan_ = nullptr;
    // A tree that is a call of a function on names, when it is no Real arithmetic.
    CallPlan* callPlan_ = nullptr;
    bool planned_ = false;
    bool allowGuzinta_ = false;
};

}  // namespace qel
