#pragma once

// What the transaction-list view asks of the object it shows: the display lines, the
// editing of the list and the dialog that edits one transaction. The I/O transaction
// kinds and the Sequencer keep different transactions; each answers through its own
// adapter, so that one view serves both.

#include <string>

#include "toolkit/packedpoint.h"

namespace qel {

class Object;
class PrintLayout;

class TransListAdapter {
public:
    virtual ~TransListAdapter() = default;

    // The object adapted.
    virtual Object* list() const = 0;
    virtual int numTransactions() const = 0;
    // One line per transaction, then the empty line of a new one.
    virtual int numLines() const = 0;
    // The line at i, valid until the line is asked for again.
    virtual const char* lineAt(int i) const = 0;
    // Whether a transaction was inserted: a kind may ask the user which, and be cancelled.
    virtual bool insertTransAt(int index) = 0;
    // An empty transaction at the index, for a paste to fill.
    virtual void insertBlankAt(int index) = 0;
    virtual void deleteTransAt(int index) = 0;
    virtual void addTransStr(const char* text) = 0;
    virtual std::string saveStrAt(int index) const = 0;
    // A copied transaction pastes only into a list whose transactions are of its kind.
    virtual std::string transactionKind() const = 0;
    // Whether the copied text is one this list takes, beyond its kind.
    virtual bool takes(const char*) const { return true; }
    // The text as the transaction at the index; raises when the list cannot hold it.
    virtual void pasteAt(const char* text, int index) = 0;
    // Whether the dialog can show these transactions.
    virtual bool editable() const = 0;
    // The dialog on the transaction at the index, its top-left corner at the point;
    // whether the user stored the edit.
    virtual bool editAt(int index, PackedPoint where) = 0;
    // Whether a transaction prints, and its dialog onto the print-out as an edit shows it.
    virtual bool printable() const { return false; }
    virtual void printAt(int, PrintLayout*) {}
};

}  // namespace qel
