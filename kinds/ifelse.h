#pragma once

// If/Then/Else: tests its conditions, expressions over its data inputs, in order. The
// first whose value is non-zero sends that value out of its own output ("Then", then
// "Else If"), and only that output fires; when none is, the last output ("Else")
// fires with the last condition's value.

#include <cstdint>
#include <vector>

#include "model/nportsym.h"

namespace qel {

class Container;
class SymbolicExpr;

class IfElse : public NPortSym {
    QEL_CLASS(IfElse, NPortSym)
public:
    Object* free() override;
    PropertyList* createPropertyList() override;
    bool hasImplementation() const override { return false; }
    bool hasConditionalOutputs() const override { return true; }

    // The condition texts, refilled on each call; the list stays the object's.
    StrArray* cases();
    // Appends one condition per line and frees the list.
    IfElse* cases(StrArray* lines);
    // A condition parsed without raising: a syntax error shows when the object compiles.
    IfElse* addExprAt(const char* text, int index);
    // Replaces the first condition's text (the function browser's boxes).
    IfElse* function(const char* text);
    // A data input, unlocked and optional, for each argument of the function the first
    // condition calls.
    void configurePinout();
    int numConditions() const { return static_cast<int>(conditions_.size()); }
    SymbolicExpr* conditionAt(int i) const { return conditions_.at(static_cast<std::size_t>(i)); }

    // Each condition's output carries the condition's type; Else the last one's.
    NPortDevice* inferTypes() override;
    // The 3.x mode: evaluates the conditions in order; only the output that fired
    // carries a value and propagates.
    void execute() override;
    NPortDevice* propagate(InterpThread* thread) override;
    // Only the output that fired in the last run.
    void queryOutputPinsState(std::uint8_t* fired) const override;

    bool canGenOwnPCode() const override { return true; }
    void genPCodeIntoWithGuards(PCode& code, const std::vector<std::int32_t>& guards) override;
    // The implementation block's "expr" appends a condition, as older files have it.
    void getComponentFrom(const char* name, Stream* reader) override;

private:
    // A condition's value: true for non-zero, false for zero or none; a value that is
    // neither raises 631.
    bool isTrue(const SymbolicExpr* condition, Container* value);

    std::vector<SymbolicExpr*> conditions_;
    StrArray* caseTexts_ = nullptr;
    std::int16_t fired_ = -1;
};

}  // namespace qel
