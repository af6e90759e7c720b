#pragma once

// The base of the kinds whose settings are expressions over their data inputs. It
// keeps a symbol table from each data input's name to the value that arrived on it,
// in step with inputs added, deleted, renamed and fed.

#include "model/nportdev.h"

namespace qel {

class NVList;
class SymbolicExpr;
class TermSymTab;

class NPortSym : public NPortDevice {
    QEL_CLASS(NPortSym, NPortDevice)
public:
    Object* free() override;

    // A valid name for an expression symbol.
    bool isValidName(const char* text) const override;

    InputTerm* addInputAt(std::int16_t n) override;
    NPortDevice* deleteInput(std::int16_t n) override;
    // Rebuilds the table from the data inputs; 621 for a name two of them carry.
    void updateSymbols();
    // The table is rebuilt at its next use.
    void symbolsStale();
    // The table, rebuilt first when missing or out of step.
    TermSymTab* updatedSymbolTable();
    void updateInputTerminal(InputTerm* pin) override;
    void execute() override;
    // Runs again on the values its inputs still hold from its last run, into the
    // containers its outputs hold, where that leaves exactly what a run would and raises
    // nothing; false otherwise, with no pin changed. A 3.x call of a user function whose
    // body is this one object takes it instead of running the body.
    virtual bool rerunInPlace() { return false; }
    // Whether rerunInPlace can answer true at all.
    virtual bool canRerunInPlace() { return false; }
    // Each data input's name with its inferred type (nil when none reaches it), the
    // first input of a name only. The caller frees the types (freeContents) and the list.
    NVList* buildInferredTypesSymTab() const;
    // A renamed input puts the table out of step and, in compiled mode, uncompiles.
    void updateBecauseChangedAt(Object* sender, Change change, int index) override;

protected:
    // A data input, unlocked and optional, for each argument of the function the
    // expression calls; none without a parsed expression.
    void addArgumentInputs(const SymbolicExpr* expression);

private:
    TermSymTab* symbols_ = nullptr;
};

}  // namespace qel
