#pragma once

// The value field of the constants and of many dialogs: what the user types is
// evaluated as an expression before it is stored, so a field takes arithmetic, a complex
// number in parentheses or a variable's name and keeps the resulting value. An
// expression that does not evaluate is reported at once and leaves the value as it was.

#include <string>

#include "editor/genfield.h"

namespace qel {

class CXField : public GenField {
    QEL_CLASS(CXField, GenField)
public:
    bool acceptWillEvaluate() const override { return true; }
    HomoField* accept() override { return acceptEvaluating(true); }
    void parseNewStringAt(const char*, int) override { acceptEvaluating(false); }
    // Evaluates the edit text into it; with store, accepts it as any field does.
    CXField* acceptEvaluating(bool store);
    // The value of text as this field's model shows it: "(a,b)" for a list, else the
    // scalar's text. Raises the expression's error, or 410 for an array.
    std::string parseit(std::string text);
};

}  // namespace qel
