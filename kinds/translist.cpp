/*
 * Keeps a list of transactions in step with their text lines and with a symbol table over the data
 * pins. Loading only collects lines; awake then parses them into transactions and replaces each
 * line with the transaction's own text. Later edits change list and lines together and restore the
 * empty edit line. Pin changes mark the symbol table dirty, and it is refilled at the next
 * request. After a run, propagate moves values from the table to the output pins before the base
 * hands them on.
 */
#include "kinds/translist.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "expr/symbolicexpr.h"
#include "instio/iodevice.h"
#include "model/inputterm.h"
#include "model/modelsession.h"
#include "model/outputterm.h"
#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/owned.h"
#include "runtime/propertylist.h"
#include "runtime/strarray.h"
#include "runtime/stream.h"
#include "runtime/typedprops.h"
#include "textio/iotrans.h"
#include "textio/iotranscodes.h"
#include "values/compatmode.h"
#include "values/container.h"
#include "values/inferredtype.h"
#include "values/termsymtab.h"

namespace qel {

QEL_DEFINE_CLASS(TransList, nullptr);

Object* TransList::initialize() {
    super::initialize();
    symbols_ = TermSymTab::new_();
    return this;
}

Object* TransList::free() {
    for (IOTrans* t : list_) t->free();
    list_.clear();
    if (symbols_) symbols_->free();
    symbols_ = nullptr;
    if (saved_) saved_->free();
    saved_ = nullptr;
    return super::free();
}

PropertyList* TransList::createPropertyList() {
    Owned<PropertyList> list(super::createPropertyList());
    TypedProps<TransList>(list.get())
        .add<propTextList, &TransList::transactions, &TransList::transactions>("transactions", "Transactions");
    return list.release();
}

// The array stays owned by this object and is replaced at the next call, so a caller must not free
// it or keep it. Taking the smaller of the two counts leaves out the edit line; before awake the
// list is empty and so is the result.
StrArray* TransList::transactions() {
    if (saved_) saved_->free();
    saved_ = StrArray::new_();
    const std::size_t n = std::min(lines_.size(), list_.size());
    for (std::size_t i = 0; i < n; ++i) saved_->addStr(list_[i]->saveStr());
    return saved_;
}

TransList* TransList::transactions(StrArray* lines) {
    Owned<StrArray> taken(lines);
    // The edit line goes first, otherwise it would stay as an empty line between the old lines and
    // the new ones.
    trimIoText();
    for (int i = 0; lines && i < lines->size(); ++i) lines_.emplace_back(lines->strAt(i));
    return this;
}

std::vector<std::string> readProcedureLines(Stream* reader) {
    std::vector<std::string> lines;
    for (;;) {
        reader->eatWhiteSpace();
        const unsigned char first = reader->peekAhead();
        if (first == 0 || first == ')') break;
        // A line ends at its line break or before the ")" that closes the block, which is
        // left for the block's reader: an object text may give the block on one line.
        std::string text;
        int depth = 0;
        bool quoted = false;
        for (;;) {
            const unsigned char next = reader->peekAhead();
            // Only a ")" outside quotes and with no "(" open ends the block. In "WRITE f(a))" the
            // first one brings the depth from 1 to 0 and is kept as text, the second is left in
            // the stream.
            if (next == 0 || (next == ')' && depth == 0 && !quoted)) break;
            const int c = reader->nextChar();
            if (c == '\n') break;
            if (c == '\r') continue;
            text += static_cast<char>(c);
            // Inside quotes a backslash takes the next character with it, so that an escaped quote
            // does not end the string and a ")" after it is still text.
            if (quoted && c == '\\') {
                const int escaped = reader->nextChar();
                if (escaped < 0 || escaped == '\n') break;
                text += static_cast<char>(escaped);
            } else if (c == '"') {
                quoted = !quoted;
            } else if (!quoted && (c == '(' || c == ')')) {
                depth += c == '(' ? 1 : -1;
            }
        }
        if (!text.empty()) lines.push_back(std::move(text));
    }
    return lines;
}

void TransList::getProcedureFrom(const char* key, Stream* reader) {
    trimIoText();
    for (std::string& line : readProcedureLines(reader)) lines_.push_back(std::move(line));
}

// Expects an empty list_, since the parsed transactions are appended to whatever is there. The
// lines are copied first because lines_ is cleared and refilled one by one as each transaction is
// parsed.
Object* TransList::awake() {
    trimIoText();
    const std::vector<std::string> typed = lines_;
    super::awake();
    lines_.clear();
    for (const std::string& line : typed) {
        IOTrans* t = owned(parse(line.c_str()));
        list_.push_back(t);
        lines_.emplace_back(t->str());
    }
    padBlankIoText();
    changed(Change::transactions);
    return this;
}

IOTrans* TransList::owned(IOTrans* t) {
    t->owningNPort(this);
    return t;
}

// last is inclusive. Callers that address an existing transaction pass the count less 1, which is
// -1 for an empty list and refuses every index; insertion passes the count itself, so adding at
// the end is allowed.
void TransList::checkIndex(int index, int last) const {
    if (index < 0 || index > last) errorNumber(431);
}

IOTrans* TransList::transAt(int index) const {
    checkIndex(index, numTransactions() - 1);
    return list_[static_cast<std::size_t>(index)];
}

IOTrans* TransList::parse(const char*) { subclassResponsibility("parse:"); }
IOTrans* TransList::defaultTransaction() { subclassResponsibility("defaultTransaction"); }
ClassRecord* TransList::transactionClass() const { return IOTrans::classRecord(); }

TransList* TransList::parseAt(const char* text, int index) {
    checkIndex(index, numTransactions() - 1);
    // Parsed before the old transaction is freed, so an error in the text leaves the old one in
    // place.
    IOTrans* t = owned(parse(text));
    list_[static_cast<std::size_t>(index)]->free();
    list_[static_cast<std::size_t>(index)] = t;
    return updateTextAt(index);
}

TransList* TransList::addTransStr(const char* text) {
    if (!text) return this;
    IOTrans* t = owned(parse(text));
    list_.push_back(t);
    trimIoText();
    lines_.emplace_back(t->str());
    padBlankIoText();
    return this;
}

TransList* TransList::addTransaction(IOTrans* t) {
    list_.push_back(owned(t));
    // The trim also removes the empty lines of transactions that have no text yet, so the loop
    // below puts them back. With lines "A" and "" for two transactions and a third just added, the
    // trim leaves one line, the loop makes three and the last gets the new text.
    trimIoText();
    while (lines_.size() < list_.size()) lines_.emplace_back();
    lines_.back() = t->str();
    padBlankIoText();
    return this;
}

TransList* TransList::insertTransAt(int index) {
    // Checked before the default transaction is made, so a bad index creates nothing that would
    // have to be freed.
    checkIndex(index, numTransactions());
    return insertTransactionAt(defaultTransaction(), index);
}

TransList* TransList::insertTransactionAt(IOTrans* transaction, int index) {
    if (index < 0 || index > numTransactions()) {
        // The transaction was handed over by the caller, so it must be freed here before the error
        // leaves the method.
        if (transaction) transaction->free();
        errorNumber(431);
    }
    IOTrans* t = owned(transaction);
    list_.insert(list_.begin() + index, t);
    // The line stays empty until updateTextAt writes the transaction's text into it.
    lines_.insert(lines_.begin() + index, std::string());
    padBlankIoText();
    // The list no longer matches what was compiled from it.
    if (isCompilerEnabled()) uncompile();
    return this;
}

TransList* TransList::deleteTransAt(int index) {
    checkIndex(index, numTransactions() - 1);
    IOTrans* t = list_[static_cast<std::size_t>(index)];
    list_.erase(list_.begin() + index);
    // There may be fewer lines than transactions, since trimming drops empty ones at the end.
    if (static_cast<std::size_t>(index) < lines_.size()) lines_.erase(lines_.begin() + index);
    t->free();
    padBlankIoText();
    if (isCompilerEnabled()) uncompile();
    return this;
}

TransList* TransList::updateTextAt(int index) {
    checkIndex(index, numTransactions() - 1);
    while (lines_.size() <= static_cast<std::size_t>(index)) lines_.emplace_back();
    lines_[static_cast<std::size_t>(index)] = list_[static_cast<std::size_t>(index)]->str();
    padBlankIoText();
    return this;
}

// Removes every empty line at the end, not just the edit line. Callers that append go through here
// first, and padBlankIoText afterwards restores one empty line.
void TransList::trimIoText() {
    while (!lines_.empty() && lines_.back().empty()) lines_.pop_back();
}

void TransList::padBlankIoText() {
    if (lines_.empty() || !lines_.back().empty()) lines_.emplace_back();
}

// Symbols

void TransList::updateSymbols() {
    // The table is refilled from nothing. Values go in with the owned flag at 0, so they still
    // belong to their pins. Where names may be shared, an output whose name is already present
    // adds no entry, and the one entry keeps the earlier pin's value.
    symbols_->clear();
    auto add = [this](const char* name, Container* value) {
        if (symbols_->nameExists(name)) errorNumberWithStr(621, name);
        symbols_->addNameValueOwnedDirtyRemove(name, value, 0, 0, 0);
    };
    for (std::int16_t n = 1; n <= numInputs(); ++n)
        if (InputTerm* pin = inputAt(n); pin->isDataPin()) add(pin->name(), pin->signal());
    for (std::int16_t n = 1; n <= numOutputs(); ++n)
        if (OutputTerm* pin = outputAt(n); pin->isDataPin())
            if (!outputsMayShareInputNames() || !symbols_->nameExists(pin->name())) add(pin->name(), pin->signal());
    // Cleared only after every pin went in: a 621 on the way leaves the flag set, and the next
    // request fills the table again.
    symbolsDirty_ = false;
    ++symbolsFills_;
}

TermSymTab* TransList::updatedIOSymbolTable() {
    if (symbolsDirty_) updateSymbols();
    return symbols_;
}

// Entries hold pointers to the pins' values, so a pin that was given a new value needs its entry
// set again even when the table is not dirty. Output entries are left alone here.
void TransList::refreshInputSymbols() {
    if (symbolsDirty_) updateSymbols();
    for (std::int16_t n = 1; n <= numInputs(); ++n)
        if (InputTerm* pin = inputAt(n); pin->isDataPin())
            symbols_->atNamePutValueOwnedDirty(pin->name(), pin->signal(), 0, 0);
}

InputTerm* TransList::addInputAt(std::int16_t n) {
    InputTerm* pin = super::addInputAt(n);
    // Being a dependent of the pin is what brings its title changes to updateBecauseChangedAt,
    // which marks the table dirty.
    if (pin->isDataPin()) pin->addDependent(this);
    symbolsDirty_ = true;
    return pin;
}

OutputTerm* TransList::addOutputAt(std::int16_t n) {
    OutputTerm* pin = super::addOutputAt(n);
    if (pin->isDataPin()) pin->addDependent(this);
    symbolsDirty_ = true;
    return pin;
}

NPortDevice* TransList::deleteInput(std::int16_t n) {
    // The name has to be read and removed while the pin still exists; the base deletes it
    // afterwards.
    if (InputTerm* pin = inputAt(n); pin->isDataPin()) symbols_->removeSymbol(pin->name());
    symbolsDirty_ = true;
    return super::deleteInput(n);
}

NPortDevice* TransList::deleteOutput(std::int16_t n) {
    if (OutputTerm* pin = outputAt(n); pin && pin->isDataPin()) symbols_->removeSymbol(pin->name());
    symbolsDirty_ = true;
    return super::deleteOutput(n);
}

void TransList::updateInputTerminal(InputTerm* pin) {
    // Replaces the value in place without a refill, so entries added by a subclass survive.
    if (pin->isDataPin()) symbols_->atNamePutValueOwnedDirty(pin->name(), pin->inSignalIfValid(), 0, 0);
}

void TransList::updateBecauseChangedAt(Object* sender, Change change, int index) {
    if (change == Change::title) symbolsDirty_ = true;
    super::updateBecauseChangedAt(sender, change, index);
}

bool TransList::isValidName(const char* text) const { return IOTrans::isValidName(text); }

void TransList::xferSymbolsToOutputTerm() {
    for (std::int16_t n = 1; n <= numOutputs(); ++n) {
        OutputTerm* pin = outputAt(n);
        if (!pin->isDataPin()) continue;
        const int at = symbols_->offsetOfName(pin->name());
        if (at < 0) continue;
        auto* v = static_cast<Container*>(symbols_->valueAtOffset(at));
        // An entry that still points at the pin's own value has nothing new to hand over. This
        // also makes a second call harmless after the pin has taken a value from the table.
        if (!v || v == pin->signal()) continue;
        const bool tableOwned = symbols_->ownedAtOffset(at) != 0;
        if (tableOwned) {
            // The pin takes the value over; the table keeps pointing at it.
            symbols_->atOffsetPutValueOwnedDirtyRemove(at, v, 0, 0, 0);
            pin->replaceSignal(v);
        } else {
            // The value belongs to something else, such as an input pin of the same name, so the
            // output gets a copy of its own.
            pin->replaceSignal(static_cast<Container*>(v->copy()));
        }
    }
}

NPortDevice* TransList::propagate(InterpThread* thread) {
    xferSymbolsToOutputTerm();
    return super::propagate(thread);
}

// Types

NPortDevice* TransList::inferTypes() {
    for (std::int16_t n = 1; n <= numOutputs(); ++n) {
        OutputTerm* pin = outputAt(n);
        if (!pin->isDataPin()) continue;
        // Searched from the end, because the last enabled transaction that names the variable
        // decides; the break after it keeps earlier ones from overriding the type.
        for (auto it = list_.rbegin(); it != list_.rend(); ++it) {
            IOTrans* t = *it;
            if (!t->isEnabled() || !t->referencesVariable(pin->name())) continue;
            std::int16_t type = EVAL_ANY;
            switch (t->transactionEncoding()) {
            case ENCODING_CHAR: case ENCODING_STR: case ENCODING_QSTR: case ENCODING_TOKEN: type = EVAL_TEXT; break;
            case ENCODING_INT16: case ENCODING_INT32: case ENCODING_OCT: case ENCODING_HEX: case 14:
            case ENCODING_BYTE: type = EVAL_INT32; break;
            case ENCODING_REAL: case ENCODING_REAL32: case ENCODING_TIMESTAMP: type = EVAL_REAL; break;
            case ENCODING_COORD: type = EVAL_COORD; break;
            case ENCODING_CPX: type = EVAL_COMPLEX; break;
            case ENCODING_PCX: type = EVAL_PCOMPLEX; break;
            default: break;
            }
            std::int16_t shape = SHAPE_ANY;
            // Up to three dimensions the count itself serves as the shape, so a read of 2
            // dimensions gives shape 2, and 4 or more give SHAPE_ARRAY. A container carries its
            // own type and shape, so both stay open.
            if (t->transactionFormat() != FORMAT_CONTAINER) {
                const int dims = t->numDimsInReadEntry();
                shape = static_cast<std::int16_t>(dims > 3 ? SHAPE_ARRAY : dims);
            } else {
                type = EVAL_ANY;
            }
            // A Coord read with more than one dimension sets no type on the output, and the search
            // still stops there.
            if (!(type == EVAL_COORD && shape > 1))
                setOutputInferredTypeAtTo(n, InferredType::newTypeShape(type, shape));
            break;
        }
    }
    return super::inferTypes();
}

void TransList::findAndBindToSymFunc() {
    // Fetched through the updating accessor, so that expressions bind against the present pins.
    TermSymTab* table = updatedIOSymbolTable();
    for (IOTrans* t : list_) t->findAndBindToSymFunc(table);
}

int TransList::numCallees() const {
    int n = 0;
    for (const IOTrans* t : list_) n += t->numCallees();
    return n;
}

bool TransList::reparseAllExpressionsIntoCautionInfo() {
    bool failed = false;
    // The first transaction that fails to parse ends the loop, so at most one error is reported
    // per call and the transactions after it are not parsed again.
    escGuard([&] {
        for (IOTrans* t : list_) t->reparse();
    },
             [&](int) {
                 const char* where = context() ? context()->name() : "";
                 char line[200];
                 std::snprintf(line, sizeof line, "In Object %.50s in context %.50s", name(), where);
                 errAddCautionInfo(line);
                 // The message must be copied into the caution lines before errClearOnlyInfo
                 // below.
                 errAddCautionInfo(errorState.errorMessageBuffer);
                 errAddCautionInfo("");
                 errClearOnlyInfo();
                 failed = true;
             });
    return failed;
}

// Running.

void TransList::showRunning(int index) {
    if (modelSession().execFlowEnabled) changedAt(Change::currentTransaction, index);
}

namespace {

constexpr int translistVxiBus = 4;
constexpr int busErrorSignal = 978;

}  // namespace

void TransList::deviceTransactionFailed(int index, int code, IODevice* device) {
    const bool vxi = device->busType() == translistVxiBus;
    // The clean-up makes calls of its own that could replace the error being handled, so it runs
    // in a guard that keeps it. The device is unlocked on every bus type, but reset only when it
    // is not VXI.
    escCleanUpKeepingError([&] {
        if (!vxi) device->resetIO();
        device->unlockIO();
    });
    // This call does not return, so only a bus error on VXI reaches the lines below. Code 978 on a
    // device of bus type 4 becomes error 804 with the device's name; on another bus it goes on as
    // 978.
    if (!vxi || code != busErrorSignal) transactionFailed(index, code);
    nameFailedTransaction(index);
    errorNumberWithStr(804, device->name());
}

void TransList::nameFailedTransaction(int index) {
    changedAt(Change::currentTransaction, index);
    char line[64];
    // Indexes count from 0 but the message counts from 1: index 0 is reported as number 1.
    std::snprintf(line, sizeof line, "In Transaction number %d", index + 1);
    errAddInfo(line);
}

void TransList::transactionFailed(int index, int code) {
    nameFailedTransaction(index);
    // Cleaning up runs guarded calls of its own, which forget the code.
    escSetCode(code);
    propagateError();
}

}  // namespace qel
