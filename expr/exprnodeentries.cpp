// The entry points through which generic formula code and the tree evaluator reach the
// operators, the built-in functions, casts and error nodes.

#include <cstdio>
#include <string>
#include <vector>

#include "expr/exprnode.h"
#include "expr/funcnametable.h"
#include "expr/symbolicexpr.h"
#include "runtime/classrecord.h"
#include "runtime/collection.h"
#include "runtime/errors.h"
#include "runtime/namederrors.h"
#include "runtime/owned.h"
#include "values/container.h"
#include "values/coord.h"
#include "values/hal.h"
#include "values/longint.h"

namespace qel {

namespace {

// Size of the args array in evalPCodeBuiltInNumParmsParmsCurrentDevice, which tests n against it
// before filling anything: 32 arguments fit, 33 raise error 610.
constexpr int maxBuiltInArgs = 32;

// Serves as the error source in functions that have no node at hand to raise from.
ClassRecord* nodeClass() { return ExprNode::classRecord(); }

// Values wrapped around the handles of one call; those still held when a raise unwinds
// are freed with their handles.
class Operands {
public:
    Operands() = default;
    Operands(const Operands&) = delete;
    Operands& operator=(const Operands&) = delete;

    // Takes every handle; one that has no value class is freed with the rest before
    // the raise.
    Operands(int n, QDC** handles) {
        // All n holders exist before the first handle is wrapped, so values_[i] is valid
        // throughout and a null handle simply leaves its slot empty.
        for (int i = 0; i < n; ++i) values_.emplace_back(nullptr);
        for (int i = 0; i < n; ++i) {
            QDC* handle = handles[i];
            handles[i] = nullptr;
            if (!handle) continue;
            values_[i].reset(Container::makeContainerWrapperFor(handle));
            // With n = 3 and a failure at i = 1, handle 1 is freed here, handle 2 by the loop, and
            // handle 0 by its wrapper in values_ as the raise unwinds the constructor.
            if (!values_[i]) {
                qdcFree(handle);
                for (int k = i + 1; k < n; ++k) qdcFree(handles[k]);
                raiseNamed(nodeClass(), NamedError::noValueClassForFormula);
            }
        }
    }

    Container* operator[](int i) const { return values_[i].get(); }
    // The values, for the dispatcher's argument arrays.
    std::vector<Container*> raw() const {
        // The pointers are borrowed: the Operands object must outlive the call that uses them. A
        // null handle shows up as a null entry at its own position.
        std::vector<Container*> out;
        for (const auto& v : values_) out.push_back(v.get());
        return out;
    }
    // Keeps the result; the other values are freed with the holder.
    void keep(const Container* result) {
        // An operator may answer one of its operands. That holder must let go, or the value would
        // be freed a second time after handleOf has freed it. A result that is a new value matches
        // no holder.
        for (auto& v : values_)
            if (v.get() == result) (void)v.release();
    }

private:
    std::vector<Owned<Container>> values_;
};

// Hands the result's handle to the caller and frees the value around it.
QDC* handleOf(Container* result) {
    if (!result) return nullptr;
    Owned<Container> value(result);
    QDC* handle = const_cast<QDC*>(value->qdp());
    // The handle is detached before the Owned holder goes out of scope; otherwise freeing the
    // value would free the handle being returned.
    value->qdp(nullptr);
    return handle;
}

// The operators that take two operands through Hal::executeWith. The tree evaluator's
// isBinaryOperator lists the same set, and the two have to agree for both routes to treat an
// operator alike.
bool isDyadic(ExprOp kind) {
    switch (kind) {
    case ExprOp::NE: case ExprOp::EQ: case ExprOp::LT: case ExprOp::GT: case ExprOp::LE: case ExprOp::GE:
    case ExprOp::AEQ: case ExprOp::OR: case ExprOp::XOR: case ExprOp::AND: case ExprOp::ADD: case ExprOp::SUBTRACT:
    case ExprOp::MULTIPLY: case ExprOp::DIVIDE: case ExprOp::EXPON: case ExprOp::MODULO: case ExprOp::DIV:
        return true;
    default: return false;
    }
}

// Clearing each slot means the caller's array no longer refers to a freed handle. The built-in
// entry point also calls this with slots it has already emptied, so qdcFree is reached with null
// as well.
void freeHandles(int n, QDC** handles) {
    for (int i = 0; i < n; ++i) {
        qdcFree(handles[i]);
        handles[i] = nullptr;
    }
}

// Runs before any handle is wrapped or read by position, since a short array has no handles[1] or
// handles[2]. The given handles are freed first because the raise does not come back here.
void requireCount(int n, int wanted, NamedError which, int given, QDC** handles) {
    if (n == wanted) return;
    freeHandles(given, handles);
    raiseNamed(nodeClass(), which);
}

// The preparation a function's arguments need before the call.
enum class Preparation { None, Conformal, ConformalPromoted, Promoted };

// Keyed by the function's numeric code. A code not listed gets its arguments exactly as passed, so
// a new function that needs matching shapes or a common type must be added here, and its mapping
// rule checked in mappingRuleFor.
Preparation preparationFor(int code) {
    switch (code) {
    case 16: case 17: case 51: case 53: case 54: case 59: case 118: case 121: case 134: case 135: case 140:
        return Preparation::Conformal;
    case 34: case 48: case 49: case 50: case 55: case 56: case 57: case 80: case 81: case 98: case 99: case 101:
    case 103: case 136: case 137:
        return Preparation::ConformalPromoted;
    case 62: case 71: case 72: case 88: case 89: return Preparation::Promoted;
    default: return Preparation::None;
    }
}

// Which argument's mappings the result takes.
enum class MappingRule { None, FirstMappedAllSame, SecondIfMapped, First };

MappingRule mappingRuleFor(int code) {
    switch (code) {
    case 34: case 48: case 49: case 50: case 55: case 56: case 57: case 80: case 81: case 98: case 99: case 101:
    case 103: case 118: case 121:
        return MappingRule::FirstMappedAllSame;
    case 60: return MappingRule::SecondIfMapped;
    case 63: case 64: case 65: case 69: case 70: case 71: case 72: case 75: case 76: case 82: case 83: case 84:
    case 85: case 95: case 96: case 129: case 130: case 131:
        return MappingRule::None;
    default:
        if (code >= 106 && code <= 115) return MappingRule::None;
        // Codes 2 to 140 that no case names take the first argument's mappings, for example 100.
        // Codes 1 and 141 fall outside the range and get None, which leaves the result unmapped.
        return code >= 2 && code <= 140 ? MappingRule::First : MappingRule::None;
    }
}

// These codes fall under MappingRule::First, so with a first argument present the result is
// neither given that argument's mappings nor unmapped: it keeps what the function set.
bool keepsOwnMappings(int code) {
    return code == 62 || code == 67 || code == 86 || code == 87 || code == 88 || code == 89;
}

// Frees the list's values and the list unless handed on.
class ListGuard {
public:
    explicit ListGuard(Collection* list) : list_(list) {}
    ~ListGuard() {
        if (!list_) return;
        list_->freeContents();
        list_->free();
    }
    ListGuard(const ListGuard&) = delete;
    ListGuard& operator=(const ListGuard&) = delete;
    Collection* get() const { return list_; }
    // Passes ownership on: the destructor then finds null and frees nothing.
    Collection* release() {
        Collection* l = list_;
        list_ = nullptr;
        return l;
    }

private:
    Collection* list_;
};

}  // namespace

Container* ExprNode::makeContainerWrapperFor(QDC* handle) {
    // A null handle and a handle without a value class both answer null, so callers test the
    // handle too when they have to tell them apart.
    return handle ? Container::makeContainerWrapperFor(handle) : nullptr;
}

// Consumes the handles it is given and answers a handle the caller owns, or null. The count is
// checked first, then the handles are wrapped, the operator run, and its result unwrapped by
// handleOf.
QDC* ExprNode::evalPCodeNumParmsParms(ExprOp kind, int n, QDC** handles) {
    if (isDyadic(kind)) {
        requireCount(n, 2, NamedError::formulaCodeArgCount, n, handles);
        Operands operands(2, handles);
        Container* result = Hal::executeWith(kind, operands[0], operands[1]);
        operands.keep(result);
        return handleOf(result);
    }
    switch (kind) {
    case ExprOp::LNOT: {
        requireCount(n, 1, NamedError::formulaCodeArgCount, n, handles);
        // A null operand counts as false, so its negation is 1. The tree evaluator answers the
        // same for LNOT.
        if (!handles[0]) return handleOf(LongInt::new_()->longValue(1));
        Operands operands(1, handles);
        Container* result = Hal::executeWith(ExprOp::LNOT, operands[0], nullptr);
        operands.keep(result);
        return handleOf(result);
    }
    case ExprOp::UPLUS: case ExprOp::PAREN: {
        requireCount(n, 1, NamedError::formulaCodeArgCount, n, handles);
        // The operand's own handle is the answer, without a copy. Its slot is cleared because
        // ownership moves to the caller.
        QDC* handle = handles[0];
        handles[0] = nullptr;
        return handle;
    }
    case ExprOp::UMINUS: {
        requireCount(n, 1, NamedError::formulaCodeArgCount, n, handles);
        Operands operands(1, handles);
        // Unary minus has no operator of its own in the dispatcher and runs as the NEGATE
        // function.
        Container* result = Hal::applyTo(FuncCode::NEGATE, operands[0]);
        operands.keep(result);
        return handleOf(result);
    }
    case ExprOp::QUERY: {
        requireCount(n, 3, NamedError::formulaCodeArgCountTriadic, n, handles);
        // Only the condition is wrapped; both branches arrive already computed. A null or zero
        // condition answers handles[2] and frees handles[1], a nonzero one the reverse.
        Operands condition(1, handles);
        const bool zero = !condition[0] || condition[0]->isZero();
        QDC* chosen = handles[zero ? 2 : 1];
        qdcFree(handles[zero ? 1 : 2]);
        handles[1] = handles[2] = nullptr;
        return chosen;
    }
    case ExprOp::BUILDCOORD: {
        // Checked before n is narrowed to 16 bits for buildCoordCount.
        if (n > mostCoordFields) {
            freeHandles(n, handles);
            nodeClass()->errorNumberWithIntWithStr(610, mostCoordFields, " for function coord()");
        }
        Operands operands(n, handles);
        std::vector<Container*> values = operands.raw();
        Container* result = Coord::buildCoordCount(values.data(), static_cast<std::int16_t>(n));
        operands.keep(result);
        return handleOf(result);
    }
    default:
        freeHandles(n, handles);
        raiseNamed(nodeClass(), NamedError::unknownGenericOpcode, std::to_string(static_cast<long>(kind)).c_str());
    }
}

QDC* ExprNode::evalPCodeBuiltInNumParmsParmsCurrentDevice(const FuncNameEntry* function, int n, QDC** handles,
                                                           Object* device) {
    if (n > maxBuiltInArgs) {
        freeHandles(n, handles);
        nodeClass()->errorNumberWithInt(610, maxBuiltInArgs);
    }
    // Arity is tested against the function's table entry before anything is wrapped, so freeing
    // the raw handles is all the cleanup needed. The line of detail is added before the raise so
    // that it accompanies error 611.
    if (!argCountAllowed(function->argCount, n)) {
        freeHandles(n, handles);
        char line[160];
        std::snprintf(line, sizeof line, "Expected %s parameter(s), got %ld", argCountText(function->argCount),
                      static_cast<long>(n));
        errAddInfo(line);
        nodeClass()->errorNumberWithStr(611, function->displayName ? function->displayName : function->name);
    }
    // The list owns the values while args holds the same pointers by position. Both go on to
    // evalFunctionNumParmsParmListParms, which can change an entry in one without the other.
    ListGuard list(Collection::new_());
    Container* args[maxBuiltInArgs] = {};
    for (int i = 0; i < n; ++i) {
        QDC* handle = handles[i];
        handles[i] = nullptr;
        Container* value = makeContainerWrapperFor(handle);
        if (handle && !value) {
            // This handle's slot is already empty, so it is freed by itself; freeHandles then
            // covers the later ones and the list guard the values made before it.
            qdcFree(handle);
            freeHandles(n, handles);
            raiseNamed(nodeClass(), NamedError::noValueClassForFormula);
        }
        // A null value is added too, which keeps list position i in step with args[i]; the
        // promotion step relies on that when it replaces list entries by index.
        list.get()->add(value);
        args[i] = value;
    }
    if (function->funcCode == FuncCode::SHOWPANEL && n > 0 && args[0]) {
        // The text learns its device before the call. An argument of another class goes on
        // unchanged.
        if (auto* text = dynamic_cast<CString*>(args[0])) text->owningNPort(device);
    }
    return handleOf(evalFunctionNumParmsParmListParms(function->funcCode, n, list.release(), args));
}

Container* ExprNode::evalFunctionNumParmsParmListParms(FuncCode code, int n, Collection* parmList, Container** args) {
    // Ownership of the list and its values is taken at once, so a raise in any later step frees
    // the arguments.
    ListGuard list(parmList);
    const int c = static_cast<int>(code);
    const Preparation preparation = preparationFor(c);
    if (preparation == Preparation::Conformal || preparation == Preparation::ConformalPromoted)
        Hal::makeConformalCount(args, n);
    if (preparation == Preparation::ConformalPromoted || preparation == Preparation::Promoted) {
        // Starting from nulls lets the handler below tell which promoted values had been made when
        // the call failed. Entries that are the argument itself, or an alternate, have another
        // owner and are skipped there.
        std::vector<Container*> promoted(static_cast<std::size_t>(n), nullptr);
        // Promoted values made before a failure belong to nobody yet: free them.
        try {
            Hal::autoPromoteCountForResult(args, n, code, promoted.data());
        } catch (...) {
            for (int i = 0; i < n; ++i)
                if (promoted[i] && promoted[i] != args[i] && !promoted[i]->isAlternate()) promoted[i]->free();
            throw;
        }
        for (int i = 0; i < n; ++i) {
            if (promoted[i] == args[i]) continue;
            // A promoted value of its own replaces the argument in the list, and the old one is
            // freed. An alternate belongs to its owner, so the original stays in the list and only
            // args points at the alternate: for b promoted to an alternate b', the list keeps b
            // while the function sees b'.
            if (!promoted[i]->isAlternate()) {
                args[i]->free();
                list.get()->atPut(i, promoted[i]);
            }
            args[i] = promoted[i];
        }
    }
    Container* reference = nullptr;
    switch (mappingRuleFor(c)) {
    case MappingRule::FirstMappedAllSame:
        // Unmapped and null arguments are passed over. The first mapped one becomes the reference
        // and each later mapped one must agree with it, or error 451 is raised. With none mapped
        // the reference stays null and the result is unmapped.
        for (int i = 0; i < n; ++i) {
            if (!args[i] || !args[i]->isMapped()) continue;
            if (!reference) reference = args[i];
            else if (!reference->areMappingsSame(args[i])) nodeClass()->errorNumber(451);
        }
        break;
    case MappingRule::SecondIfMapped:
        if (n > 1 && args[1] && args[1]->isMapped()) reference = args[1];
        break;
    case MappingRule::First: reference = n > 0 ? args[0] : nullptr; break;
    case MappingRule::None: break;
    }
    Container* result = Hal::applyToCount(code, args, n);
    Owned<Container> made;
    // An alternate would go when its owner does, and the owner may be an argument freed below, so
    // it is copied first. The copy stays in made until the end, so a raise while setting mappings
    // frees it.
    if (result && result->isAlternate()) made.reset(result = static_cast<Container*>(result->copy()));
    if (result) {
        // When the function answered the reference argument itself, its mappings are already right
        // and neither branch runs.
        if (reference && result != reference) {
            if (!keepsOwnMappings(c)) result->makeMappingsSame(reference);
        } else if (!reference) {
            result->unMap();
        }
    }
    // The arguments go last because reference points at one of them and its mappings have just
    // been read. An argument that is also the result is spared and passes to the caller.
    Collection* values = list.release();
    for (int i = 0; i < values->size(); ++i)
        if (Object* v = values->at(i); v && v != result) v->free();
    values->free();
    (void)made.release();
    return result;
}

// The value must not be null; both callers check that first. The answer may be the value itself or
// an alternate it owns, so callers copy anything they keep beyond the value's life.
Container* ExprNode::evalCastOn(std::int16_t type, Container* value) {
    switch (type) {
    case EVAL_TEXT: case EVAL_INT16: case EVAL_INT32: case EVAL_REAL: case EVAL_COMPLEX: case EVAL_PCOMPLEX:
    case EVAL_COORD: case EVAL_WAVEFORM: case EVAL_SPECTRUM: break;
    default: raiseNamed(nodeClass(), NamedError::unknownCoercion, std::to_string(type).c_str());
    }
    ClassRecord* cls = Container::classForType(type);
    Container* converted = cls ? value->as(cls) : nullptr;
    if (!converted) nodeClass()->errorNumberWithStrWithStr(464, value->typeStr(), Container::strForType(type));
    return converted;
}

QDC* ExprNode::evalPCodeCastParm(std::int16_t type, QDC* handle) {
    // The wrapper only borrows the register's handle: it is detached before it goes.
    Container* operand = makeContainerWrapperFor(handle);
    if (!operand) raiseNamed(nodeClass(), NamedError::noValueClassForFormula);
    struct Borrowed {
        Container* value;
        // Runs on a raise from evalCastOn as well, so a failed cast leaves the register's handle
        // intact.
        ~Borrowed() {
            value->qdp(nullptr);
            value->free();
        }
    } borrowed{operand};
    Container* converted = evalCastOn(type, operand);
    // A cast to the type the value already has still answers a new handle, so the caller owns the
    // result in both cases. The copy is made before borrowed frees the operand.
    if (converted == operand) return qdcCopy(handle);
    // The alternate stays with its owner: hand over a copy of its handle.
    return qdcCopy(converted->qdp());
}

void ExprNode::evalErrorNode(const char* text) {
    std::string upper = text ? text : "";
    // Changes only the ASCII letters a to z, so the search ignores case without depending on the
    // locale: "Xyzzy" matches too.
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (upper.find("XYZZY") != std::string::npos) nodeClass()->errorNumberWithStr(997, "I STILL see no cave here!");
    // Parsing the text again lets the parser raise its own error. If it returns instead, the tree
    // is dropped and the general error 601 is raised, so no path comes back to the caller.
    Object* tree = SymbolicExpr::parseIsIOAllowGuzinta(text ? text : "", false, true);
    if (tree) tree->free();
    nodeClass()->errorNumberWithStr(601, text ? text : "");
}

namespace {

const char* kindName(ExprOp op) {
    switch (op) {
// The case label and the printed string come from one token, so they cannot drift apart. A kind
// missing from the list below prints as UNKNOWN.
#define NAME(k) \
    case ExprOp::k: return #k;
        NAME(NE) NAME(EQ) NAME(LT) NAME(GT) NAME(LE) NAME(GE) NAME(AEQ) NAME(LNOT) NAME(OR) NAME(XOR) NAME(AND)
        NAME(OP_SEQUENCE) NAME(STATEMENT_LIST) NAME(ADD) NAME(SUBTRACT) NAME(MULTIPLY) NAME(DIVIDE) NAME(EXPON)
        NAME(MODULO) NAME(DIV) NAME(UPLUS) NAME(UMINUS) NAME(LIN) NAME(LOG) NAME(STRCONST) NAME(REALCONST)
        NAME(INTCONST) NAME(COMPLEXCONST) NAME(PCOMPLEXCONST) NAME(NAMECONST) NAME(COMMENT) NAME(FUNCTION) NAME(CAST)
        NAME(ASSIGN) NAME(QUERY) NAME(PAREN) NAME(TOT_SIZE) NAME(BUILDCOORD) NAME(SET_ASSIGN) NAME(ARRAY_SLICE)
        NAME(ARRAY_BUILD) NAME(ARRAY_RANGE) NAME(ARRAY_SPLAT) NAME(ARRAY_LIST) NAME(RECORD_SLICE) NAME(ERROR_NODE)
        NAME(MAX_INT16_OP) NAME(MIN_INT16_OP) NAME(MAX_INT32_OP) NAME(MIN_INT32_OP) NAME(MAX_REAL_OP)
        NAME(MIN_REAL_OP) NAME(EPSILON_OP)
#undef NAME
    default: return "UNKNOWN";
    }
}

}  // namespace

// The loop goes down through first children while recursion handles siblings at the same depth, so
// a node's siblings are printed before its own children. A null node prints nothing.
void exprTreeDump(const ExprNode* node, int depth, std::FILE* out) {
    // First children nest one level per operand; siblings are listed in a loop.
    for (const ExprNode* n = node; n; n = n->childNode(), depth += 2) {
        // The depth takes three columns and is followed by depth + 1 blanks: depth 2 gives "  2"
        // and three blanks.
        std::fprintf(out, "%3d%*s", depth, depth + 1, "");
        std::fprintf(out, "self=%p, m_operator=%ld, %s", static_cast<const void*>(n), static_cast<long>(n->op()),
                     kindName(n->op()));
        if (n->opStr() && *n->opStr()) std::fprintf(out, ", opStr: '%s'", n->opStr());
        if (n->sibling()) std::fprintf(out, ", sibling=%p", static_cast<const void*>(n->sibling()));
        if (n->childNode()) std::fprintf(out, ", child=%p", static_cast<const void*>(n->childNode()));
        std::fputc('\n', out);
        if (n->sibling()) exprTreeDump(n->sibling(), depth, out);
    }
}

}  // namespace qel
