/*
 * Compiles a formula's text into the caller's p-code. Each input name is bound to its register and
 * a Real scalar type; the text is then parsed, typed and generated in that order. The tree stays
 * owned by the formula after generation.
 */
#include "bench/kinds/realformula.h"

#include "engine/exprgen.h"
#include "engine/pcode.h"
#include "engine/registertable.h"
#include "expr/exprnode.h"
#include "expr/symbolicexpr.h"
#include "model/inputterm.h"
#include "model/outputterm.h"
#include "runtime/classrecord.h"
#include "values/inferredtype.h"
#include "values/termsymtab.h"

namespace qel {

void RealFormula::genPCodeInto(PCode& code) {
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
    // Read after generation, so that the first output names the register holding the root's
    // result.
    if (numOutputs() > 0) outputAt(1)->qdcReg(root->qdcReg());
}

QEL_DEFINE_CLASS(RealFormula, nullptr);

}  // namespace qel
