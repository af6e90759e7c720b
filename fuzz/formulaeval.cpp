// Fuzz target of formula evaluation: the input is parsed with assignments allowed in
// every compatibility mode and evaluated by the tree evaluator over a small symbol
// table, and once more as the formula of a saved value. Bad input may raise numbered
// errors; it must never crash, hang or leak. The evaluation budget keeps each run
// small: a short input, a bounded tree, and no calls whose result size or effect
// comes from argument values (ramps, identity matrices, distributions) or reaches
// outside the process (panels, objects, the environment, help).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "expr/constantformula.h"
#include "expr/exprnode.h"
#include "expr/funcnametable.h"
#include "expr/symbolicexpr.h"
#include "fuzz/quietruntime.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "values/compatmode.h"
#include "values/cstring.h"
#include "values/longint.h"
#include "values/real.h"
#include "values/termsymtab.h"

namespace qel {
namespace {

constexpr std::size_t longestInput = 512;
constexpr int mostNodes = 200;

bool outsideBudget(FuncCode code) {
    switch (code) {
    case FuncCode::RAMP: case FuncCode::LOGRAMP: case FuncCode::XRAMP: case FuncCode::XLOGRAMP:
    case FuncCode::IDENTITY: case FuncCode::MAGDIST: case FuncCode::LOGMAGDIST: case FuncCode::INIT:
    case FuncCode::RANDOMIZE: case FuncCode::FACTORIAL: case FuncCode::SHOWPANEL: case FuncCode::HIDEPANEL:
    case FuncCode::PANELPOSITION: case FuncCode::PANELSIZE: case FuncCode::LOCKPOSITION:
    case FuncCode::UNLOCKPOSITION: case FuncCode::SAVEPANELIMAGE: case FuncCode::CREATEOBJECT:
    case FuncCode::GETOBJECT: case FuncCode::GETENV: case FuncCode::HELP:
        return true;
    default: return false;
    }
}

bool withinBudget(const ExprNode* tree) {
    int nodes = 0;
    std::vector<const ExprNode*> pending{tree};
    while (!pending.empty()) {
        const ExprNode* n = pending.back();
        pending.pop_back();
        if (++nodes > mostNodes) return false;
        if (n->op() == ExprOp::FUNCTION && n->opStr())
            if (const FuncNameEntry* f = funcTableLookup(n->opStr()); f && outsideBudget(f->funcCode)) return false;
        if (n->sibling()) pending.push_back(n->sibling());
        if (const ExprNode* c = n->childNode()) pending.push_back(c);
    }
    return true;
}

TermSymTab* fixtureNames() {
    TermSymTab* names = TermSymTab::new_();
    names->atNamePutValueOwnedDirty("x", Real::new_()->realValue(2.5), 1, 0);
    names->atNamePutValueOwnedDirty("n", LongInt::new_()->longValue(-7), 1, 0);
    names->atNamePutValueOwnedDirty("s", CString::new_()->str("text"), 1, 0);
    names->atNamePutValueOwnedDirty("pin", nullptr, 1, 0);
    Real* a = Real::new_();
    a->numDims(1);
    a->curNumElements(4);
    for (int i = 0; i < 4; ++i) a->realValueAt(i * 1.5, i);
    names->atNamePutValueOwnedDirty("a", a, 1, 0);
    return names;
}

void evaluate(const char* text) {
    Object* parsed = nullptr;
    escGuard([&] { parsed = SymbolicExpr::parseIsIOAllowGuzinta(text, false, true); }, [](int) { errClear(); });
    auto* tree = dynamic_cast<ExprNode*>(parsed);
    if (tree && withinBudget(tree)) {
        TermSymTab* names = fixtureNames();
        escGuard(
            [&] {
                if (Container* value = tree->evalSingleExprWith(names)) value->free();
            },
            [](int) { errClear(); });
        escGuard(
            [&] {
                if (Container* value = evalConstantFormula(text)) value->free();
            },
            [](int) { errClear(); });
        names->free();
    }
    if (parsed) parsed->free();
}

}  // namespace
}  // namespace qel

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qel::startQuietRuntime();
    if (size > qel::longestInput) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (std::int16_t mode : {qel::COMPAT_3X, qel::COMPAT_4X, qel::COMPAT_50}) {
        qel::setCompatMode(mode);
        qel::evaluate(text.c_str());
    }
    qel::setCompatMode(qel::COMPAT_50);
    return 0;
}
