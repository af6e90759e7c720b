#pragma once

// Sequencer: runs its sequence transactions in order as a small test program of its
// own. Each test calls an expression (usually a user function) over the data inputs,
// checks the result against its limits, logs a record and chooses what runs
// next; "Return" carries the value of the last RETURN, "Log" a record with a field of
// each logging transaction's record.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kinds/seqtrans.h"
#include "kinds/seqtransnames.h"
#include "model/nportsym.h"

namespace qel {

class Container;
class Record;
class StrArray;
class SymbolicExpr;
class PCode;
class TermSymTab;

class Sequencer : public NPortSym {
    QEL_CLASS(Sequencer, NPortSym)
public:
    Object* free() override;
    PropertyList* createPropertyList() override;

    // The saved form: one saved text per transaction. The setter keeps the lines, which
    // awake parses among the pins of the program.
    StrArray* transactions();
    Sequencer* transactions(StrArray* lines);
    Object* awake() override;
    int numTransactions() const { return static_cast<int>(list_.size()); }
    // 431 outside the list.
    SeqTrans* transAt(int index) const;
    // Appends the transaction the text holds (none for an empty or comment line).
    Sequencer* addTransStr(const char* text);
    // Replaces the transaction at the index with the text's (431 outside the list).
    Sequencer* parseAt(const char* text, int index);
    // "<default name> LOGEN TESTEX:testFunc(a)".
    std::unique_ptr<SeqTrans> defaultTransaction() const;
    // Inserts the default transaction before the index (at the end: appends it).
    Sequencer* insertTransAt(int index);
    Sequencer* deleteTransAt(int index);
    // The dialog's buffer from and into the transaction at the index; at the end a new
    // transaction is appended first (the default one to fill from, an empty one to
    // store into); beyond it, 431. Storing makes the name unique and uncompiles.
    Sequencer* getTransAt(SeqTransBuffer& buffer, int index);
    Sequencer* putTransAt(const SeqTransBuffer& buffer, int index);
    // "test<N>", N from the count + 1 up, the first no transaction has.
    std::string defaultTransName() const;
    bool transNameUsed(const char* name) const;
    // -1 when no transaction has the name (any case).
    int transNumberNamed(const char* name) const;
    // An empty name gets the default one (with a caution); a taken one gets "x1", "x2"...
    void makeTransNameUniqueAt(int index);

    const LogFieldSet& logFields() const { return logFields_; }
    Sequencer* logFields(const LogFieldSet& fields);
    // Nil without a logging expression; an empty text removes it.
    const char* logProc() const;
    Sequencer* logProc(const char* text);
    // The record of a transaction that has not run, in the selected fields.
    Record* defaultLogRec();

    StrArray* dataInputNames() const override;
    StrArray* controlInputNames() const override;
    // "Exec Trans" (any case) runs the transactions its value names when it fires.
    void configControlInputNamedAt(const char* name, std::int16_t n) override;
    // Runs, in order, each transaction the "Exec Trans" input names, with its next action.
    Sequencer* execTrans();
    // Runs one transaction and applies its next action.
    void executeTransNum(int index);
    // Whether this Sequencer ran the last transactions run by Exec Trans or stepping.
    bool runsTransactionsOnDemand() const;
    // Stepping while the program is paused: the highlighted transaction (negative for
    // none: the first) runs; 312 for an index past the list.
    bool stepAllowed();
    void stepTrans(int index);
    StrArray* dataOutputNames() const override;
    void saveImplementationToLevel(Stream* writer, int level) override;
    // A "procedure" block holds transaction lines, as an object text from a menu gives them.
    void getProcedureFrom(const char* key, Stream* reader) override;
    // "logfields" and "logproc"; 641 for a log field word it does not know.
    void getComponentFrom(const char* name, Stream* reader) override;

    // Runs the whole sequence in every mode.
    void execute() override;
    bool contextEntry() override;
    int currentIndex() const { return currentIndex_; }

    // Compiled: each test expression becomes a block of code that the engine runs when
    // executeAsyncPcode names it; the Sequencer checks each result and picks the next
    // block (sequencercode.cpp). Not with an Exec Trans input, which runs on demand.
    bool canGenOwnPCode() const override;
    void genPCodeInto(PCode& code) override;
    NPortDevice* inferTypes() override;
    int executeAsyncStart() override;
    // The offset of the next block from the asking instruction, 0 at the end of the
    // sequence.
    std::int32_t executeAsyncPcode(void* registers) override;
    void executeAsyncStop() override;

private:
    void clearList();
    // Which transactions' names an expression reads, and so are bound in the symbols;
    // worked out again only after the list or the logging expression changed.
    void markNamesRead();
    void listChanged() { namesMarked_ = false; }
    Record* initExec();
    void updateSeqSymbols();
    // The usual next action, to continue, is taken inline.
    void nextTrans(SeqTrans* t) {
        if (t->nextAction() != SeqTrans::cont) return nextTransOther(t);
        repeatCount_ = 0;
        ++currentIndex_;
    }
    void nextTransOther(SeqTrans* t);
    std::vector<int> execTransList();
    // The transactions a Text value names; 405 with the line for a name none has.
    std::vector<int> transNumbersNamedIn(Container* value, const char* invalidLine) const;
    void fillLog(Record* log);
    OutputTerm* outputFor(const char* name) const;
    // An Exec Trans control input or an ExecTrans data input: never compiled.
    bool runsOnDemand() const;
    // Tells the views which transaction runs (-1: none).
    void highlight(int index);
    // Runs the logging expression, which the caller has found there.
    void evalLogProc(TermSymTab* symbols);
    // No other transaction, no data input and not "thisTest" has the transaction's name:
    // the compile's name tables take it at their end unsearched, which with a thousand
    // tests would otherwise search every earlier name for each.
    bool nameIsOwn(const SeqTrans* t) const;

    // Raw pointers keep the class copyable as the object system clones it; free() frees them.
    std::vector<SeqTrans*> list_;
    SeqTransNames names_;
    StrArray* saved_ = nullptr;
    std::vector<std::string> unparsed_;
    int currentIndex_ = 0;
    int repeatCount_ = 0;
    LogFieldSet logFields_;
    SymbolicExpr* logProc_ = nullptr;
    Record* defaultLogRec_ = nullptr;
    bool namesMarked_ = false;
    // Compiled run: a block has run and its result waits for its check; the Log output's
    // record; the register of "thisTest".
    bool resultPending_ = false;
    Record* logOutputRecord_ = nullptr;
    std::int32_t thisTestReg_ = 0;
};

}  // namespace qel
