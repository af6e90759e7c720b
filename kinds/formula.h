#pragma once

// Formula: evaluates a text of statements over the values on its data inputs. The last
// statement's value goes to the output named "Result"; every other data output carries
// what the statements left under its name (an assigned name, or the input of that
// name). An assignment to an input's name changes the object's private copy, never the
// value that arrived. Without a "Formula" control input the object writes its own code.

#include <cstdint>

#include "kinds/runlock.h"
#include "model/nportsym.h"

namespace qel {

class OutputTerm;
class StrArray;
class SymbolicExpr;
class TermSymTab;

class Formula : public WithRunLock<NPortSym> {
    QEL_CLASS(Formula, NPortSym)
public:
    Object* initialize() override;
    Object* free() override;
    PropertyList* createPropertyList() override;
    bool hasImplementation() const override { return false; }

    SymbolicExpr* expression() const { return expression_; }
    // A hint shown under the text; a kind with one keeps a single line in which a
    // single "=" is no assignment, and fills only output 1 from it.
    virtual const char* label() const { return nullptr; }
    // The expression's topic (a function's own), else the Formula's.
    const char* helpLinkName() const override;

    // The text's lines, refilled on each call; the list stays the object's.
    StrArray* exprStrs();
    // Replaces the text and frees the list. A syntax error is kept, to be raised when
    // the object compiles or runs.
    Formula* exprStrs(StrArray* lines);
    // The only line becomes the text (the function browser's boxes), and the object's name.
    Formula* function(const char* text);
    // Pins for the function of the text: an input per parameter, and the outputs the
    // call writes in place of "Result" when it wants none.
    void configurePinout();
    // The input tagged "Formula", or nil.
    InputTerm* formulaInput() const;
    // A text arriving on the "Formula" input replaces the text; its syntax error is raised.
    void setFormula();
    // A text that does not parse gives the caution "In Object ... in context ...".
    bool reparseAllExpressionsIntoCautionInfo() override;

    StrArray* controlInputNames() const override;
    void configControlInputNamedAt(const char* name, std::int16_t n) override;
    // The editor's next output name: "Result" while no output carries that tag, then the
    // first of A..Z, AA.. that no output bears.
    StrArray* dataOutputNames() const override;
    // A renamed output (change 11) puts the symbol table out of step.
    OutputTerm* addOutputAt(std::int16_t n) override;

    void execute() override;
    // With one output, "Result", and a text whose Real arithmetic runs on doubles.
    bool rerunInPlace() override;
    bool canRerunInPlace() override;
    NPortDevice* inferTypes() override;
    // The user functions the expression calls (a text arriving on the "Formula" input
    // calls none known beforehand).
    void findAndBindToSymFunc() override;
    int numCallees() const override;
    Collection* allCallees() const override;
    bool canGenOwnPCode() const override { return !formulaInput(); }
    void genPCodeInto(PCode& code) override;
    // The obsolete "isLocked" unlocks every data input and makes it optional.
    void getComponentFrom(const char* name, Stream* reader) override;
    void updateBecauseChangedAt(Object* sender, Change change, int index) override;

private:
    // Entries for the output names the table lacks, dropped at the next clean, so that
    // statements may assign to them.
    void addOutputPlaceholders(TermSymTab* symbols) const;
    // Drops what the statements assigned and puts the inputs' values back.
    void restoreSymbols(TermSymTab* symbols);
    // Parses the held lines; a syntax error is the caller's.
    void parse();

    SymbolicExpr* expression_ = nullptr;
    StrArray* lines_ = nullptr;
};

}  // namespace qel
