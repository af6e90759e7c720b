#include "kinds/plugtrans.h"

#include <cstring>

#include "expr/exprnode.h"
#include "expr/symbolicexpr.h"
#include "extcall/dllfunc.h"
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

constexpr const char* disabledMark = "/NOP/ ";
constexpr int maxParameters = 18;

ExprNode* parseCall(const char* text) {
    Object* parsed = SymbolicExpr::parseIsIO(text, false);
    return dynamic_cast<ExprNode*>(parsed);
}

[[noreturn]] void refuseCall(ExprNode* tree, const char* what, int n, const char* tail) {
    if (tree) tree->free();
    errAddInfo("If you have updated this VXIplug&play driver (.h, .fp, etc)");
    errAddInfo("since you wrote this Qel program, the instrument vendor may have changed");
    errAddInfo("the function.  You may have to Cut this transaction and rebuild it.");
    errNumberWithStrStrStr(600, what, std::to_string(n).c_str(), tail);
}

// A fresh buffer for a parameter: room for size characters, or size elements.
Container* bufferFor(const CParam& p, std::int32_t size) {
    if (p.type == cTypeText) return CString::new_()->strValue(std::string(static_cast<std::size_t>(size), ' ').c_str());
    Container* v = p.type == cTypeReal    ? static_cast<Container*>(Real::new_())
                   : p.type == cTypeInt16 ? static_cast<Container*>(Int::new_())
                                          : static_cast<Container*>(LongInt::new_());
    v->numDims(1);
    v->curNumElements(size);
    return v;
}

// Refuses a call whose arguments do not fit n parameters; the tree is freed first when
// the caller hands it over.
void checkArguments(ExprNode* tree, int n, bool owned) {
    const int given = static_cast<int>(PlugTrans::argumentsOf(tree).size());
    ExprNode* freed = owned ? tree : nullptr;
    if (given == 0 && n != 0) refuseCall(freed, "Function panel requires ", n, " parameters to function.");
    if (given > n) refuseCall(freed, "Too many parameters given, function requires ", n, " parameters.");
    if (given < n) refuseCall(freed, "Not enough parameters given, function requires ", n, " parameters.");
}

}  // namespace

std::vector<ExprNode*> PlugTrans::argumentsOf(const ExprNode* call) {
    std::vector<ExprNode*> out;
    ExprNode* list = call ? call->childNode() : nullptr;
    if (!list) return out;
    ExprNode* first = list->op() == ExprOp::OP_SEQUENCE ? list->childNode() : list;
    for (ExprNode* a = first; a; a = a->sibling()) out.push_back(a);
    return out;
}

PlugTrans* PlugTrans::parse(const char* text) {
    const char* body = text ? text : "";
    const bool disabled = std::strncmp(body, disabledMark, 6) == 0;
    if (disabled) body += 6;
    ExprNode* tree = parseCall(body);
    auto* t = static_cast<PlugTrans*>(PlugTrans::new_());
    t->tree_ = tree;
    t->text_ = body;
    t->enabled(disabled ? 0 : 1);
    return t;
}

PlugTrans* PlugTrans::parseNewStr(const char* text) {
    ExprNode* tree = parseCall(text ? text : "");
    if (tree_) tree_->free();
    tree_ = tree;
    text_ = text ? text : "";
    return this;
}

Object* PlugTrans::free() {
    if (tree_) tree_->free();
    tree_ = nullptr;
    return IOTrans::free();
}

Object* PlugTrans::copy() const {
    PlugTrans* twin = parse(str());
    twin->parmInfos_ = parmInfos_;
    return twin;
}

const char* PlugTrans::str() const {
    static std::string shared;
    shared = (isEnabled() ? "" : disabledMark) + text_;
    return shared.c_str();
}

std::string PlugTrans::functionName() const {
    if (!tree_ || (tree_->op() != ExprOp::FUNCTION && tree_->op() != ExprOp::NAMECONST))
        errNamed(NamedError::transNotFunction);
    return tree_->opStr() ? tree_->opStr() : "";
}

int PlugTrans::numArguments() const { return static_cast<int>(argumentsOf(tree_).size()); }

ExprNode* PlugTrans::checkFunctionCall(const char* text, Plug* owner) {
    ExprNode* tree = parseCall(text);
    if (!tree || tree->op() != ExprOp::FUNCTION) {
        if (tree) tree->free();
        errNumberWithStrStr(600, "must be a function call similar to '", "xoe5120_abort(instrHandle)");
    }
    DLLFunc* f = nullptr;
    escGuard([&] { f = owner->symFuncForFuncName(tree->opStr()); },
             [&](int code) {
                 tree->free();
                 escRaise(code);
             });
    checkArguments(tree, f->numParams(), true);
    return tree;
}

std::optional<std::int32_t> PlugTrans::evalWith(TermSymTab* table, Plug* owner) {
    if (!isEnabled()) return std::nullopt;
    const std::string name = functionName();
    DLLFunc* f = owner->symFuncForFuncName(name.c_str());
    f->charStarIsValidOutput(true);
    const FpPanel* panel = owner->fpPanelNamed(name.c_str());
    if (!panel) errNumberWithStrStr(801, "Function Panel not found for function ", name.c_str());
    // The tree is the parse of the text: checking it again is checking the text, unparsed.
    if (!tree_ || tree_->op() != ExprOp::FUNCTION)
        errNumberWithStrStr(600, "must be a function call similar to '", "xoe5120_abort(instrHandle)");
    checkArguments(tree_, f->numParams(), false);

    const std::vector<ExprNode*> expressions = argumentsOf(tree_);
    std::vector<Container*> args;
    const auto release = [&] {
        for (Container* a : args) a->free();
    };
    std::size_t first = 0;
    if (panel->returnsSessionFlag && !expressions.empty()) {
        args.push_back(LongInt::new_()->longValue(owner->viSession()));
        first = 1;
    }
    escGuard(
        [&] {
            for (std::size_t i = first; i < expressions.size(); ++i) {
                if (i >= maxParameters) {
                    errAddInfo("See the VXIplug&play standard VPP-3.4");
                    errNumberWithStrStr(600, "VXIplug&play driver functions", " are allowed a maximum of 18 parameters.");
                }
                const CParam& p = f->argAt(static_cast<int>(i));
                if (f->isOutputOnlyParam(p)) continue;
                const ParmInfo* info = i < parmInfos_.size() ? &parmInfos_[i] : nullptr;
                if (info && info->flag && info->size != 0) args.push_back(bufferFor(p, info->size));
                else args.push_back(expressions[i]->evalWith(table));
            }
        },
        [&](int code) {
            release();
            escRaise(code);
        });
    f->executeWithArgs(args.data(), static_cast<int>(args.size()));
    if (f->numOutputs() < 1) errNamed(NamedError::functionWithoutReturnValue);
    Container* returned = f->outputSignalAt(1);
    std::int32_t zero = 0;
    const std::int32_t status = returned && returned->isLongInt() ? static_cast<LongInt*>(returned)->longValueAt(&zero) : 0;

    int output = 2;
    for (std::size_t i = first; i < expressions.size() && static_cast<int>(i) < f->numParams(); ++i) {
        if (!f->isOutputParam(f->argAt(static_cast<int>(i)))) continue;
        const ExprNode* e = expressions[i];
        const char* pin = e->op() == ExprOp::NAMECONST ? e->opStr() : nullptr;
        if (pin && owner->isValidName(pin) && owner->hasDataOutputNamed(pin))
            if (Container* v = f->outputSignalAt(output))
                table->atNamePutValueOwnedDirty(pin, v->copy(), 1, 1);
        ++output;
    }
    return status;
}

}  // namespace qel
