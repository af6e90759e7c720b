#pragma once

// The base of every object kind that holds a list of I/O transactions: the
// transactions with their text lines (one per transaction and an empty edit line), their
// saved form, the symbol table that joins the object's data pins to the variables the
// transactions read and write, and the output types the READ transactions give.
// Running the list is the subclasses' part.

#include <cstdint>
#include <string>
#include <vector>

#include "model/nportdev.h"

namespace qel {

class IODevice;

class IOTrans;
class StrArray;
class TermSymTab;

// The lines of a "procedure" block, leading blanks and empty lines dropped, up to the
// ")" that ends the block.
std::vector<std::string> readProcedureLines(Stream* reader);

class TransList : public NPortDevice {
    QEL_CLASS(TransList, NPortDevice)
public:
    Object* initialize() override;
    Object* free() override;
    PropertyList* createPropertyList() override;

    // The saved form: the transactions' lines (the edit line never); the setter takes
    // the array and appends its lines, which awake parses.
    StrArray* transactions();
    TransList* transactions(StrArray* lines);
    // "procedure" blocks: one line per line, leading blanks and empty lines dropped,
    // up to the ")" that ends the block.
    void getProcedureFrom(const char* key, Stream* reader) override;
    // Parses every line into a transaction and writes its normal form back.
    Object* awake() override;

    const std::vector<std::string>& ioText() const { return lines_; }
    int numTransactions() const { return static_cast<int>(list_.size()); }
    // 431 outside the list.
    IOTrans* transAt(int index) const;
    // A new transaction from the line; the subclass's language.
    virtual IOTrans* parse(const char* text);
    virtual IOTrans* defaultTransaction();
    // The class of the transactions the list holds: a transaction copied from one list
    // pastes only into a list of the same class.
    virtual ClassRecord* transactionClass() const;
    // Each changes the list only after the line parsed.
    TransList* parseAt(const char* text, int index);
    TransList* addTransStr(const char* text);
    // A new default transaction with an empty line at index; nil when none was made.
    virtual TransList* insertTransAt(int index);
    TransList* deleteTransAt(int index);
    TransList* updateTextAt(int index);
    // Appends the transaction (taken) with an empty line for it.
    TransList* addTransaction(IOTrans* t);

    // The symbol table: one entry per data pin, inputs then outputs (621 for a name
    // two pins carry); rebuilt when pins change.
    void updateSymbols();
    TermSymTab* updatedIOSymbolTable();
    bool symbolsDirty() const { return symbolsDirty_; }
    // How many times the table was refilled: what a kind added to it is gone when this changes.
    std::uint64_t symbolsFills() const { return symbolsFills_; }
    InputTerm* addInputAt(std::int16_t n) override;
    OutputTerm* addOutputAt(std::int16_t n) override;
    NPortDevice* deleteInput(std::int16_t n) override;
    NPortDevice* deleteOutput(std::int16_t n) override;
    void updateInputTerminal(InputTerm* pin) override;
    void updateBecauseChangedAt(Object* sender, Change change, int index) override;
    bool isValidName(const char* text) const override;
    // The values READ stored go to the data outputs; an output pin takes over a value
    // the table owned.
    void xferSymbolsToOutputTerm() override;
    // The 3.x engine hands the outputs on without asking for them first.
    NPortDevice* propagate(InterpThread* thread) override;

    // Each data output takes the type the last enabled READ into it gives.
    NPortDevice* inferTypes() override;
    void findAndBindToSymFunc() override;
    int numCallees() const override;
    bool reparseAllExpressionsIntoCautionInfo() override;

    // The same for a transaction run against device, which is first left clean for the
    // next run (what half-arrived dropped; a VXI device keeps its state) and let go. A
    // bus error on a VXI device is an invalid access to its memory (804) instead.
    [[noreturn]] void deviceTransactionFailed(int index, int code, IODevice* device);

protected:
    // Inserts the transaction (taken) with an empty line of its own at index.
    TransList* insertTransactionAt(IOTrans* t, int index);
    // Whether a data output may carry the name of a data input (one value in, another
    // out under one name) instead of raising 621.
    virtual bool outputsMayShareInputNames() const { return false; }
    // The current values of the data inputs, as the engine left them on the pins.
    void refreshInputSymbols();
    TermSymTab* symbolTable() const { return symbols_; }
    // The transaction about to run (-1: none), told the views while execution flow is shown.
    void showRunning(int index);
    // An error (code) in transaction index, after the kind has cleaned up: the line stays
    // highlighted, flow shown or not, is named ("In Transaction number N") and the error
    // goes on.
    [[noreturn]] void transactionFailed(int index, int code);

private:
    // The line highlighted and named ("In Transaction number N") for the error to come.
    void nameFailedTransaction(int index);
    void trimIoText();
    void padBlankIoText();
    void checkIndex(int index, int last) const;
    IOTrans* owned(IOTrans* t);

    std::vector<IOTrans*> list_;
    std::vector<std::string> lines_;
    TermSymTab* symbols_ = nullptr;
    StrArray* saved_ = nullptr;
    bool symbolsDirty_ = true;
    std::uint64_t symbolsFills_ = 0;
};

}  // namespace qel
