#pragma once

// The open view of a Formula: the field of its expression. What the user types is
// stored into the object's own expression, which parses it and tells the object, so the
// program is changed (and compiled again) as the text is.

#include "editor/pvalueview.h"

namespace qel {

class SymExprField;

class PFormula : public PValueView {
    QEL_CLASS(PFormula, PValueView)
public:
    SymExprField* field() const;
    PackedPoint defaultExtent() override { return {120, 24}; }

protected:
    void install() override;
    DepObject* watchedPart() override;
    void refresh() override;
};

}  // namespace qel
