#pragma once

// Set Field: copies the input whose name begins its left formula to its one output
// and, in the copy, replaces the part the left formula selects ("Rec.gain",
// "Rec[2].gain") with the value of its right formula ("B*2"); the input itself keeps
// what arrived. Both engines run it through its execute.

#include <cstdint>

#include "model/nportsym.h"

namespace qel {

class SymbolicExpr;

class SetValue : public NPortSym {
    QEL_CLASS(SetValue, NPortSym)
public:
    Object* initialize() override;
    Object* free() override;

    SymbolicExpr* expr1() const { return left_; }
    SymbolicExpr* expr2() const { return right_; }
    // The control input tagged with the formula's name, or nil.
    InputTerm* inputFor(const SymbolicExpr* formula) const;
    // Texts arriving on "Left Formula" and "Right Formula"; a syntax error is raised.
    void setExpr1();
    void setExpr2();

    StrArray* controlInputNames() const override;
    void configControlInputNamedAt(const char* name, std::int16_t n) override;
    void execute() override;
    void updateBecauseChangedAt(Object* sender, Change change, int index) override;

    // "expr1" and "expr2" blocks: the key, 1 and the text. A text that does not parse is
    // still written, after a caution; read, it is kept, after a caution.
    void saveImplementationToLevel(Stream* writer, int level) override;
    void getComponentFrom(const char* name, Stream* reader) override;

private:
    void setExprFrom(SymbolicExpr* formula);

    SymbolicExpr* left_ = nullptr;
    SymbolicExpr* right_ = nullptr;
};

}  // namespace qel
