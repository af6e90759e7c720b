/*
 * Parses formula text into a tree, keeps text and tree in step, and evaluates the tree as cheaply
 * as it can. The setters go through parseIsIOAllowGuzinta and hand the result to takeTree, which
 * also drops the plans laid out for the former tree. Evaluation tries the Real plan, then the call
 * plan, then the tree itself, and leaves its answers in results_, where the next run may overwrite
 * a single one in place. The parse entry shares the lexer's settings and the application's hooks
 * with the whole program, so the settings are cleared again after use.
 */
#include "expr/symbolicexpr.h"

#include <cstring>
#include <strings.h>

#include "expr/callplan.h"
#include "expr/exprlexer.h"
#include "expr/exprnode.h"
#include "expr/exprparser.h"
#include "expr/parsedtrees.h"
#include "expr/realplan.h"
#include "expr/smplnode.h"
#include "runtime/classrecord.h"
#include "runtime/collection.h"
#include "runtime/kindcast.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/namederrors.h"
#include "runtime/owned.h"
#include "values/compatmode.h"

namespace qel {

QEL_DEFINE_CLASS(SymbolicExpr, nullptr);

namespace {

FormulaHooks hooks;

bool hookSays(bool (*hook)()) { return hook && hook(); }

// Tests presence only; addCommas does the real check of quotes and nesting.
bool hasBrackets(const char* text) { return std::strchr(text, '[') && std::strchr(text, ']'); }

ExprNode* errorNode(const char* text) { return ExprNode::new_()->op(ExprOp::ERROR_NODE)->opStr(text); }

// Clears the lexer's settings however the parse ends.
class ParseSettings {
public:
    ParseSettings(bool isIO, bool allowGuzinta) : lexer_(exprLexer()), isIO_(isIO), allowGuzinta_(allowGuzinta) {}
    ~ParseSettings() { lexer_.transactionMode = lexer_.assignmentAllowed = false; }
    ParseSettings(const ParseSettings&) = delete;
    ParseSettings& operator=(const ParseSettings&) = delete;

    // True when the text parsed; its result is then in result.
    bool attempt(const char* text, Object*& result) {
        // The settings are put in place for each attempt, so the retry with commas parses under
        // the same ones as the first.
        lexer_.setInput(text);
        lexer_.transactionMode = isIO_;
        lexer_.assignmentAllowed = allowGuzinta_;
        // Success has its own flag because an empty text parses to a null result. When the guard
        // swallows a raise, the error stays current for the caller to clear or pass on.
        bool parsed = false;
        escGuard(
            [&] {
                result = ioParse();
                parsed = true;
            },
            [](int) {});
        return parsed;
    }

private:
    ExprLexer& lexer_;
    bool isIO_, allowGuzinta_;
};

}  // namespace

void SymbolicExpr::setHooks(const FormulaHooks& h) { hooks = h; }

const FormulaHooks& SymbolicExpr::formulaHooks() { return hooks; }

// Tries the text as typed, then with commas added inside its brackets, and only then decides
// between raising and answering an error node. The inner block ends before the hooks run, so they
// find the lexer's settings already cleared.
Object* SymbolicExpr::parseIsIOAllowGuzinta(const char* text, bool isIO, bool allowGuzinta) {
    const std::string typed = text ? text : "";
    Object* result = nullptr;
    {
        ParseSettings settings(isIO, allowGuzinta);
        if (settings.attempt(typed.c_str(), result)) return result;
        // In 5.0 mode the second try is made only when that mode was forced and a program is
        // loading; outside it, any failed text with brackets gets one.
        const bool retry = !is50CompatMode() || (hookSays(hooks.force50) && hookSays(hooks.programLoading));
        if (retry && hasBrackets(typed.c_str())) {
            // Clears the first failure, so that an error found afterwards belongs to the second
            // attempt.
            errClear();
            const std::string commas = addCommas(typed.c_str());
            if (settings.attempt(commas.c_str(), result)) return result;
        }
    }
    // Running out of memory is no fault of the text: it is never answered as an error node.
    constexpr int outOfMemory = 910;
    if (hookSays(hooks.programLoading) || hookSays(hooks.programRunning) || hookSays(hooks.modalDialogUp) ||
        escGetCode() == outOfMemory)
        classRecord()->propagateError();
    // The hook shows the current error, so it must run before errClear. The node then carries the
    // text as typed, not the version with commas.
    if (hooks.showParseError) hooks.showParseError();
    errClear();
    return errorNode(typed.c_str());
}

// A raise from the parser means an invalid name; it is cleared here, so callers see only false.
bool SymbolicExpr::isValidNameIsIO(const char* text, bool isIO) {
    ExprLexer& lexer = exprLexer();
    bool valid = false;
    lexer.transactionMode = isIO;
    lexer.assignmentAllowed = false;
    escGuard([&] { valid = parserIsValidName(text ? text : ""); }, [](int) { errClear(); });
    lexer.transactionMode = false;
    return valid;
}

bool SymbolicExpr::isValidDotNameIsIO(const char* text, bool isIO) {
    // Splits at the first dot: "rec.a" is checked as "rec" and "a", and anything after a second
    // dot stays in the second part. Without a dot, the whole text is checked as one name.
    const char* dot = text ? std::strchr(text, '.') : nullptr;
    if (!dot) return isValidNameIsIO(text, isIO);
    const std::string record(text, dot);
    return isValidNameIsIO(record.c_str(), isIO) && isValidNameIsIO(dot + 1, isIO);
}

// Copies the text in segments that end at an unquoted blank. In "[1 2]" the blank closes "[1" at
// depth 1, giving "[1 ," and then "[1 ,2]"; in "[1, 2]" the segment already ends in a comma and
// gets none. A run of unquoted blanks shrinks to its first one, outside brackets too.
const char* SymbolicExpr::addCommas(const char* text) {
    static std::string answer;
    constexpr std::size_t maxSegment = 1024;
    std::string built, segment;
    bool inDouble = false, inSingle = false;
    int depth = 0;
    for (const char* p = text; *p; ++p) {
        const char c = *p;
        if ((c == ' ' || c == '\t') && !inDouble && !inSingle) {
            const bool afterComma = !segment.empty() && segment.back() == ',';
            segment += c;
            if (depth > 0 && !afterComma) segment += ',';
            built += segment;
            segment.clear();
            while (p[1] == ' ' || p[1] == '\t') ++p;
            continue;
        }
        // A quote of one sort inside the other is plain text, and brackets inside quotes do not
        // change the depth.
        if (c == '"' && !inSingle) inDouble = !inDouble;
        else if (c == '\'' && !inDouble) inSingle = !inSingle;
        else if (c == '[' && !inDouble && !inSingle) ++depth;
        else if (c == ']' && !inDouble && !inSingle) --depth;
        segment += c;
        // Gives up on a segment of 1024 characters; quoted blanks do not end a segment, so a long
        // string counts in full.
        if (segment.size() >= maxSegment) return text;
    }
    if (inDouble || inSingle || depth != 0) return text;
    // Assigned only after the input has been read to its end, so text may itself be the previous
    // answer.
    answer = built + segment;
    return answer.c_str();
}

// The collection exists from the start because evaluation reads results_ without a null check.
Object* SymbolicExpr::initialize() {
    super::initialize();
    results_ = Collection::new_();
    return this;
}

Object* SymbolicExpr::free() {
    takeTree(nullptr);
    if (results_) {
        results_->freeContents();
        results_->free();
        results_ = nullptr;
    }
    return super::free();
}

// Tree and collection are made first and held, so a raise before the twin takes them frees them.
// Each expression frees its own tree, answers and plans, so the twin may share none; it starts
// with no answers.
Object* SymbolicExpr::copy() const {
    Owned<Object> tree(exprTree_ ? exprTree_->copy() : nullptr);
    Owned<Collection> results(Collection::new_());
    auto* twin = static_cast<SymbolicExpr*>(super::copy());
    twin->exprTree_ = static_cast<ExprNode*>(tree.release());
    twin->results_ = results.release();
    twin->plan_ = nullptr;  // laid out for the twin's own tree when it first runs
    twin->callPlan_ = nullptr;
    twin->planned_ = false;
    if (twin->exprTree_ && owningNPort()) twin->exprTree_->owningNPort(owningNPort());
    return twin;
}

// Another text value, even a SymbolicExpr, gives only its first line, which is parsed afresh here.
// It is copied first because text() may change the source when that is this object.
Object* SymbolicExpr::copyFrom(const Object* other) {
    const auto* text = dynamic_cast<const CString*>(other);
    if (!text) return super::copyFrom(other);
    const std::string kept = text->textAt(0);
    return this->text(kept.c_str());
}

// Takes ownership of tree, which may be null. The plans go before the tree they were laid out
// from, even if the same tree is handed back, and that tree is not freed. A parse result that is
// no ExprNode is freed and leaves the expression without a tree.
void SymbolicExpr::takeTree(Object* tree) {
    delete plan_;
    plan_ = nullptr;
    delete callPlan_;
    callPlan_ = nullptr;
    planned_ = false;
    if (exprTree_ && exprTree_ != tree) exprTree_->free();
    exprTree_ = kindCast<ExprNode>(tree);
    if (tree && !exprTree_) tree->free();
    if (exprTree_ && owningNPort()) exprTree_->owningNPort(owningNPort());
}

Container* SymbolicExpr::scalarValue(const void* value) { return exprText(value); }

SymbolicExpr* SymbolicExpr::exprText(const void* value) {
    const char* typed = value ? *static_cast<const char* const*>(value) : nullptr;
    return text(typed);
}

SymbolicExpr* SymbolicExpr::text(const char* typed) {
    // Copied because typed may point into this object's own text, which storeText replaces.
    const std::string kept = typed ? typed : "";
    Object* tree = nullptr;
    escGuard([&] { tree = parseIsIOAllowGuzinta(kept.c_str(), false, allowGuzinta_); },
             [&](int) {
                 takeTree(errorNode(kept.c_str()));
                 storeText(kept.c_str());
                 propagateError();
             });
    takeTree(tree);
    storeText(exprTree_ ? exprTree_->text().c_str() : kept.c_str());
    return this;
}

// Looks for a kept tree first, then parses, and turns a raise into an error node with the text as
// typed. The lookup uses allowGuzinta_ as well as the text, since an assignment parses only where
// it is allowed.
SymbolicExpr* SymbolicExpr::exprNoError(const char* typed) {
    const std::string kept = typed ? typed : "";
    std::string printed;
    if (ExprNode* copy = parsedTreeCopy(kept.c_str(), allowGuzinta_, printed)) {
        takeTree(copy);
        storeText(printed.c_str());
        return this;
    }
    Object* tree = nullptr;
    bool parsed = false;
    escGuard(
        [&] {
            tree = parseIsIOAllowGuzinta(kept.c_str(), false, allowGuzinta_);
            parsed = true;
        },
        [](int) {});
    if (!parsed && !is50CompatMode() && hasBrackets(kept.c_str())) {
        errClear();
        const std::string commas = addCommas(kept.c_str());
        escGuard(
            [&] {
                tree = parseIsIOAllowGuzinta(commas.c_str(), false, allowGuzinta_);
                parsed = true;
            },
            [](int) {});
    }
    if (!parsed) {
        errClear();
        takeTree(errorNode(kept.c_str()));
        storeText(kept.c_str());
        return this;
    }
    // A text with brackets may parse only once commas are added, and a text that did not
    // parse is shown as an error: either depends on more than the text, and is not kept.
    const auto* node = kindCast<ExprNode>(tree);
    if (node && node->op() != ExprOp::ERROR_NODE && !hasBrackets(kept.c_str()))
        keepParsedTree(kept.c_str(), allowGuzinta_, node);
    takeTree(tree);
    storeText(exprTree_ ? exprTree_->text().c_str() : kept.c_str());
    return this;
}

// A null tree clears both the old tree and the text.
SymbolicExpr* SymbolicExpr::expr(ExprNode* tree) {
    takeTree(tree);
    storeText(tree ? tree->text().c_str() : "");
    return this;
}

// Parses the stored first line again, as a transaction if asked. A failure replaces the tree but
// leaves the text alone.
SymbolicExpr* SymbolicExpr::reparseIsIO(bool isIO) {
    const std::string current = textAt(0);
    Object* tree = nullptr;
    escGuard([&] { tree = parseIsIOAllowGuzinta(current.c_str(), isIO, allowGuzinta_); },
             [&](int) {
                 takeTree(errorNode(current.c_str()));
                 propagateError();
             });
    takeTree(tree);
    if (exprTree_) {
        const std::string printed = exprTree_->text();
        // A text that differs from the printed form only in case keeps the user's spelling.
        if (strcasecmp(printed.c_str(), current.c_str()) != 0) storeText(printed.c_str());
    }
    return this;
}

std::string SymbolicExpr::appendedStrings() const {
    std::string joined;
    for (std::int32_t i = 0; i < curNumElements(); ++i) {
        joined += textAt(i);
        joined += '\r';
    }
    return joined;
}

// Replaces only the tree; the stored lines stay as they are, on failure too.
SymbolicExpr* SymbolicExpr::parseMultiLineValue(const char* text) {
    const std::string kept = text ? text : "";
    Object* tree = nullptr;
    escGuard([&] { tree = parseIsIOAllowGuzinta(kept.c_str(), false, allowGuzinta_); },
             [&](int) {
                 takeTree(errorNode(kept.c_str()));
                 propagateError();
             });
    takeTree(tree);
    return this;
}

SymbolicExpr* SymbolicExpr::parseFullLine() {
    const std::string joined = appendedStrings();
    parseMultiLineValue(joined.c_str());
    if (curNumElements() == 1 && exprTree_) {
        const std::string printed = exprTree_->text();
        if (strcasecmp(printed.c_str(), joined.c_str()) != 0) storeText(printed.c_str());
    }
    return this;
}

// Reaches the present tree; takeTree passes the same owner to later ones.
SymbolicExpr* SymbolicExpr::owningNPort(Object* owner) {
    CString::owningNPort(owner);
    if (exprTree_) exprTree_->owningNPort(owner);
    return this;
}

const char* SymbolicExpr::helpLinkName() const { return exprTree_ ? exprTree_->helpLink() : "Formula_Object"; }

int SymbolicExpr::numOpsInSequence() const { return exprTree_ ? exprTree_->numOpsInSequence() : -1; }

bool SymbolicExpr::referencesVariable(const char* name) const {
    return exprTree_ && exprTree_->referencesVariable(name);
}

Collection* SymbolicExpr::exprSeqListAt(int) { return exprTree_ ? exprTree_->exprSeqList() : nullptr; }

namespace {

// A library container is no value a formula can answer.
void refuseLibrary(const Object* source, Container* value) {
    if (!value || !value->isLibCont()) return;
    Owned<Container> held(value);
    source->errorNumberWithStr(440, value->typeStr());
}

}  // namespace

Container* SymbolicExpr::parseEvalWith(const char* text, Object* symTab) {
    Owned<Object> parsed(parseIsIOAllowGuzinta(text, false, false));
    auto* tree = dynamic_cast<ExprNode*>(parsed.get());
    if (!tree) return nullptr;
    Container* value = tree->evalWith(symTab);
    refuseLibrary(classRecord(), value);
    return value;
}

// After a list evaluation with several values there is no single last answer, so none is offered
// for reuse.
Container* SymbolicExpr::lastAnswer() const {
    return results_->size() == 1 ? static_cast<Container*>(results_->at(0)) : nullptr;
}

// planned_ records that the search was made, so a tree that suits neither plan is not examined
// again at each evaluation. The call plan is sought only when there is no Real plan.
RealPlan* SymbolicExpr::plan() {
    if (!planned_) {
        plan_ = RealPlan::of(exprTree_).release();
        if (!plan_) callPlan_ = CallPlan::of(exprTree_).release();
        planned_ = true;
    }
    return plan_;
}

bool SymbolicExpr::planAnswers() {
    RealPlan* steps = exprTree_ ? plan() : nullptr;
    return steps && !steps->assigns();
}

Container* SymbolicExpr::planEvalWith(Object* symTab, Container* into) {
    RealPlan* steps = exprTree_ ? plan() : nullptr;
    if (!steps || steps->assigns()) return nullptr;
    // With no into and no last answer this returns null whatever the steps do, so an earlier
    // evaluation must have left a value.
    Container* answer = into ? into : lastAnswer();
    return steps->run(symTab, answer, true) ? answer : nullptr;
}

Container* SymbolicExpr::evalWith(Object* symTab) {
    if (!exprTree_) return nullptr;
    Container* last = lastAnswer();
    // plan() must come before callPlan_ is read, since it lays out both.
    if (RealPlan* steps = plan(); steps && steps->run(symTab, last)) return last;
    Container* value = callPlan_ ? callPlan_->run(symTab, last) : nullptr;
    if (!value) value = exprTree_->evalSingleExprInto(symTab, last);
    // The answer was written into the last one, which results_ already holds; going on would free
    // the value being returned.
    if (value == last) return value;
    refuseLibrary(this, value);
    results_->freeContents();
    if (value) results_->add(value);
    return value;
}

Collection* SymbolicExpr::evalListExprWith(Object* symTab) {
    if (!exprTree_) return nullptr;
    Owned<Collection> values(exprTree_->evalListExprWith(symTab));
    for (int i = 0; i < values->size(); ++i) {
        auto* value = static_cast<Container*>(values->at(i));
        if (value && value->isLibCont()) {
            values->freeContents();
            errorNumberWithStr(440, value->typeStr());
        }
    }
    // The old answers go only once the new list is complete, so a raise during evaluation leaves
    // them in place.
    results_->freeContents();
    results_->free();
    results_ = values.release();
    return results_;
}

// Raises when there is no tree, where evalWith answers null. A number goes back in result alone
// and leaves results_ untouched; only a value object replaces the earlier answers.
SymbolicExpr* SymbolicExpr::simpleEvalWithResult(Object* symTab, SimpleValue* result) {
    if (!exprTree_) raiseNamed(this, NamedError::unknownSimpleNode);
    exprTree_->simpleEvalWithResult(symTab, result);
    if (result->kind != SimpleValue::Value) return this;
    if (result->value && result->value->isLibCont()) errorNumberWithStr(440, result->value->typeStr());
    results_->freeContents();
    results_->add(result->value);
    return this;
}

}  // namespace qel
