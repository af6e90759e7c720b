#pragma once

// What a function tells each formula node and object bound to it when it goes or is
// renamed: the caller drops the binding and looks its name up again at its next call.

namespace qel {

class SymFuncCaller {
public:
    virtual void unbindFromSymFunc() = 0;

protected:
    ~SymFuncCaller() = default;
};

}  // namespace qel
