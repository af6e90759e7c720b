#pragma once

// The open views that edit an object's formulas in place: Set Field's left and right
// formulas ("Rec.gain = B*2") and If/Then/Else's conditions, one field per condition
// over the word "Else". What the user types is stored into the formula, which parses
// it; every edit marks the object modified. A formula that a control input sets is
// not typed into.

#include "editor/pvalueview.h"

namespace qel {

class SymExprField;

class PSetVal : public PValueView {
    QEL_CLASS(PSetVal, PValueView)
public:
    SymExprField* leftField() const;
    SymExprField* rightField() const;

protected:
    void install() override;
    void refresh() override;
};

class PIfElse : public PValueView {
    QEL_CLASS(PIfElse, PValueView)
public:
    int numFields() const;
    SymExprField* fieldAt(int i) const;

protected:
    void install() override;
    void refresh() override;
};

}  // namespace qel
