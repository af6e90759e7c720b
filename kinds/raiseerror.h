#pragma once

// Raise Error: raises an error of the program's own, with its code as the number and
// its message as the text, as a failing built-in operation would. "Code" and
// "Message" inputs feed the two settings.

#include <cstdint>

#include "kinds/componentset.h"
#include "kinds/flowmark.h"

namespace qel {

class CString;
class Int;

class RaiseError : public WithComponents<FlowMark> {
    QEL_CLASS(RaiseError, FlowMark)
public:
    Object* initialize() override;
    PropertyList* createPropertyList() override;

    // A 16-bit number: a wider one keeps its low 16 bits.
    std::int32_t errorCode() const;
    RaiseError* errorCode(std::int32_t code);
    const char* errorMsg() const;
    RaiseError* errorMsg(const char* text);

    // Never returns: an empty message raises "User Generated Error".
    void execute() override;
    // The menu's template writes "code" in the implementation block.
    void getComponentFrom(const char* name, Stream* reader) override;

private:
    Int* code_ = nullptr;
    CString* message_ = nullptr;
};

}  // namespace qel
