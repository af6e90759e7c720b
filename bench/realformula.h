#pragma once

// A Formula with Real inputs as the compiler meets it, for the benchmarks of calls from
// compiled loops. Each source that includes it has a copy of its own, so that the
// benchmarks still link as one program.

#include <string>

#include "engine/exprgen.h"
#include "engine/pcode.h"
#include "engine/registertable.h"
#include "expr/exprnode.h"
#include "expr/symbolicexpr.h"
#include "model/inputterm.h"
#include "model/nportdev.h"
#include "model/outputterm.h"
#include "runtime/classrecord.h"
#include "runtime/owned.h"
#include "values/inferredtype.h"
#include "values/termsymtab.h"

namespace qel {
namespace {

// Its tree writes its code.
class RealFormula : public NPortDevice {
    QEL_CLASS(RealFormula, NPortDevice)
public:
    bool canGenOwnPCode() const override { return true; }
    void genPCodeInto(PCode& code) override {
        code.emit({static_cast<PCodeWord>(PCodeOp::set_current_device), code.refer(this)});
        RegisterTable registers;
        Owned<TermSymTab> types(TermSymTab::new_());
        for (std::int16_t n = 1; n <= numInputs(); ++n) {
            registers.atNamePutValue(inputAt(n)->name(), inputAt(n)->qdcReg());
            types->atNamePutValueOwnedDirty(inputAt(n)->name(), InferredType::newRealScalar(), 1, 0);
        }
        tree = Owned<Object>(SymbolicExpr::parseIsIOAllowGuzinta(text.c_str(), false, true));
        auto* root = static_cast<ExprNode*>(tree.get());
        root->owningNPort(this);
        root->inferTypesWith(types.get());
        ExprGen(code, registers).genPCodeInto(root);
        if (numOutputs() > 0) outputAt(1)->qdcReg(root->qdcReg());
    }
    std::string text;
    Owned<Object> tree;
};
QEL_DEFINE_CLASS(RealFormula, "");

}  // namespace
}  // namespace qel
