#pragma once

// The field of a formula's expression: the typed text is stored into the expression,
// which parses it, and the expression tells its owner it changed, even when the text
// does not parse, so the owner can show the object as changed. A quiet field keeps a
// text that does not parse as typed and raises nothing: a modal dialog's field, whose
// text its owner takes at OK.

#include "editor/genfield.h"

namespace qel {

class SymExprField : public GenField {
    QEL_CLASS(SymExprField, GenField)
public:

    Container* defaultModel() const override;
    // Stores t into the expression; its parse error goes on to the caller.
    GenField* strAtPut(const char* t, int i) override;
    // The lines of a multi-line field parsed as one text.
    void doFullAccept() override;
    SymExprField* quiet(bool flag) {
        quiet_ = flag;
        return this;
    }

private:
    bool quiet_ = false;
};

}  // namespace qel
