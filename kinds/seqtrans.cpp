/*
 * Evaluates a sequence step's test expression, judges the result against its limits and settles
 * which action follows. A run goes from evalWith through the record setup and evalGutsWith to the
 * check and then the branch, and each stage relies on the state the one before it left. There are
 * two ways to check: the general one evaluates the limit expressions and notes which are plain
 * numbers, and later runs use those notes to compare doubles directly. Log fields pass through one
 * shared field set and become a record at once or on demand. Any change to a text or an expression
 * must therefore build the pending record and drop the noted numbers first.
 */
#include "kinds/seqtrans.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

#include "expr/exprnode.h"
#include "expr/smplnode.h"
#include "expr/symbolicexpr.h"
#include "kinds/seqlogfields.h"
#include "runtime/clock.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/eventservice.h"
#include "runtime/namederrors.h"
#include "runtime/num.h"
#include "runtime/owned.h"
#include "values/cstring.h"
#include "values/hal.h"
#include "values/real.h"
#include "values/record.h"
#include "values/termsymtab.h"

namespace qel {

namespace {

// Both tables are indexed by the relation code minus 10, so their order is tied to the codes 10 to
// 15: code 12 gives "<" here and "LT" below. Callers test isRelOp before indexing.
const char* const relDisplay[] = {"!=", "==", "<", ">", "<=", ">="};
const char* const relSaved[] = {"NE", "EQ", "LT", "GT", "LE", "GE"};
bool isRelOp(std::int16_t op) { return op >= 10 && op <= 15; }

// A value of the fast path that this code made from a plain number, freed with it.
struct Operand {
    SimpleValue v;
    bool made = false;
    explicit Operand(const SimpleValue& value) : v(value) {}
    ~Operand() {
        if (made && v.value) v.value->free();
    }
    // A copy would carry the same pointer and the made flag, and the value would be freed twice.
    Operand(const Operand&) = delete;
    Operand& operator=(const Operand&) = delete;
};

// Brings both to one kind, noting which became values only now.
void coerce(Operand& a, Operand& b) {
    // The kinds are noted before the call because coerceTypes changes both operands in place. A
    // side that arrived as a Value stays the caller's; only one that turned into a Value here is
    // freed by its Operand.
    const bool aValue = a.v.kind == SimpleValue::Value;
    const bool bValue = b.v.kind == SimpleValue::Value;
    SmplNode::coerceTypes(&a.v, &b.v, false);
    a.made = !aValue && a.v.kind == SimpleValue::Value;
    b.made = !bValue && b.v.kind == SimpleValue::Value;
}

// A null value, or one that does not respond to isNonZero, counts as false, so conditions can pass
// a missing result straight in.
bool seqtransIsNonZero(Container* value) {
    return value && value->respondsTo("isNonZero") && value->perform("isNonZero") != 0;
}

Container* copyOf(Container* value) { return static_cast<Container*>(value->copy()); }

// Hal answers one of its operands or a new value and leaves the others to the caller:
// copies of the two, of which only the answer is kept.
Container* halOperate(std::int16_t op, Container* left, Container* right) {
    Owned<Container> a(copyOf(left)), b(copyOf(right));
    Container* answer = Hal::executeWith(static_cast<ExprOp>(op), a.get(), b.get());
    // The answer may be one of the two copies. Its owner must let go of it before the scope ends,
    // or the caller would get a freed value.
    if (answer == a.get()) a.release();
    if (answer == b.get()) b.release();
    return answer;
}

// The relation reads "test op ref", so the operands go to halOperate in the opposite order from
// the parameters. The answer belongs to this function and is freed only after it has been asked
// for its truth.
bool halCompare(std::int16_t op, Container* ref, Container* test) {
    Container* answer = halOperate(op, test, ref);
    const bool pass = ref->isNumeric() && test->isNumeric() ? seqtransIsNonZero(answer) : !answer->isZero();
    answer->free();
    return pass;
}

// For a Value this answers the unused d field. compareRef calls it before looking at the kinds and
// replaces the number when either side is a Value.
double seqtransNumber(const SimpleValue& v) { return v.kind == SimpleValue::Int32 ? v.i : v.d; }

// x op r for a relation op; numbers this near are equal. The ordering is asked first:
// a result well inside its limits needs no nearness check.
[[gnu::always_inline]] inline bool compareNumbers(double r, double x, std::int16_t op) {
    // The nearness scales with the reference: for r = 100 it is 0.001. A result of 100.0005
    // therefore still passes "<= 100", while 99.9995 fails "< 100" because it counts as equal.
    const auto equal = [&] { return numAlmostEqualFloor(x, r, r * 0.00001, 1e-07); };
    switch (op) {
    case 10: return !equal();
    case 11: return equal();
    case 12: return x < r && !equal();
    case 13: return x > r && !equal();
    case 14: return x <= r || equal();
    default: return x >= r || equal();
    }
}

// Reads as "result op reference". The check on the code comes first because compareNumbers treats
// every code it does not list as ">=".
bool compareRef(const SimpleValue& reference, const SimpleValue& result, std::int16_t op) {
    if (!isRelOp(op)) errNamed(NamedError::unknownSpecRelation);
    // Two numbers, the usual test, compare as reals without the values' coercion.
    double r = seqtransNumber(reference), x = seqtransNumber(result);
    if (reference.kind == SimpleValue::Value || result.kind == SimpleValue::Value) {
        Operand ref(reference), test(result);
        coerce(ref, test);
        // After coerce both sides share one kind, so looking at the reference alone is enough.
        if (ref.v.kind == SimpleValue::Value) return halCompare(op, ref.v.value, test.v.value);
        // Coercion can also settle on plain numbers, so both are read again from the operands
        // rather than from the originals.
        r = seqtransNumber(ref.v);
        x = seqtransNumber(test.v);
    }
    return compareNumbers(r, x, op);
}

// Plain numbers pass at once; only a Value has to be asked. The info line is added before the
// raise so that it accompanies error 443.
void checkNumeric(const SimpleValue& v) {
    if (v.kind != SimpleValue::Value || v.value->isNumeric()) return;
    errAddInfo("In TOLERANCE transactions, nominal, limit and test values must be numeric.");
    errNumber(443);
}

// a op b for the tolerance references; the answer is a new value when either is one.
SimpleValue arith(std::int16_t op, const SimpleValue& a, const SimpleValue& b) {
    Operand x(a), y(b);
    // Integers are widened before any arithmetic, so 7 / 2 gives 3.5 and a sum of large integers
    // cannot overflow 32 bits.
    if (x.v.kind == SimpleValue::Int32) x.v = SimpleValue{SimpleValue::Double, 0, double(x.v.i), nullptr};
    if (y.v.kind == SimpleValue::Int32) y.v = SimpleValue{SimpleValue::Double, 0, double(y.v.i), nullptr};
    coerce(x, y);
    // Only d is filled in on the number path below, which relies on a fresh SimpleValue having the
    // Double kind.
    SimpleValue out;
    if (x.v.kind == SimpleValue::Double) {
        if (op == 103 && y.v.d == 0) errNumber(511);
        out.d = op == 100 ? x.v.d + y.v.d : op == 101 ? x.v.d - y.v.d : op == 102 ? x.v.d * y.v.d : x.v.d / y.v.d;
        return out;
    }
    if (x.v.kind != SimpleValue::Value) errNamed(NamedError::badSpecDataType);
    out.kind = SimpleValue::Value;
    // The new value is owned by whoever called arith; inLimits wraps such answers in Made so that
    // they are freed on every way out.
    out.value = halOperate(op, x.v.value, y.v.value);
    return out;
}

// Holds a value the tolerance arithmetic made.
struct Made {
    // Unlike Operand, this frees any Value it holds. Wrap only what arithmetic has just made: a
    // value with another owner would be freed twice.
    SimpleValue v;
    explicit Made(const SimpleValue& value) : v(value) {}
    ~Made() {
        if (v.kind == SimpleValue::Value && v.value) v.value->free();
    }
    Made(const Made&) = delete;
    Made& operator=(const Made&) = delete;
};

// Whether the tree is a number written out, and then the value the fast path answers
// for it (expr/smplnode.cpp).
bool seqtransConstantNumber(const ExprNode* tree, SimpleValue* value) {
    // Only a lone constant node qualifies. A variable or a sum answers false, leaves the output
    // untouched and is evaluated at each check.
    if (!tree || tree->sibling() || !tree->child()) return false;
    // A constant holds its value as its child.
    if (tree->op() == ExprOp::REALCONST) {
        *value = SimpleValue{SimpleValue::Double, 0, static_cast<Container*>(tree->child())->realValue(), nullptr};
        return true;
    }
    if (tree->op() == ExprOp::INTCONST) {
        *value = SimpleValue{SimpleValue::Int32, static_cast<Container*>(tree->child())->longValue(), 0, nullptr};
        return true;
    }
    return false;
}

// The descriptors log records share: of a record holding the name alone, and of one
// holding every field chosen. Kept for the process; a record that differs (another
// Sequencer's fields, a result of another type) puts its own in their place.
struct LogLayouts {
    VS* named = nullptr;
    VS* checked = nullptr;
};

LogLayouts& logLayouts() {
    static LogLayouts layouts;
    return layouts;
}

}  // namespace

SeqTrans::SeqTrans() = default;

SeqTrans::~SeqTrans() {
    for (SymbolicExpr*& e : exprs_)
        if (e) e = static_cast<SymbolicExpr*>(e->free());
    if (returnVal_) returnVal_->free();
    // Moves a built record into the spare slot, freeing the older spare, so that the next line
    // frees whichever record is left. Swapping the two would leak the current record.
    resetLogRecord();
    if (spareLogRecord_) spareLogRecord_->free();
}

const char* SeqTrans::strForRelOp(std::int16_t op) {
    if (!isRelOp(op)) errNamed(NamedError::unknownSpecRelation);
    return relDisplay[op - 10];
}

const char* SeqTrans::saveStrForRelOp(std::int16_t op) {
    if (!isRelOp(op)) errNamed(NamedError::unknownSpecRelation);
    return relSaved[op - 10];
}

// The match is exact, so a text with blanks around the sign is refused. No return follows the
// raise because errNamed does not come back.
std::int16_t SeqTrans::relOpStr(const char* text) {
    for (std::int16_t op = 10; op <= 15; ++op)
        if (std::strcmp(text, relDisplay[op - 10]) == 0) return op;
    errNamed(NamedError::unknownSpecRelationText, text);
}

// Swaps the sides of a relation: "5 < 7" says the same as "7 > 5", while "!=" and "==" stay as
// they are. The minimum is stored as "min op result", so its default 14 (<=) becomes 15, result >=
// min.
std::int16_t SeqTrans::reverseOp(std::int16_t op) {
    switch (op) {
    case 12: return 13;
    case 13: return 12;
    case 14: return 15;
    case 15: return 14;
    default: return op;
    }
}

SeqTrans* SeqTrans::name(const char* text) {
    // A run whose record is still pending went under the old name, so its record is built before
    // the name changes.
    buildKeptRecord();
    name_ = text ? text : "";
    return this;
}

SeqTrans* SeqTrans::comment(const char* text) {
    buildKeptRecord();
    comment_ = text ? text : "";
    return this;
}

const char* SeqTrans::exprText(Expr which) const { return exprs_[which] ? exprs_[which]->str() : ""; }

SeqTrans* SeqTrans::expr(Expr which, const char* text) {
    if (!exprs_[which]) {
        exprs_[which] = static_cast<SymbolicExpr*>(SymbolicExpr::new_());
        // The owner may have been set before this expression existed, so it is passed on here;
        // owningNPort reaches only the expressions already made.
        if (owner_) exprs_[which]->owningNPort(owner_);
    }
    exprs_[which]->exprNoError(text ? text : "");
    // The number noted for the old text must go, together with its flag below. Otherwise
    // checkedNumbers would go on comparing against the former limit without looking at the
    // expression.
    constants_[which] = Constant{};
    if (which == specMax) maxIsNumber_ = false;
    if (which == specMin) minIsNumber_ = false;
    return this;
}

SeqTrans* SeqTrans::owningNPort(Object* owner) {
    owner_ = owner;
    for (SymbolicExpr* e : exprs_)
        if (e) e->owningNPort(owner);
    return this;
}

// Takes ownership of the value and frees the one held before. Do not pass the value already held:
// it would be freed and then kept. Null just clears it.
void SeqTrans::returnVal(Container* value) {
    if (returnVal_) returnVal_->free();
    returnVal_ = value;
}

// There is one spare at most, so an older one is freed before the current record takes its place.
void SeqTrans::keepAsSpare() {
    if (spareLogRecord_) spareLogRecord_->free();
    spareLogRecord_ = std::exchange(logRecord_, nullptr);
}

void SeqTrans::dropLogRecord() {
    // Fields not built into a record were never handed to anyone.
    kept_ = Kept::none;
    logRecord_ = nullptr;
}

Record* SeqTrans::logRecord() {
    // With nothing pending, this answers the record already built, or null when the last run
    // logged nothing. Repeated calls thus give the same record.
    if (kept_ == Kept::none) return logRecord_;
    gatherKept();
    kept_ = Kept::none;
    logRecord_ = recordOf(fieldSet_, &logLayouts().checked);
    recordsMade_ = true;
    return logRecord_;
}

void SeqTrans::buildKeptRecord() {
    if (kept_ != Kept::none) logRecord();
}

void SeqTrans::gatherKept() {
    // Fields already gathered are left alone, so a second call neither clears nor doubles them.
    if (kept_ != Kept::name && kept_ != Kept::number) return;
    fieldSet_.clear();
    if (keptFields_ & keptName) fieldSet_.addText(name_, "Name");
    if (kept_ == Kept::number) {
        // The number is kept as a double, which holds every 32-bit integer exactly, so an integer
        // result gets back its own kind and value here.
        const bool int32 = (keptFields_ & keptInt32) != 0;
        const SimpleValue number{int32 ? SimpleValue::Int32 : SimpleValue::Double,
                                 int32 ? static_cast<std::int32_t>(keptNumber_) : 0, int32 ? 0 : keptNumber_, nullptr};
        if (keptFields_ & keptResult) fieldSet_.add(number, "Result");
        if (keptFields_ & keptPass) fieldSet_.add(SimpleValue{SimpleValue::Int32, passed_ ? 1 : 0, 0, nullptr}, "Pass");
    }
    kept_ = Kept::gathered;
}

void SeqTrans::edited() {
    // Must come before the clearing: a pending Transaction field points at the text that is about
    // to be emptied.
    buildKeptRecord();
    transactionText_.clear();
}

Record* SeqTrans::recordOf(SeqLogFields& fields, VS** layout) {
    // The spare leaves its slot first, so the slot is empty on either path. If it cannot be
    // refilled, its owner lets it go when the function returns.
    Owned<Record> spare(std::exchange(spareLogRecord_, nullptr));
    // A record another value still holds keeps what it holds.
    if (spare && spare->qdp()->refCount == 1 && fields.refill(spare.get(), layout)) return spare.release();
    return fields.newRecord(layout);
}

// Running

bool SeqTrans::enabledOtherwise(TermSymTab* symbols) {
    // A step switched off by the enabled flag stays off whatever its condition says; the condition
    // is not even evaluated.
    if (enable == disabled || !enabled) return false;
    if (enable != enabledIf && enable != disabledIf) return true;
    if (!exprs_[enableExpr]) errNumberWithStrStrStr(400, "of the enable condition", "", "");
    SimpleValue v;
    exprs_[enableExpr]->simpleEvalWithResult(symbols, &v);
    const bool condition = v.kind == SimpleValue::Int32    ? v.i != 0
                           : v.kind == SimpleValue::Double ? v.d != 0
                                                           : seqtransIsNonZero(v.value);
    return enable == enabledIf ? condition : !condition;
}

void SeqTrans::setupBuiltLogRecordWith(TermSymTab* symbols, const LogFieldSet& fields) {
    if (logEnable == 0 || mode == exec) {
        // Without a record of its own, the step must not let its expressions read an earlier
        // test's record as "thisTest".
        symbols->removeSymbol("thisTest");
        return;
    }
    SeqLogFields& gathered = fieldSet_;
    gathered.clear();
    if (fields.has(LogField::name)) gathered.addText(name_, "Name");
    logRecord_ = recordOf(gathered, &logLayouts().named);
    recordsMade_ = true;
    // Bound before the test expression runs, so that the expression can already find this record,
    // which so far holds at most the name.
    if (bindsName) symbols->atNamePutValueOwnedDirty(name_.c_str(), logRecord_, 0, 0);
    if (bindsThisTest) symbols->atNamePutValueOwnedDirty("thisTest", logRecord_, 0, 0);
}

void SeqTrans::evalWith(TermSymTab* symbols, const LogFieldSet& fields) {
    // Set before the enable check, so a disabled step simply continues. In that case passed_, the
    // return value and the log record stay as the previous run left them.
    nextAction_ = cont;
    if (!evalEnabledWith(symbols)) return;
    setupLogRecordWith(symbols, fields);
    if (!exprs_[procName]) errNumberWithStrStrStr(400, "of the test expression", "", "");
    SimpleValue result;
    exprs_[procName]->simpleEvalWithResult(symbols, &result);
    evalGutsWith(symbols, result, fields);
}

void SeqTrans::checkGatheringWith(TermSymTab* symbols, SimpleValue& result, const LogFieldSet& fields) {
    // What the test finds joins the fields of a record kept as its fields, or is gathered
    // for the record built already (which took the name, leaving the set empty).
    gatherKept();
    SeqLogFields& log = fieldSet_;
    // Asked after gatherKept, which marks pending fields as gathered rather than none, so they
    // still count as logging.
    const bool logging = hasLogRecord();
    if (logging && fields.has(LogField::result)) log.add(result, "Result");
    // The number check goes first and settles passed_ if it applies; inLimits runs only when it
    // declines. In exec mode neither runs, and passed_ stays true from evalGutsWith, so the pass
    // branch is taken.
    if (mode == test && !checkedAsNumbers(result, fields, logging, log))
        escGuard([&] { inLimits(symbols, result, fields, log); },
                 [&](int code) {
                     // The record keeps the fields found before the raise.
                     if (logRecord_) log.addTo(logRecord_, nullptr);
                     escRaise(code);
                 });
    if (logging) {
        if (fields.has(LogField::timeStamp)) {
            SimpleValue now;
            now.d = eventClockSeconds() + clockEpochOffset;
            log.add(now, "TimeStamp");
        }
        if (fields.has(LogField::description)) log.addText(comment_, "Description");
        if (fields.has(LogField::transaction)) {
            // Saving the text is done once and the result is reused by later runs; an empty string
            // means it has not been made since the last edit.
            if (transactionText_.empty()) transactionText_ = saveStr();
            log.addText(transactionText_, "Transaction");
        }
        // Complete before a CALL of the branch reads it.
        if (logRecord_) log.addTo(logRecord_, &logLayouts().checked);
    }
    takeBranch(symbols);
}

inline bool SeqTrans::checkedNumbers(const SimpleValue& result) {
    // maxIsNumber_ is set only by limitValue, so the first run after a change takes the general
    // path and later ones can be settled here. On false, passed_ is untouched.
    if (result.kind == SimpleValue::Value || !maxIsNumber_) return false;
    const bool range = specType == SeqTrans::range;
    // An unknown relation code is declined here and left to the general check, which raises for
    // it. Tolerance kinds are declined too.
    if (range ? !minIsNumber_ || !isRelOp(specMaxOp) || !isRelOp(specMinOp) : specType != limit || !isRelOp(specLimitOp))
        return false;
    const double x = seqtransNumber(result);
    // With maximum 10, minimum 5 and both codes 14, a result of 7 passes as 7 <= 10 and 7 >= 5,
    // while 12 fails at the first comparison.
    passed_ = range ? compareNumbers(maxNumber_, x, specMaxOp) && compareNumbers(minNumber_, x, reverseOp(specMinOp))
                    : compareNumbers(maxNumber_, x, specLimitOp);
    return true;
}

bool SeqTrans::keptAsNumber(const SimpleValue& result, const LogFieldSet& fields) {
    // Requires a record pending with just its name, so a step that logs nothing or builds its
    // record at once goes to the general check.
    if (kept_ != Kept::name || mode != test || !fields.usualOnly() || !checkedNumbers(result)) return false;
    kept_ = Kept::number;
    const bool int32 = result.kind == SimpleValue::Int32;
    keptNumber_ = int32 ? result.i : result.d;
    // The name bit was set when the record was set up, so the new bits are added to it rather than
    // replacing it.
    keptFields_ = static_cast<std::uint8_t>(keptFields_ | (fields.has(LogField::result) ? keptResult : 0) |
                                            (fields.has(LogField::pass) ? keptPass : 0) | (int32 ? keptInt32 : 0));
    return true;
}

void SeqTrans::takeBranchOther(TermSymTab* symbols) {
    const Branch& branch = passed_ ? pass : fail;
    if (branch.op != 0) {
        Container* value = exprs_[passed_ ? passProcName : failProcName]
                               ? exprs_[passed_ ? passProcName : failProcName]->evalWith(symbols)
                               : nullptr;
        // For IF, a zero or missing value stops here, and nextAction_ stays at the continue that
        // evalWith set. For CALL the value is ignored and the branch goes on to its next action.
        if (branch.op == 2 && !seqtransIsNonZero(value)) return;
    }
    nextActionFrom(branch.next, passed_ ? passNextExpr : failNextExpr, symbols);
}

void SeqTrans::inLimits(TermSymTab* symbols, SimpleValue& result, const LogFieldSet& fields, SeqLogFields& logged) {
    const bool logging = hasLogRecord();
    // An unknown kind of limit checks nothing and counts as a pass; passed_ is still true from
    // evalGutsWith.
    if (specType < limit || specType > pctTolerance) {
        if (logging && fields.has(LogField::pass)) logged.add(SimpleValue{SimpleValue::Int32, 1, 0, nullptr}, "Pass");
        return;
    }
    const auto eval = [&](Expr which, const char* what) { return limitValue(which, what, symbols, logged); };
    const auto log = [&](const SimpleValue& v, LogField f, const char* field) {
        if (logging && fields.has(f)) logged.add(v, field);
    };
    const bool logNominal = logging && fields.has(LogField::nominal);
    switch (specType) {
    case limit: {
        // The verdict does not depend on the nominal, so it is evaluated, and required to exist,
        // only when it is to be logged.
        if (logNominal) log(eval(specNominal, "the nominal"), LogField::nominal, "Nominal");
        const SimpleValue max = eval(specMax, "the limit");
        // Logged before the comparison, so that the limit is in the record even if comparing
        // raises.
        log(max, LogField::highLimit, "HighLimit");
        passed_ = compareRef(max, result, specLimitOp);
        if (!logging) return;
        // In a limit test LowLimit is filled from the nominal expression, which is evaluated again
        // here unless it is a plain number.
        if (fields.has(LogField::lowLimit)) log(eval(specNominal, "the nominal"), LogField::lowLimit, "LowLimit");
        break;
    }
    case range: {
        if (logNominal) log(eval(specNominal, "the nominal"), LogField::nominal, "Nominal");
        const SimpleValue max = eval(specMax, "the maximum");
        log(max, LogField::highLimit, "HighLimit");
        passed_ = compareRef(max, result, specMaxOp);
        // Evaluated even when the maximum already failed: the log still needs it, and limitValue
        // learns here whether it is a plain number, which the quick check requires.
        const SimpleValue min = eval(specMin, "the minimum");
        log(min, LogField::lowLimit, "LowLimit");
        // The condition keeps a failure against the maximum from being overwritten by a pass
        // against the minimum.
        if (passed_) passed_ = compareRef(min, result, reverseOp(specMinOp));
        break;
    }
    default: {
        checkNumeric(result);
        SimpleValue nominal = eval(specNominal, "the nominal");
        checkNumeric(nominal);
        log(nominal, LogField::nominal, "Nominal");
        const bool relative = specType == pctTolerance;
        // Widening integers for percentages lets them use the plain double formula below; for
        // absolute tolerances arith does the widening itself.
        const auto toReal = [&](SimpleValue& v) {
            if (relative && v.kind == SimpleValue::Int32) v = SimpleValue{SimpleValue::Double, 0, double(v.i), nullptr};
        };
        toReal(nominal);
        // The reference nominal +- (relative: |nominal| / 100 *) tolerance.
        const auto reference = [&](SimpleValue tol, bool upper) {
            checkNumeric(tol);
            toReal(tol);
            // Absolute: nominal 10 with tolerances of 2 gives the limits 12 and 8.
            if (!relative) return arith(upper ? 100 : 101, nominal, tol);
            if (nominal.kind == SimpleValue::Double && tol.kind == SimpleValue::Double) {
                SimpleValue out;
                // The absolute value keeps the upper limit above the lower one for negative
                // nominals: -200 with 5 percent gives -190 and -210, not the reverse.
                out.d = nominal.d + std::fabs(nominal.d) * tol.d * (upper ? 0.01 : -0.01);
                return out;
            }
            // The same formula in steps for operands that are Values: tolerance / 100, times
            // |nominal|, then added or subtracted. Each intermediate is held by a Made, since only
            // the last answer leaves the lambda.
            Made hundred(arith(103, tol, SimpleValue{SimpleValue::Double, 0, 100.0, nullptr}));
            Operand n(nominal);
            if (n.v.kind != SimpleValue::Value) {
                n.v = SimpleValue{SimpleValue::Value, 0, 0, Real::new_()->realValue(n.v.d)};
                // The Real was made here, not by coerce, so the flag is set by hand to have the
                // Operand free it.
                n.made = true;
            }
            SimpleValue abs{SimpleValue::Value, 0, 0, Hal::applyTo(static_cast<FuncCode>(2), copyOf(n.v.value))};
            Made absNominal(abs);
            Made share(arith(102, absNominal.v, hundred.v));
            return arith(upper ? 100 : 101, nominal, share.v);
        };
        Made upper(reference(eval(specMaxTol, "the maximum tolerance"), true));
        log(upper.v, LogField::highLimit, "HighLimit");
        // Both tolerance bounds are inclusive, by the fixed codes 14 and 15; the relation settings
        // of the step are not read for these kinds.
        passed_ = compareRef(upper.v, result, 14);
        Made lower(reference(eval(specMinTol, "the minimum tolerance"), false));
        log(lower.v, LogField::lowLimit, "LowLimit");
        if (passed_) passed_ = compareRef(lower.v, result, 15);
        break;
    }
    }
    // Added once the verdict is final, so a raise during the check leaves a record without a Pass
    // field.
    if (logging && fields.has(LogField::pass))
        logged.add(SimpleValue{SimpleValue::Int32, passed_ ? 1 : 0, 0, nullptr}, "Pass");
}

bool SeqTrans::checkedAsNumbers(const SimpleValue& result, const LogFieldSet& fields, bool logging,
                                SeqLogFields& logged) {
    // This path adds no limit fields, so a step that logs any of them must go through inLimits.
    if (logging && (fields.has(LogField::nominal) || fields.has(LogField::highLimit) || fields.has(LogField::lowLimit)))
        return false;
    if (!checkedNumbers(result)) return false;
    if (logging && fields.has(LogField::pass))
        logged.add(SimpleValue{SimpleValue::Int32, passed_ ? 1 : 0, 0, nullptr}, "Pass");
    return true;
}

SimpleValue SeqTrans::limitValue(Expr which, const char* what, TermSymTab* symbols, SeqLogFields& logged) {
    Constant& c = constants_[which];
    // Only a number written out is kept: a field without expression is looked at each time.
    if (c.is) return SimpleValue{c.kind, c.i, c.d, nullptr};
    if (!exprs_[which]) errNumberWithStrStrStr(400, what, " of the limits", "");
    if (!c.looked) {
        SimpleValue v;
        // Set whatever the outcome, so the tree of an expression that is not a constant is
        // inspected once and not at every run.
        c.looked = true;
        c.is = seqtransConstantNumber(exprs_[which]->exprTree(), &v);
        c.kind = v.kind;
        c.i = v.i;
        c.d = v.d;
        if (c.is && (which == specMax || which == specMin)) {
            (which == specMax ? maxIsNumber_ : minIsNumber_) = true;
            (which == specMax ? maxNumber_ : minNumber_) = seqtransNumber(v);
        }
    }
    if (c.is) return SimpleValue{c.kind, c.i, c.d, nullptr};
    // The expression may read this test's record: it holds every field found so far.
    if (logRecord_) logged.addTo(logRecord_, nullptr);
    SimpleValue v;
    exprs_[which]->simpleEvalWithResult(symbols, &v);
    return v;
}

void SeqTrans::nextActionFrom(std::int16_t kind, Expr operand, TermSymTab* symbols) {
    nextAction_ = static_cast<std::int8_t>(kind);
    // Continue needs no operand, and the value left by an earlier action stays in place, so the
    // return value has meaning only with another action.
    if (kind == cont) return;
    SymbolicExpr* e = exprs_[operand];
    if (kind == gotoName) {
        auto* text = static_cast<Container*>(CString::new_());
        // A goto uses the text of the expression, not its value: the target is a name and is not
        // evaluated.
        text->str(e ? e->str() : "");
        return returnVal(text);
    }
    Container* value = e ? e->evalWith(symbols) : nullptr;
    // returnVal takes ownership of what it gets, so it is given a copy and the evaluated value is
    // left alone.
    if (kind != evaluate) return returnVal(value ? copyOf(value) : nullptr);
    evaluateNextText(value ? value->str() : "", symbols);
}

void SeqTrans::evaluateNextText(const char* text, TermSymTab* symbols) {
    static const struct {
        const char* word;
        std::int16_t kind;
    } words[] = {{"CONTINUE", cont}, {"CONT", cont},   {"RETURN", ret},   {"RTN", ret},    {"GOTO", gotoName},
                 {"REPEAT", repeat}, {"RPT", repeat},  {"ESCAPE", error}, {"ESC", error},  {"ERROR", error},
                 {"ERR", error},     {"EVALUATE", -1}, {"EVAL", -1}};
    while (*text == ' ' || *text == '\t') ++text;
    std::size_t n = 0;
    while (text[n] && text[n] != ' ' && text[n] != ':') ++n;
    const std::string word(text, n);
    const auto refuse = [](const char* line) {
        errAddInfo(line);
        errNumberWithStrStrStr(630, "", "", "for Sequence Transaction EVALUATE:");
    };
    for (const auto& w : words) {
        if (strcasecmp(word.c_str(), w.word) != 0) continue;
        // The two words with kind -1 are listed only to be recognised and refused, which keeps one
        // EVALUATE from leading to another.
        if (w.kind < 0) refuse("Nested EVALUATE's not allowed.");
        // Replaces the evaluate kind set by nextActionFrom, so the caller sees the action that the
        // text named.
        nextAction_ = static_cast<std::int8_t>(w.kind);
        if (w.kind == cont) return;
        const char* rest = text + n;
        // The colon is optional: "RETURN: x + 1" and "RETURN x + 1" both leave " x + 1" to be
        // parsed.
        if (*rest == ':') ++rest;
        if (w.kind == gotoName) {
            auto* name = static_cast<Container*>(CString::new_());
            name->str(rest);
            return returnVal(name);
        }
        Container* value = SymbolicExpr::parseEvalWith(rest, symbols);
        return returnVal(value);
    }
    // Reached when no word matched, which includes an empty text from a missing or null value.
    refuse("Must be of form \"CONTINUE\", \"GOTO name\", etc");
}

// Expressions

void SeqTrans::eachNameRead(const std::function<void(const char*)>& each) const {
    for (const SymbolicExpr* e : exprs_) {
        if (!e || !e->exprTree()) continue;
        e->exprTree()->invalidNamesFor([&](const char* name) {
            const char* dot = std::strchr(name, '.');
            // For "test1.Result" the callback gets "test1". That string is a temporary which ends
            // with the call, so the callback must copy a name it wants to keep.
            each(dot ? std::string(name, static_cast<std::size_t>(dot - name)).c_str() : name);
            return true;
        });
    }
}

void SeqTrans::reparse() {
    for (SymbolicExpr* e : exprs_)
        if (e) e->reparseIsIO(false);
    // New trees may hold other numbers, so every noted constant is forgotten and the next run
    // reads the limits through limitValue again.
    constants_.fill(Constant{});
    maxIsNumber_ = minIsNumber_ = false;
}

}  // namespace qel
