#pragma once

// The I/O transaction kinds as a transaction list: the lines are the object's own, the
// dialog is the transaction dialog, for the kinds it can show. Kinds whose transactions
// another dialog edits derive from it.

#include "editor/translistadapter.h"

namespace qel {

class TransList;

class IOTransLines : public TransListAdapter {
public:
    explicit IOTransLines(TransList* list) : list_(list) {}
    Object* list() const override;
    int numTransactions() const override;
    int numLines() const override;
    const char* lineAt(int i) const override;
    bool insertTransAt(int index) override;
    void insertBlankAt(int index) override;
    void deleteTransAt(int index) override;
    void addTransStr(const char* text) override;
    std::string saveStrAt(int index) const override;
    std::string transactionKind() const override;
    void pasteAt(const char* text, int index) override;
    bool editable() const override;
    bool editAt(int index, PackedPoint where) override;
    bool printable() const override;
    void printAt(int index, PrintLayout* layout) override;

protected:
    // The pasted line as the dialog would leave it; raises when the dialog refuses it.
    virtual void parseTestAt(int index);

    TransList* list_;
};

}  // namespace qel
