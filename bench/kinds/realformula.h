#pragma once

// A Formula with Real inputs as the compiler meets it, for the benchmarks of calls from
// compiled loops: its tree writes its code. Defined once in realformula.cpp.

#include <string>

#include "model/nportdev.h"
#include "runtime/owned.h"

namespace qel {

class RealFormula : public NPortDevice {
    QEL_CLASS(RealFormula, NPortDevice)
public:
    bool canGenOwnPCode() const override { return true; }
    void genPCodeInto(PCode& code) override;
    std::string text;
    Owned<Object> tree;
};

}  // namespace qel
