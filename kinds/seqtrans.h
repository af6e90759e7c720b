#pragma once

// One step of a Sequencer: a named test (an expression whose result is checked against
// a limit, a range or a tolerance) or a plain expression to run, with what to call and
// where to go next on pass and on fail. Evaluating it builds its log record and leaves
// the chosen next action and its operand for the Sequencer.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "kinds/seqlogfields.h"

struct VS;

namespace qel {

class Container;
class Object;
class Record;
class SymbolicExpr;
class TermSymTab;
struct SeqTransBuffer;
struct SimpleValue;

// Which fields the log records get, by position.
enum class LogField : int { name, pass, result, lowLimit, nominal, highLimit, timeStamp, transaction, description };
static_assert(static_cast<int>(LogField::lowLimit) == 3 && static_cast<int>(LogField::description) == 8);
struct LogFieldSet {
    std::array<std::uint8_t, 9> on{1, 1, 1, 0, 0, 0, 0, 0, 0};
    bool has(LogField f) const { return on[static_cast<std::size_t>(f)] != 0; }
    void set(LogField f, bool v) { on[static_cast<std::size_t>(f)] = v ? 1 : 0; }
    // Whether none but the name, the pass and the result (the first three) is on.
    bool usualOnly() const { return (on[3] | on[4] | on[5] | on[6] | on[7] | on[8]) == 0; }
    bool operator==(const LogFieldSet&) const = default;
};

// Aligned: what a run reads of a usual test lies on its first cache line (see its data).
class alignas(64) SeqTrans {
public:
    enum Mode : std::int16_t { test = 0, exec = 1 };
    enum Enable : std::int16_t { enabledAlways = 0, disabled = 1, enabledIf = 2, disabledIf = 3 };
    enum Spec : std::int16_t { limit = 1, range = 2, tolerance = 3, pctTolerance = 4 };
    enum Next : std::int16_t { cont = 0, ret = 1, gotoName = 2, repeat = 3, error = 4, evaluate = 5 };
    // The expression fields, in the order every operation on all of them takes.
    enum Expr : int {
        enableExpr, procName, specMin, specMax, specNominal, specMinTol, specMaxTol,
        passProcName, passNextExpr, failProcName, failNextExpr, exprCount
    };
    // The pass and the fail branch.
    struct Branch {
        std::int16_t op = 0;    // 0 none, 1 CALL, 2 IF
        std::int16_t next = 0;  // Next
    };

    SeqTrans();
    ~SeqTrans();
    SeqTrans(const SeqTrans&) = delete;
    SeqTrans& operator=(const SeqTrans&) = delete;

    // nullptr for an empty or comment-only text; 601, 620 or 623 for a text that is not
    // a transaction.
    static std::unique_ptr<SeqTrans> parse(const char* text);
    static bool isValidName(const char* text);
    // The saved form, which parse reads back, and the one-line summary of the list.
    std::string saveStr() const;
    std::string str() const;

    // Display and saved words of the relations (999 for another code); the code of a
    // display text; the relation read from the other side.
    static const char* strForRelOp(std::int16_t op);
    static const char* saveStrForRelOp(std::int16_t op);
    static std::int16_t relOpStr(const char* text);
    static std::int16_t reverseOp(std::int16_t op);

    // Settings.
    const std::string& name() const { return name_; }
    SeqTrans* name(const char* text);
    const std::string& comment() const { return comment_; }
    SeqTrans* comment(const char* text);
    // Nil when the field has no expression; the setter makes it on first use.
    SymbolicExpr* expr(Expr which) const { return exprs_[which]; }
    const char* exprText(Expr which) const;
    SeqTrans* expr(Expr which, const char* text);
    // The expressions are owned by the object that runs them.
    SeqTrans* owningNPort(Object* owner);

    // A record no expression can read while the transaction runs is kept as its fields
    // and built only when asked for: most runs of a long sequence never look at it.
    bool buildsRecordAtOnce() const { return bindsName || bindsThisTest; }

    // Running.
    // Most tests are always enabled: they are answered without a call.
    bool evalEnabledWith(TermSymTab* symbols) {
        return enable == enabledAlways && enabled ? true : enabledOtherwise(symbols);
    }
    // One evaluation; afterwards passed, nextAction, returnVal and logRecord tell the outcome.
    void evalWith(TermSymTab* symbols, const LogFieldSet& fields);
    // A record no expression reads is only marked as kept here.
    void setupLogRecordWith(TermSymTab* symbols, const LogFieldSet& fields) {
        resetLogRecord();
        if (logEnable == 0 || mode == exec || buildsRecordAtOnce()) return setupBuiltLogRecordWith(symbols, fields);
        kept_ = Kept::name;
        keptFields_ = fields.has(LogField::name) ? keptName : 0;
    }
    // What follows the test expression, given its result.
    void evalGutsWith(TermSymTab* symbols, SimpleValue& result, const LogFieldSet& fields) {
        passed_ = true;
        if (keptAsNumber(result, fields)) return takeBranch(symbols);
        checkGatheringWith(symbols, result, fields);
    }
    bool passed() const { return passed_; }
    std::int16_t nextAction() const { return nextAction_; }
    SeqTrans* nextAction(std::int16_t kind) {
        nextAction_ = static_cast<std::int8_t>(kind);
        return this;
    }
    Container* returnVal() const { return returnVal_; }
    // Whether the last evaluation made a log record, built or still kept as its fields.
    bool hasLogRecord() const { return kept_ != Kept::none || (recordsMade_ && logRecord_); }
    // Whether a record was ever built: until then the records need no look.
    bool recordsMade() const { return recordsMade_; }
    // The record, built now when it was kept as its fields.
    Record* logRecord();
    // The records made already, this one and the one kept to refill: the Sequencer
    // releases its own holds on them first.
    const Record* builtLogRecord() const { return logRecord_; }
    const Record* spareLogRecord() const { return spareLogRecord_; }
    // Forgets the record, keeping it to refill at the next evaluation when nothing else
    // holds it then. Fields never built are let go when the next ones are gathered: a run
    // that starts reads no more of each test than it must.
    void resetLogRecord() {
        kept_ = Kept::none;
        if (recordsMade_ && logRecord_) keepAsSpare();
    }
    // Forgets the record without freeing it (the unwinding that dropped it owns it).
    void dropLogRecord();
    // The dialog's buffer (seqtransbuffer.cpp): settings the transaction lacks get the
    // dialog's defaults; storing takes only what the chosen kinds use, in order, and
    // raises 601 for a text they need that is blank.
    void loadTransBuffer(SeqTransBuffer& buffer) const;
    void unloadTransBuffer(const SeqTransBuffer& buffer);
    static const std::string& testStr(const std::string& text, const char* label);

    // The saved text is computed again once the transaction changes.
    void edited();

    bool referencesVariable(const char*) const { return false; }
    // Calls each with every name the expressions read (a dotted name by its first part).
    void eachNameRead(const std::function<void(const char*)>& each) const;
    void reparse();

private:
    bool enabledOtherwise(TermSymTab* symbols);
    void inLimits(TermSymTab* symbols, SimpleValue& result, const LogFieldSet& fields, SeqLogFields& logged);
    // A number against limits written as numbers, logging no limit: the usual test,
    // checked without the values' coercion; false, checking nothing, for any other.
    bool checkedAsNumbers(const SimpleValue& result, const LogFieldSet& fields, bool logging, SeqLogFields& logged);
    // Its check alone, which logs nothing.
    bool checkedNumbers(const SimpleValue& result);
    // A limit's value: a number written out is read at its first evaluation only; 400
    // naming what it is for a limit without expression.
    SimpleValue limitValue(Expr which, const char* what, TermSymTab* symbols, SeqLogFields& logged);
    void nextActionFrom(std::int16_t kind, Expr operand, TermSymTab* symbols);
    void evaluateNextText(const char* text, TermSymTab* symbols);
    void returnVal(Container* value);
    void keepAsSpare();
    // The record of a test that logs nothing or whose record an expression reads.
    void setupBuiltLogRecordWith(TermSymTab* symbols, const LogFieldSet& fields);
    // The record of the fields gathered: the spare refilled where it can be.
    Record* recordOf(SeqLogFields& fields, VS** layout);
    // Builds the record before the texts its kept fields point at change.
    void buildKeptRecord();
    // The usual test of a record kept as its fields: a number against number limits, with
    // no field selected but the name, the result and the pass. The fields are then kept as
    // the number alone, and gathered only when the record is built.
    bool keptAsNumber(const SimpleValue& result, const LogFieldSet& fields);
    // The kept fields into the field set, as the general check gathers them.
    void gatherKept();
    // Every other check, which gathers the fields as it goes.
    void checkGatheringWith(TermSymTab* symbols, SimpleValue& result, const LogFieldSet& fields);
    // What follows the check: the pass or fail branch's call and next action; most tests
    // just continue.
    void takeBranch(TermSymTab* symbols) {
        const Branch& branch = passed_ ? pass : fail;
        if (branch.op != 0 || branch.next != cont) return takeBranchOther(symbols);
        nextAction_ = cont;
    }
    void takeBranchOther(TermSymTab* symbols);

    // A record not built yet: none kept; its fields in the field set; its name alone so
    // far; or its name, a number result and the pass (keptAsNumber).
    enum class Kept : std::uint8_t { none, gathered, name, number };
    // Of a record kept as its name or number: which fields it has, and whether the number
    // is an Int32.
    enum KeptField : std::uint8_t { keptName = 1, keptResult = 2, keptPass = 4, keptInt32 = 8 };

    // The data in the order of its cache lines. The first holds all that a run reads of a
    // usual test (a number against number limits, its record unread): a long sequence
    // reads one line of each test. The texts a run rarely reads come last.
public:
    std::int16_t mode = test;
    std::int16_t enable = enabledAlways;
    std::int16_t logEnable = 1;
    std::int16_t specType = range;
    std::int16_t specMaxOp = 14;
    std::int16_t specMinOp = 14;
    std::int16_t specLimitOp = 14;
    Branch pass;
    Branch fail;
    bool enabled = true;  // false: "/NOP/"
    // Whether the log record is bound under the name too: the Sequencer binds only the
    // names an expression can read, so that lookups stay short in long sequences.
    bool bindsName = true;
    // The same for "thisTest", which no expression of the Sequencer may read.
    bool bindsThisTest = true;

private:
    bool passed_ = false;
    // The maximum (or limit) and the minimum when written as numbers: what limitValue
    // found of them, kept beside the settings the check reads.
    bool maxIsNumber_ = false;
    bool minIsNumber_ = false;

public:
    // Compiled run: where the test expression's block starts, counted from the Sequencer's
    // block-running instruction (negative), and the register the block leaves its result in.
    std::int32_t pcodeOffset = 0;
    std::int32_t resultReg = 0;

private:
    std::int8_t nextAction_ = cont;
    bool recordsMade_ = false;
    Kept kept_ = Kept::none;
    std::uint8_t keptFields_ = 0;
    double keptNumber_ = 0;
    double maxNumber_ = 0;
    double minNumber_ = 0;

public:
    bool bogus = false;  // "/ERR/"
    // Compiled run: the register the transaction's name stands for in later blocks (a
    // logging transaction only).
    std::int32_t testNameQdcReg = 0;

private:
    Record* logRecord_ = nullptr;
    Container* returnVal_ = nullptr;
    Record* spareLogRecord_ = nullptr;
    // Its own cache line, in this object: one allocation a test.
    SeqLogFields fieldSet_;
    // What limitValue read of each expression since its text was last set or parsed.
    struct Constant {
        bool looked = false;
        bool is = false;
        std::int16_t kind = 0;
        std::int32_t i = 0;
        double d = 0;
    };
    std::array<Constant, exprCount> constants_{};
    std::array<SymbolicExpr*, exprCount> exprs_{};
    std::string name_ = "testName";
    std::string comment_;
    Object* owner_ = nullptr;
    mutable std::string transactionText_;
};

}  // namespace qel
