/*
 * Turns the text of a driver function call into an expression tree and runs that call for an
 * owning Plug. parse and parseNewStr hand the tree to takeTree, which drops the old tree together
 * with everything derived from it. evalWith then binds the function, checks the argument count,
 * gathers the inputs and makes the call, and putOutputs stores the results in the table. Inputs
 * travel as plain numbers while they can and as value objects otherwise. The binding is kept
 * between calls until the text or the driver library changes or the function itself goes, and
 * arguments_ and pinNames_ depend on the current tree.
 */
#include "kinds/plugtrans.h"

#include <cstring>
#include <utility>

#include "expr/exprnode.h"
#include "expr/smplnode.h"
#include "expr/symbolicexpr.h"
#include "extcall/dllfunc.h"
#include "extcall/plugdvr.h"
#include "instio/fpfile.h"
#include "kinds/plug.h"
#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/namederrors.h"
#include "values/container.h"
#include "values/cstring.h"
#include "values/exprop.h"
#include "values/int.h"
#include "values/longint.h"
#include "values/real.h"
#include "values/termsymtab.h"

namespace qel {

QEL_DEFINE_CLASS(PlugTrans, nullptr);

namespace {

// Six characters with the trailing space; parse compares and skips exactly that many, so its two
// 6s must change along with this text.
constexpr const char* disabledMark = "/NOP/ ";
constexpr int maxParameters = 18;

// Gives null when the parse yields nothing or something other than an ExprNode, so callers test
// the tree before looking into it.
ExprNode* parseCall(const char* text) {
    Object* parsed = SymbolicExpr::parseIsIO(text, false);
    return dynamic_cast<ExprNode*>(parsed);
}

// The tree has to be freed before the error is raised, since control does not come back here. The
// message is built from the three parts, as in "Too many parameters given, function requires 2
// parameters."
[[noreturn]] void refuseCall(ExprNode* tree, const char* what, int n, const char* tail) {
    if (tree) tree->free();
    errAddInfo("If you have updated this VXIplug&play driver (.h, .fp, etc)");
    errAddInfo("since you wrote this Qel program, the instrument vendor may have changed");
    errAddInfo("the function.  You may have to Cut this transaction and rebuild it.");
    errNumberWithStrStrStr(600, what, std::to_string(n).c_str(), tail);
}

// A fresh buffer for a parameter: room for size characters, or size elements.
Container* bufferFor(const CParam& p, std::int32_t size) {
    // The room is made by filling the text with blanks: a size of 5000 gives a string of 5000
    // spaces.
    if (p.type == cTypeText) return CString::new_()->strValue(std::string(static_cast<std::size_t>(size), ' ').c_str());
    // Types other than text, real and 16-bit integer fall through to LongInt.
    Container* v = p.type == cTypeReal    ? static_cast<Container*>(Real::new_())
                   : p.type == cTypeInt16 ? static_cast<Container*>(Int::new_())
                                          : static_cast<Container*>(LongInt::new_());
    v->numDims(1);
    v->curNumElements(size);
    return v;
}

// Refuses a call of given arguments to a function of n parameters; the tree is freed
// first when the caller hands it over.
void checkArguments(ExprNode* tree, int given, int n, bool owned) {
    ExprNode* freed = owned ? tree : nullptr;
    // For a function of 2 parameters, 0 given reports what the panel requires, 3 is too many and 1
    // is not enough; 2 passes. The zero case has to stand first, or the last test would catch it
    // with the other message.
    if (given == 0 && n != 0) refuseCall(freed, "Function panel requires ", n, " parameters to function.");
    if (given > n) refuseCall(freed, "Too many parameters given, function requires ", n, " parameters.");
    if (given < n) refuseCall(freed, "Not enough parameters given, function requires ", n, " parameters.");
}

}  // namespace

std::vector<ExprNode*> PlugTrans::argumentsOf(const ExprNode* call) {
    std::vector<ExprNode*> out;
    ExprNode* list = call ? call->childNode() : nullptr;
    if (!list) return out;
    // Several arguments hang below one OP_SEQUENCE node, while a single argument is the call's
    // child itself. The nodes returned still belong to the tree and are valid as long as it is.
    ExprNode* first = list->op() == ExprOp::OP_SEQUENCE ? list->childNode() : list;
    for (ExprNode* a = first; a; a = a->sibling()) out.push_back(a);
    return out;
}

PlugTrans* PlugTrans::parse(const char* text) {
    const char* body = text ? text : "";
    const bool disabled = std::strncmp(body, disabledMark, 6) == 0;
    if (disabled) body += 6;
    auto* t = static_cast<PlugTrans*>(PlugTrans::new_());
    t->takeTree(parseCall(body));
    // The text is kept without the mark; str puts it back from the enabled state, so parse(str())
    // gives the same transaction.
    t->text_ = body;
    t->enabled(disabled ? 0 : 1);
    return t;
}

// The new text is parsed before takeTree lets go of the old tree. Unlike parse, this takes the
// text whole and leaves the enabled state as it was.
PlugTrans* PlugTrans::parseNewStr(const char* text) {
    takeTree(parseCall(text ? text : ""));
    text_ = text ? text : "";
    return this;
}

void PlugTrans::takeTree(ExprNode* tree) {
    // Unbinding comes first because pinNames_ holds name pointers obtained from the old tree's
    // nodes, which the next line frees.
    unbind();
    if (tree_) tree_->free();
    tree_ = tree;
    arguments_ = argumentsOf(tree);
}

// Taking a null tree releases the binding and the nodes at once, so the function no longer lists
// this object as a caller when the base class frees it.
Object* PlugTrans::free() {
    takeTree(nullptr);
    return IOTrans::free();
}

void PlugTrans::unbind() {
    // The function must be told while boundFunc_ still points to it; the next call clears the
    // pointer.
    if (boundFunc_) boundFunc_->unbindCaller(this);
    unbindFromSymFunc();
}

// Clears this side only and does not call the function back, because the function itself sends
// this while it goes. Resetting pinsForOpenSession_ makes the next findPinNames search again.
void PlugTrans::unbindFromSymFunc() {
    boundFunc_ = nullptr;
    boundLibrary_ = nullptr;
    pinNames_.clear();
    pinsForOpenSession_.reset();
}

Object* PlugTrans::copy() const {
    // Going through str carries the disabled state across in the mark. The twin starts unbound and
    // binds at its own first call.
    PlugTrans* twin = parse(str());
    twin->parmInfos_ = parmInfos_;
    return twin;
}

const char* PlugTrans::str() const {
    // One buffer serves all transactions, so a returned pointer holds until the next call of str
    // on any of them; callers that keep the text must copy it.
    static std::string shared;
    shared = (isEnabled() ? "" : disabledMark) + text_;
    return shared.c_str();
}

std::string PlugTrans::functionName() const {
    // A bare name is accepted here as well as a call, though evalWith goes on to refuse anything
    // that is not a FUNCTION node.
    if (!tree_ || (tree_->op() != ExprOp::FUNCTION && tree_->op() != ExprOp::NAMECONST))
        errNamed(NamedError::transNotFunction);
    return tree_->opStr() ? tree_->opStr() : "";
}

ExprNode* PlugTrans::checkFunctionCall(const char* text, Plug* owner) {
    ExprNode* tree = parseCall(text);
    if (!tree || tree->op() != ExprOp::FUNCTION) {
        if (tree) tree->free();
        errNumberWithStrStr(600, "must be a function call similar to '", "xoe5120_abort(instrHandle)");
    }
    DLLFunc* f = nullptr;
    // The lookup can raise, and the tree has no other owner yet, so the handler frees it and
    // passes the same code on.
    escGuard([&] { f = owner->symFuncForFuncName(tree->opStr()); },
             [&](int code) {
                 tree->free();
                 escRaise(code);
             });
    // The last argument hands the tree over: a wrong count frees it before raising 600.
    checkArguments(tree, static_cast<int>(argumentsOf(tree).size()), f->numParams(), true);
    return tree;
}

DLLFunc* PlugTrans::bind(Plug* owner) {
    PPLib* library = owner->library();
    // The cached function is good only for the library it was found in; an owner with another
    // library forces a new lookup.
    if (boundFunc_ && boundLibrary_ == library) return boundFunc_;
    unbind();
    const std::string name = functionName();
    DLLFunc* f = owner->symFuncForFuncName(name.c_str());
    const FpPanel* panel = owner->fpPanelNamed(name.c_str());
    // Both lookups come before bindCaller, so an error from either leaves the transaction unbound
    // rather than half bound.
    if (!panel) errNumberWithStrStr(801, "Function Panel not found for function ", name.c_str());
    f->bindCaller(this);
    boundFunc_ = f;
    boundLibrary_ = library;
    passesSession_ = panel->returnsSessionFlag;
    return f;
}

void PlugTrans::findPinNames(Plug* owner, bool sessionOpen) {
    // An empty optional equals neither true nor false, so the first call after a new binding gets
    // past this test.
    if (pinsForOpenSession_ == sessionOpen) return;
    pinNames_.clear();
    for (const ExprNode* e : arguments_) {
        const char* name = e->op() == ExprOp::NAMECONST ? e->opStr() : nullptr;
        // A null entry is stored for an argument that cannot name a pin, which keeps pinNames_
        // index for index with arguments_.
        pinNames_.push_back(name && owner->isValidName(name) ? name : nullptr);
    }
    pinsForOpenSession_ = sessionOpen;
}

template <class OutputAt>
void PlugTrans::putOutputs(TermSymTab* table, Plug* owner, std::size_t first, OutputAt outputAt) {
    const PlugDvr* session = owner->driverIfExists();
    findPinNames(owner, session && session->isOpen());
    // Output 1 is the function's return value, so output parameters count from 2. The count also
    // rises for an output whose argument names no pin: with outputs at parameters 1 and 3,
    // parameter 3 is output 3 whether or not parameter 1 was stored.
    int output = 2;
    for (std::size_t i = first; i < arguments_.size() && static_cast<int>(i) < boundFunc_->numParams(); ++i) {
        if (!boundFunc_->isOutputParam(boundFunc_->argAt(static_cast<int>(i)))) continue;
        // outputAt makes a new value, so it is asked only once a pin is known to receive it.
        if (const char* pin = pinNames_[i]; pin && owner->hasDataOutputNamed(pin))
            if (Container* v = outputAt(output)) table->atNamePutValueOwnedDirty(pin, v, 1, 1);
        ++output;
    }
}

namespace {

// One slot for the return value and one for each of the 18 parameters.
constexpr int mostOutputs = maxParameters + 1;

Container* valueOf(const CallNumber& n) {
    if (n.isInteger) return LongInt::new_()->longValue(n.integer);
    return Real::new_()->realValue(n.real);
}

// An argument's value: a number when its expression gives one (nothing made), else
// the value it gives.
bool evaluateArgument(ExprNode* e, TermSymTab* table, CallNumber* number, Container** value) {
    // Only an exact SmplNode can report a bare number and be cast below; other node classes are
    // evaluated to a value.
    if (e->class_() != SmplNode::classRecord()) {
        *value = e->evalWith(table);
        return false;
    }
    SimpleValue v;
    // A value the evaluation made is freed should it raise after making it.
    struct Held {
        SimpleValue& v;
        ~Held() {
            if (v.value) v.value->free();
        }
    } held{v};
    static_cast<SmplNode*>(e)->simpleEvalWithResult(table, &v);
    // The fields are the real, the integer and the integer flag: {0, 7, true} stands for 7 and
    // {2.5, 0, false} for 2.5.
    if (v.kind == SimpleValue::Int32) *number = {0, v.i, true};
    else if (v.kind == SimpleValue::Double) *number = {v.d, 0, false};
    else *value = std::exchange(v.value, nullptr);
    // A value handed to the caller was exchanged for null above, so Held does not free it on the
    // way out.
    return v.kind != SimpleValue::Value;
}

// The values of a call that is not of numbers only; the function takes them over.
struct ArgumentValues {
    std::vector<Container*> values;
    ~ArgumentValues() {
        for (Container* a : values)
            if (a) a->free();
    }
};

}  // namespace

std::optional<std::int32_t> PlugTrans::evalWith(TermSymTab* table, Plug* owner) {
    // A disabled call stops before binding, so none of its arguments are evaluated and no error of
    // its text can surface.
    if (!isEnabled()) return std::nullopt;
    DLLFunc* f = bind(owner);
    f->charStarIsValidOutput(true);
    // The tree is the parse of the text: checking it again is checking the text, unparsed.
    if (!tree_ || tree_->op() != ExprOp::FUNCTION)
        errNumberWithStrStr(600, "must be a function call similar to '", "xoe5120_abort(instrHandle)");
    // The tree is not handed over here: it stays the transaction's own, even when the count is
    // refused.
    checkArguments(tree_, numArguments(), f->numParams(), false);

    // Inputs stay numbers while each is one; the first that is not turns them all into values.
    CallNumber numbers[maxParameters];
    int counted = 0;
    ArgumentValues args;
    bool allNumbers = true;
    // Take inputs 3, 2.5 and a text. The first two wait in numbers; the text turns them into a
    // LongInt 3 and a Real 2.5 in args, then follows them, so the order is kept. Clearing
    // allNumbers makes that conversion happen once, and later numbers go straight into args.
    const auto add = [&](bool isNumber, const CallNumber& number, Container* value) {
        if (allNumbers && isNumber) {
            numbers[counted++] = number;
            return;
        }
        if (allNumbers)
            for (int k = 0; k < counted; ++k) args.values.push_back(valueOf(numbers[k]));
        allNumbers = false;
        args.values.push_back(isNumber ? valueOf(number) : value);
    };
    std::size_t first = 0;
    if (passesSession_ && !arguments_.empty()) {
        // The session stands in for the first argument, whose expression is not evaluated. Setting
        // first to 1 also keeps putOutputs away from it.
        add(true, CallNumber{0, owner->viSession(), true}, nullptr);
        first = 1;
    }
    for (std::size_t i = first; i < arguments_.size(); ++i) {
        // Tested before add, so numbers, which has 18 slots, is not written past its end.
        if (i >= maxParameters) {
            errAddInfo("See the VXIplug&play standard VPP-3.4");
            errNumberWithStrStr(600, "VXIplug&play driver functions", " are allowed a maximum of 18 parameters.");
        }
        const CParam& p = f->argAt(static_cast<int>(i));
        // An output-only parameter adds no input, so counted may fall behind i; its argument
        // serves only as a pin name in putOutputs.
        if (f->isOutputOnlyParam(p)) continue;
        // parmInfos_ is set apart from the text and may be shorter than the argument list;
        // arguments beyond it are evaluated normally.
        const ParmInfo* info = i < parmInfos_.size() ? &parmInfos_[i] : nullptr;
        if (info && info->flag && info->size != 0) {
            add(false, {}, bufferFor(p, info->size));
            continue;
        }
        CallNumber number{};
        Container* value = nullptr;
        const bool isNumber = evaluateArgument(arguments_[i], table, &number, &value);
        add(isNumber, number, value);
    }

    CallNumber results[mostOutputs];
    // When callOnNumbers returns false, the same numbers are made into values below and go through
    // executeWithArgs.
    if (allNumbers && f->callOnNumbers(numbers, counted, results, mostOutputs)) {
        // Outputs count from 1 and results from 0, so output 2 is results[1]; results[0] is the
        // status, taken as 0 when it is not an integer.
        putOutputs(table, owner, first, [&](int n) { return valueOf(results[n - 1]); });
        return results[0].isInteger ? results[0].integer : 0;
    }
    if (allNumbers)
        for (int k = 0; k < counted; ++k) args.values.push_back(valueOf(numbers[k]));
    // The function takes over the arguments, so args must be empty before the call or its
    // destructor would free them a second time.
    std::vector<Container*> taken = std::move(args.values);
    args.values.clear();
    f->executeWithArgs(taken.data(), static_cast<int>(taken.size()));
    if (f->numOutputs() < 1) errNamed(NamedError::functionWithoutReturnValue);
    Container* returned = f->outputSignalAt(1);
    std::int32_t zero = 0;
    // A return value that is missing or not a LongInt reads as status 0; the variable zero is the
    // element index.
    const std::int32_t status = returned && returned->isLongInt() ? static_cast<LongInt*>(returned)->longValueAt(&zero) : 0;
    // The function keeps its output signals, so the table is given copies.
    putOutputs(table, owner, first, [&](int n) -> Container* {
        Container* v = f->outputSignalAt(n);
        return v ? static_cast<Container*>(v->copy()) : nullptr;
    });
    return status;
}

}  // namespace qel
