/*
 * Holds an ordered list of transactions and runs them, moving currentIndex_ as each one's next
 * action asks. Lines loaded from a file or set as a property wait in unparsed_ until awake()
 * parses them. list_ owns its transactions, and names_ must count exactly the names in it, so
 * every edit updates both. A run goes through execute(), in list order or by the names on the
 * ExecTrans data pin; execTrans() and stepTrans() run chosen transactions on demand. All three
 * bind the log records as symbols first, so that expressions can read earlier results.
 */
#include "kinds/sequencer.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_set>
#include <utility>

#include "expr/exprnode.h"
#include "expr/symbolicexpr.h"
#include "kinds/seqtransbuffer.h"
#include "kinds/translist.h"
#include "model/inputterm.h"
#include "model/modelsession.h"
#include "model/outputterm.h"
#include "model/runcontrol.h"
#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/eventservice.h"
#include "runtime/namederrors.h"
#include "runtime/owned.h"
#include "runtime/propertylist.h"
#include "runtime/strarray.h"
#include "runtime/stream.h"
#include "runtime/sctext.h"
#include "runtime/typedprops.h"
#include "values/cstring.h"
#include "values/longint.h"
#include "values/real.h"
#include "values/record.h"
#include "values/termsymtab.h"

namespace qel {

namespace {

// The data input that names what execute() runs. It differs by a space from the "Exec Trans"
// control input, which triggers execTrans().
constexpr const char* execTransPin = "ExecTrans";
constexpr const char* thisTest = "thisTest";
constexpr const char* execTransControl = "Exec Trans";

// The Sequencer that runs transactions by Exec Trans or stepping: its compiled run
// leaves the highlight where the last transaction run on demand put it.
const Sequencer* onDemand = nullptr;

// The saved words of the log fields, in the order they are written.
const struct {
    // Serves both the writer and the reader of the log fields. An unknown word is refused on
    // reading, so renaming one makes files saved with the old word fail to load.
    const char* word;
    LogField field;
} logWords[] = {{"name", LogField::name},           {"pass", LogField::pass},
                {"result", LogField::result},       {"lowlimit", LogField::lowLimit},
                {"nominal", LogField::nominal},     {"highlimit", LogField::highLimit},
                {"timestamp", LogField::timeStamp}, {"description", LogField::description},
                {"transaction", LogField::transaction}};

}  // namespace

// The name registered here is the one configControlInputNamedAt() puts on the control pin as its
// message.
QEL_DEFINE_CLASS(Sequencer, nullptr, QEL_METHOD("execTrans", &Sequencer::execTrans));

// Releases what the object owns before the base class frees the object itself.
Object* Sequencer::free() {
    clearList();
    if (saved_) saved_ = static_cast<StrArray*>(saved_->free());
    if (logProc_) logProc_ = static_cast<SymbolicExpr*>(logProc_->free());
    if (defaultLogRec_) defaultLogRec_ = static_cast<Record*>(defaultLogRec_->free());
    return NPortSym::free();
}

PropertyList* Sequencer::createPropertyList() {
    Owned<PropertyList> list(NPortSym::createPropertyList());
    TypedProps<Sequencer>(list.get())
        .add<propTextList, &Sequencer::transactions, &Sequencer::transactions>("transactions", "Transactions");
    return list.release();
}

// The list

StrArray* Sequencer::transactions() {
    // The array belongs to the Sequencer and is refilled on each call, so a caller that keeps it
    // sees later contents. Lines still waiting for awake() follow the parsed ones, so none is
    // missing if the list is asked for early.
    if (!saved_) saved_ = StrArray::new_();
    saved_->clear();
    for (const auto& t : list_) saved_->addStr(t->saveStr().c_str());
    for (const std::string& line : unparsed_) saved_->addStr(line.c_str());
    return saved_;
}

// Takes ownership of the array, copies its lines and leaves the parsing to awake(). A null array
// empties the list.
Sequencer* Sequencer::transactions(StrArray* lines) {
    Owned<StrArray> taken(lines);
    clearList();
    unparsed_.clear();
    for (int i = 0; lines && i < lines->size(); ++i) unparsed_.emplace_back(lines->strAt(i));
    return this;
}

Object* Sequencer::awake() {
    NPortSym::awake();
    // The lines leave unparsed_ before they are parsed; a line held both there and in list_ would
    // be given out twice by transactions().
    const std::vector<std::string> lines = std::move(unparsed_);
    unparsed_.clear();
    for (const std::string& line : lines) addTransStr(line.c_str());
    return this;
}

// Raises 431 outside the list, so callers use it as their range check too. The list keeps
// ownership of the result.
SeqTrans* Sequencer::transAt(int index) const {
    if (index < 0 || index >= numTransactions()) errorNumber(431);
    return list_[static_cast<std::size_t>(index)];
}

// The list holds plain pointers, so the transactions are deleted by hand, and the name counts go
// with them.
void Sequencer::clearList() {
    for (SeqTrans* t : list_) delete t;
    list_.clear();
    names_.clear();
    listChanged();
}

// Appends one parsed line; a blank or comment-only text adds nothing.
Sequencer* Sequencer::addTransStr(const char* text) {
    std::unique_ptr<SeqTrans> t = SeqTrans::parse(text);
    if (!t) return this;
    t->owningNPort(this);
    // The name is counted before makeTransNameUniqueAt(), which starts by taking this
    // transaction's own count away. Without it that step would remove the count of another
    // transaction with the same name.
    names_.add(t->name());
    list_.push_back(t.release());
    makeTransNameUniqueAt(numTransactions() - 1);
    listChanged();
    return this;
}

Sequencer* Sequencer::parseAt(const char* text, int index) {
    // Called for its range check, before anything is parsed or replaced.
    transAt(index);
    std::unique_ptr<SeqTrans> t = SeqTrans::parse(text);
    if (!t) return this;
    t->owningNPort(this);
    // Replacing a transaction by one of the same name brings the count to 2 and back to 1; the
    // uniqueness step then removes its own count, finds 0 and leaves the name alone.
    names_.add(t->name());
    names_.remove(list_[static_cast<std::size_t>(index)]->name());
    delete list_[static_cast<std::size_t>(index)];
    list_[static_cast<std::size_t>(index)] = t.release();
    makeTransNameUniqueAt(index);
    listChanged();
    return this;
}

// Goes through the parser like any saved line. The name is one not in use, which is why
// insertTransAt() needs no uniqueness step.
std::unique_ptr<SeqTrans> Sequencer::defaultTransaction() const {
    return SeqTrans::parse((defaultTransName() + " LOGEN TESTEX:testFunc(a)").c_str());
}

Sequencer* Sequencer::insertTransAt(int index) {
    // An index equal to the count is allowed and appends.
    if (index < 0 || index > numTransactions()) errorNumber(431);
    std::unique_ptr<SeqTrans> t = defaultTransaction();
    t->owningNPort(this);
    names_.add(t->name());
    list_.insert(list_.begin() + index, t.release());
    listChanged();
    symbolsStale();
    return this;
}

Sequencer* Sequencer::deleteTransAt(int index) {
    // The name is read before the transaction is deleted, and transAt() checks the index for the
    // lines below.
    names_.remove(transAt(index)->name());
    delete list_[static_cast<std::size_t>(index)];
    list_.erase(list_.begin() + index);
    listChanged();
    symbolsStale();
    return this;
}

Sequencer* Sequencer::getTransAt(SeqTransBuffer& buffer, int index) {
    // Asking for the place just past the end adds a default transaction and loads that.
    if (index == numTransactions()) insertTransAt(index);
    transAt(index)->loadTransBuffer(buffer);
    return this;
}

Sequencer* Sequencer::putTransAt(const SeqTransBuffer& buffer, int index) {
    // A buffer put just past the end gets a new transaction. Its initial name is counted right
    // away, so that renamed() has an entry to take out.
    if (index == numTransactions()) {
        auto t = std::make_unique<SeqTrans>();
        t->owningNPort(this);
        names_.add(t->name());
        list_.push_back(t.release());
    }
    SeqTrans* t = transAt(index);
    // A buffer refused part way may have stored its name already.
    const std::string before = t->name();
    // Swaps the old name's count for whatever name the transaction has now. It is run on success
    // and on refusal alike, and is harmless when the name did not change.
    const auto renamed = [&] {
        names_.remove(before);
        names_.add(t->name());
    };
    // The handler brings the counts up to date and raises the same code again, so the steps below
    // are skipped for a refused buffer.
    escGuard([&] { t->unloadTransBuffer(buffer); },
             [&](int code) {
                 renamed();
                 escRaise(code);
             });
    renamed();
    makeTransNameUniqueAt(index);
    listChanged();
    symbolsStale();
    uncompile();
    return this;
}

std::string Sequencer::defaultTransName() const {
    // Starts one past the number of transactions: with three it tries test4, then test5, until a
    // name is free. The list is finite, so the search ends.
    for (long n = numTransactions() + 1;; ++n) {
        const std::string name = "test" + std::to_string(n);
        if (!transNameUsed(name.c_str())) return name;
    }
}

bool Sequencer::transNameUsed(const char* name) const { return names_.count(name ? name : "") > 0; }

// Gives the first match in list order, or -1 when no transaction has the name.
int Sequencer::transNumberNamed(const char* name) const {
    for (int i = 0; i < numTransactions(); ++i)
        if (sc_strieq(list_[static_cast<std::size_t>(i)]->name().c_str(), name)) return i;
    return -1;
}

// Needs the transaction's name to be counted on entry and leaves its final name counted.
void Sequencer::makeTransNameUniqueAt(int index) {
    SeqTrans* t = transAt(index);
    names_.remove(t->name());
    const bool unnamed = t->name().empty();
    if (unnamed) t->name(defaultTransName().c_str());
    const std::string own = t->name();
    // The suffix goes on the original name each time: if "a" and "ax1" are taken, a second "a"
    // becomes "ax2" and not "ax1x1".
    for (long n = 1; names_.count(t->name()) > 0; ++n) t->name((own + "x" + std::to_string(n)).c_str());
    names_.add(t->name());
    // Cancelling the caution keeps the name given: the index already holds it.
    if (unnamed) errCaution("Name must be specified for transaction. Default being used");
}

// Logging settings

Sequencer* Sequencer::logFields(const LogFieldSet& fields) {
    logFields_ = fields;
    // The default record has one field per chosen log field, so it is dropped here and built anew
    // by the next defaultLogRec().
    if (defaultLogRec_) defaultLogRec_ = static_cast<Record*>(defaultLogRec_->free());
    return this;
}

const char* Sequencer::logProc() const { return logProc_ ? logProc_->str() : nullptr; }

Sequencer* Sequencer::logProc(const char* text) {
    // markNamesRead() takes the names this expression reads into account, so a new text is
    // announced like an edit of the list.
    listChanged();
    // A null or empty text removes the log procedure altogether, and runs then skip it.
    if (!text || !*text) {
        if (logProc_) logProc_ = static_cast<SymbolicExpr*>(logProc_->free());
        return this;
    }
    if (!logProc_) {
        logProc_ = static_cast<SymbolicExpr*>(SymbolicExpr::new_());
        logProc_->owningNPort(this);
    }
    logProc_->exprNoError(text);
    return this;
}

Record* Sequencer::defaultLogRec() {
    // Built on first use and kept until the log fields change or the object is freed.
    if (defaultLogRec_) return defaultLogRec_;
    Owned<Container> text(static_cast<Container*>(CString::new_()));
    Owned<Container> real(static_cast<Container*>(Real::new_()->realValue(0)));
    Owned<Container> int32(static_cast<Container*>(LongInt::new_()->longValue(0)));
    // Sets the order of the record's fields, which is not the order of logWords. One sample value
    // per type serves all the fields of that type.
    const struct {
        LogField field;
        const char* name;
        Container* value;
    } order[] = {{LogField::name, "Name", text.get()},
                 {LogField::result, "Result", real.get()},
                 {LogField::nominal, "Nominal", real.get()},
                 {LogField::highLimit, "HighLimit", real.get()},
                 {LogField::lowLimit, "LowLimit", real.get()},
                 {LogField::pass, "Pass", int32.get()},
                 {LogField::timeStamp, "TimeStamp", real.get()},
                 {LogField::description, "Description", text.get()},
                 {LogField::transaction, "Transaction", text.get()}};
    Owned<Record> record(static_cast<Record*>(Record::new_()));
    for (const auto& f : order)
        if (logFields_.has(f.field)) record->addFieldNamed(f.value, f.name);
    defaultLogRec_ = record.release();
    return defaultLogRec_;
}

// Pins

StrArray* Sequencer::dataInputNames() const {
    Owned<StrArray> names(NPortSym::dataInputNames());
    // Offers the pin unless one with that tag or name is already there, so it cannot be added
    // twice from this list.
    if (!inputTagged(execTransPin) && !inputNamed(execTransPin)) names->addStr(execTransPin);
    return names.release();
}

StrArray* Sequencer::controlInputNames() const {
    Owned<StrArray> names(NPortSym::controlInputNames());
    if (!controlInputNamed(execTransControl)) names->addStr(execTransControl);
    return names.release();
}

void Sequencer::configControlInputNamedAt(const char* name, std::int16_t n) {
    // Other control inputs are left to the base class. This one is unlocked while its message and
    // its text type are set, then locked again.
    if (!name || !sc_strieq(name, execTransControl)) return NPortSym::configControlInputNamedAt(name, n);
    InputTerm* pin = inputAt(n);
    pin->unlock();
    pin->message(selectorFor("execTrans"));
    pin->requireType(EVAL_TEXT);
    pin->lock();
}

StrArray* Sequencer::dataOutputNames() const {
    // Starts from an empty list and not from the base class's names: Return and Log are what can
    // be added, each while it is missing.
    Owned<StrArray> names(StrArray::new_());
    for (const char* name : {"Return", "Log"})
        if (!outputFor(name)) names->addStr(name);
    return names.release();
}

bool Sequencer::runsOnDemand() const {
    return controlInputNamed(execTransControl) || inputTagged(execTransPin) || inputNamed(execTransPin);
}

OutputTerm* Sequencer::outputFor(const char* name) const {
    // A pin with the tag is preferred over one that merely has the name.
    OutputTerm* pin = outputTagged(name);
    return pin ? pin : outputNamed(name);
}

// Filing

void Sequencer::saveImplementationToLevel(Stream* writer, int level) {
    NPortSym::saveImplementationToLevel(writer, level);
    const auto at = static_cast<std::int16_t>(level);
    if (logProc_) writer->atPutNameStr(at, "logproc", logProc_->str());
    // Written even when no field is chosen. The reader starts from an empty set, so an empty block
    // restores "none", while a missing one leaves the current setting alone.
    writer->atPutName(at, "logfields");
    for (const auto& w : logWords)
        if (logFields_.has(w.field)) writer->putStr(w.word);
    writer->closeBlock();
}

void Sequencer::getProcedureFrom(const char*, Stream* reader) {
    // Kept as text until awake() parses it, like lines set through the property.
    for (std::string& line : readProcedureLines(reader)) unparsed_.push_back(std::move(line));
}

void Sequencer::getComponentFrom(const char* name, Stream* reader) {
    if (std::strcmp(name, "logproc") == 0) {
        const char* text = reader->nextArg();
        logProc(text);
    } else if (std::strcmp(name, "logfields") == 0) {
        LogFieldSet fields;
        // Clears whatever a new set has on, so that the words read are the whole choice.
        fields.on.fill(0);
        while (const char* word = reader->optionalArg()) {
            bool known = false;
            for (const auto& w : logWords)
                if (std::strcmp(word, w.word) == 0) {
                    fields.set(w.field, true);
                    known = true;
                }
            if (!known) errorNumberWithStrWithStr(641, "logfields ", word);
        }
        logFields(fields);
    } else {
        NPortSym::getComponentFrom(name, reader);
    }
}

// Running

bool Sequencer::contextEntry() {
    const bool answer = NPortSym::contextEntry();
    currentIndex_ = 0;
    resultPending_ = false;
    return answer;
}

void Sequencer::updateSeqSymbols() {
    // Transactions run on demand after an edit bind what the edited list reads too.
    markNamesRead();
    // Comes after markNamesRead(), which sets the bindsName flags tested below. thisTest is bound
    // to the default record, so an expression can read it before a transaction has logged.
    TermSymTab* symbols = updatedSymbolTable();
    symbols->atNamePutValueOwnedDirty(thisTest, defaultLogRec(), 0, 0);
    for (const auto& t : list_)
        if (t->logEnable == 1 && t->bindsName && t->hasLogRecord())
            symbols->atNamePutValueOwnedDirty(t->name().c_str(), t->logRecord(), 0, 0);
}

void Sequencer::markNamesRead() {
    // The work is done once and kept while namesMarked_ holds. It finds out which transactions'
    // records are read by name at all, so the others need not be bound as symbols.
    if (namesMarked_) return;
    // An EVALUATE text is read only as the run goes: it may name any transaction.
    bool all = logProc_ && !logProc_->exprTree();
    std::unordered_set<std::string> read;
    const auto lower = [](std::string text) {
        for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return text;
    };
    const auto note = [&](const char* name) { read.insert(lower(name)); };
    for (const SeqTrans* t : list_) {
        // An EVALUATE action on either side has the same effect: one of them marks every
        // transaction.
        all = all || t->pass.next == SeqTrans::evaluate || t->fail.next == SeqTrans::evaluate;
        t->eachNameRead(note);
    }
    if (logProc_ && logProc_->exprTree())
        logProc_->exprTree()->invalidNamesFor([&](const char* name) {
            note(name);
            return true;
        });
    // The set holds lowered names, so thisTest is lowered before it is looked up.
    const bool thisTestRead = all || read.count(lower(thisTest)) != 0;
    for (SeqTrans* t : list_) {
        t->bindsName = all || read.count(lower(t->name())) != 0;
        t->bindsThisTest = thisTestRead;
    }
    namesMarked_ = true;
}

Record* Sequencer::initExec() {
    TermSymTab* symbols = updatedSymbolTable();
    for (const auto& t : list_) {
        // The symbol left by an earlier run goes before the record it may be bound to is reset.
        if (t->bindsName) symbols->removeSymbol(t->name().c_str());
        t->resetLogRecord();
    }
    updateSeqSymbols();
    currentIndex_ = repeatCount_ = 0;
    Record* log = nullptr;
    if (OutputTerm* out = outputFor("Log")) {
        // The pin gets the record while it is still empty; execute() fills it after the last
        // transaction. The pointer returned is borrowed from the pin, and null when there is no
        // Log output.
        log = static_cast<Record*>(Record::new_());
        out->replaceSignal(log);
    }
    // Return shows 0 unless a RETURN action replaces it later in the run.
    if (OutputTerm* out = outputFor("Return")) out->replaceSignal(Real::new_()->realValue(0));
    return log;
}

// Turns the names into indexes before the caller runs anything, so a wrong name raises 405 with no
// transaction started. A name given twice is run twice.
std::vector<int> Sequencer::transNumbersNamedIn(Container* value, const char* invalidLine) const {
    std::vector<int> order;
    for (std::int32_t i = 0; i < value->curNumElements(); ++i) {
        const std::string name = value->strAt(&i);
        const int at = transNumberNamed(name.c_str());
        if (at < 0) {
            addErrorInfo(invalidLine);
            errorNumberWithStrWithStrWithStr(405, name.c_str(), "", "");
        }
        order.push_back(at);
    }
    return order;
}

std::vector<int> Sequencer::execTransList() {
    InputTerm* pin = inputTagged(execTransPin);
    if (!pin) pin = inputNamed(execTransPin);
    // An empty result means there is no such pin. A pin without data raises, so execute() can take
    // an empty list as "run in order".
    if (!pin) return {};
    Container* value = pin->inSignalIfValid();
    if (!value || value->curNumElements() <= 0)
        errorNumberWithStrWithStrWithStr(400, "", "", "the ExecTrans data pin was not supplied with data");
    return transNumbersNamedIn(value, "Invalid Sequencer transaction name on ExecTrans data input");
}

Sequencer* Sequencer::execTrans() {
    // The previous holder comes back however the run ends.
    struct Holder {
        const Sequencer* previous;
        ~Holder() { onDemand = previous; }
    } holder{std::exchange(onDemand, this)};
    updateSeqSymbols();
    repeatCount_ = 0;
    InputTerm* pin = controlInputNamed(execTransControl);
    if (!pin) raiseNamed(this, NamedError::requiredInputMissing, "'Exec Trans'");
    Container* value = pin->signal();
    if (!value || value->curNumElements() <= 0)
        errorNumberWithStrWithStrWithStr(400, "", "", "Must give transaction name(s) on Exec Trans input");
    // The named transactions run once each in the order given.
    for (int at : transNumbersNamedIn(value, "Invalid Sequencer transaction name on Exec Trans input")) {
        executeTransNum(at);
        // executeTransNum() has moved the index on to the transaction's successor; it is set back,
        // so a GOTO or REPEAT is not followed here.
        currentIndex_ = at;
    }
    return this;
}

bool Sequencer::stepAllowed() { return (isPaused() || breakpointHit()) && isReady(); }

void Sequencer::stepTrans(int index) {
    // Stays set after the step, unlike in execTrans(), which restores the previous holder.
    onDemand = this;
    updateSeqSymbols();
    repeatCount_ = 0;
    if (list_.empty()) return;
    if (index >= numTransactions()) {
        addErrorInfo("Highlight the transaction to be stepped");
        errorNumberWithStr(312, "sequence transaction");
    }
    // A negative index, meaning that none is chosen, steps the first transaction. One past the end
    // was refused above.
    executeTransNum(index < 0 ? 0 : index);
    // After the last transaction, or a RETURN, the index is past the end and the highlight goes
    // back to the first.
    if (currentIndex_ >= numTransactions()) currentIndex_ = 0;
    highlight(currentIndex_);
}

bool Sequencer::runsTransactionsOnDemand() const { return onDemand == this; }

void Sequencer::highlight(int index) { changedAt(Change::currentTransaction, index); }

// Runs one transaction and does not loop. nextTrans() leaves in currentIndex_ the one that would
// follow, which stepTrans() highlights.
void Sequencer::executeTransNum(int index) {
    SeqTrans* t = transAt(index);
    currentIndex_ = index;
    highlight(index);
    TermSymTab* symbols = updatedSymbolTable();
    t->evalWith(symbols, logFields_);
    nextTrans(t);
    if (logProc_ && t->hasLogRecord()) evalLogProc(symbols);
}

void Sequencer::evalLogProc(TermSymTab* symbols) { logProc_->evalWith(symbols); }

void Sequencer::nextTransOther(SeqTrans* t) {
    switch (t->nextAction()) {
    case SeqTrans::ret:
        repeatCount_ = 0;
        // An index equal to the count ends the loop in execute(). The pin gets a copy, as the
        // transaction keeps its own value.
        currentIndex_ = numTransactions();
        if (OutputTerm* out = outputFor("Return"); out && t->returnVal())
            out->replaceSignal(static_cast<Container*>(t->returnVal()->copy()));
        return;
    case SeqTrans::gotoName: {
        std::string target = t->returnVal() ? t->returnVal()->str() : "";
        const auto first = target.find_first_not_of(" \t");
        // Trims blanks at both ends: in "  test2 " the first character is at 2 and the last at 6,
        // so five are kept. A blank target becomes empty and is looked up as such.
        target = first == std::string::npos ? "" : target.substr(first, target.find_last_not_of(" \t") - first + 1);
        repeatCount_ = 0;
        const int at = transNumberNamed(target.c_str());
        if (at < 0) {
            addErrorInfo("Invalid GOTO in Sequencer Transaction");
            errorNumberWithStrWithStrWithStr(405, target.c_str(), "", "");
        }
        currentIndex_ = at;
        return;
    }
    case SeqTrans::repeat:
        // Returning with the index unchanged runs the same transaction again. With a value of 3
        // the count reaches 1, 2 and 3 and repeats; at 4 it moves on, which makes four runs in
        // all.
        ++repeatCount_;
        if (t->returnVal() && t->returnVal()->longValue() >= repeatCount_) return;
        repeatCount_ = 0;
        ++currentIndex_;
        return;
    case SeqTrans::error: {
        repeatCount_ = 0;
        // A missing value raises code 0.
        const std::int32_t code = t->returnVal() ? t->returnVal()->longValue() : 0;
        char message[80];
        std::snprintf(message, sizeof message, "Sequencer Transaction Escape:  %ld", static_cast<long>(code));
        escRaiseUserError(code, message);
    }
    default: raiseNamed(this, NamedError::badNextTransaction);
    }
}

// Every transaction with logging on gets a field, in list order. One that has no record, for
// instance because a GOTO passed over it, gets the default record.
void Sequencer::fillLog(Record* log) {
    for (const auto& t : list_)
        if (t->logEnable == 1)
            log->addFieldNamed(t->hasLogRecord() ? t->logRecord() : defaultLogRec(), t->name().c_str());
}

void Sequencer::execute() {
    NPortSym::execute();
    Record* log = initExec();
    const std::vector<int> named = execTransList();
    const bool byName = !named.empty();
    const int n = numTransactions();
    std::size_t k = 0;
    // initExec() has set the index to 0, so the first named transaction must be put in place after
    // it.
    if (byName) currentIndex_ = named.front();
    TermSymTab* symbols = updatedSymbolTable();
    const bool showFlow = modelSession().execFlowEnabled;
    double lastLook = eventClockSeconds();
    escGuard(
        [&] {
            while (currentIndex_ < n) {
                if (showFlow) highlight(currentIndex_);
                // A long sequence lets events through, so that Stop can end it.
                if (const double now = eventClockSeconds(); now - lastLook >= 0.2) {
                    lastLook = now;
                    if (EventService* events = currentEventService()) events->serviceUserNoTimeCheck();
                    // Checked right after the events are served, since one of them may have been
                    // the Stop.
                    if (hasExecuteEngine() && executeEngine()->stopPending()) escRaise(951);
                }
                SeqTrans* t = list_[static_cast<std::size_t>(currentIndex_)];
                t->evalWith(symbols, logFields_);
                if (logProc_ && t->hasLogRecord()) evalLogProc(symbols);
                // By name, the next actions are not followed. With {2, 0} named out of three, the
                // index goes 2, 0 and then 3, which ends the loop.
                if (byName) currentIndex_ = ++k < named.size() ? named[k] : n;
                else nextTrans(t);
            }
        },
        [&](int code) {
            // Shows the failing transaction even when flow display is off.
            highlight(currentIndex_);
            // The index may be past the end, as after a RETURN, and then there is no transaction
            // to name.
            if (currentIndex_ >= 0 && currentIndex_ < n) {
                SeqTrans* t = list_[static_cast<std::size_t>(currentIndex_)];
                if (code == 913) t->dropLogRecord();
                addErrorInfo(("in Sequence Transaction " + t->name()).c_str());
            }
            // The same code is raised again, so a failed run does not reach fillLog() and the Log
            // record stays empty.
            escRaise(code);
        });
    if (log) fillLog(log);
    // No transaction has index -1, so none is current once the run is over.
    if (showFlow) highlight(-1);
}

}  // namespace qel
