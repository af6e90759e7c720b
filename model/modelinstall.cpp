/*
 * Gives formulas small functions that read the program and run state when called, so they see the
 * state of that moment and not a copy from start-up.
 */
#include "model/modelinstall.h"

#include "expr/exprnode.h"
#include "expr/symbolicexpr.h"
#include "model/contextpanels.h"
#include "model/editorlinks.h"
#include "model/modelsession.h"
#include "model/nportdev.h"
#include "model/runcontrol.h"
#include "values/runsession.h"

namespace qel {

void installModel() {
    ExprNode::setWorkspaceHooks([]() -> Object* { return runSession().program; }, [] { return isRunning(); });
    // Starts from the hooks in force and replaces three, so the others survive.
    FormulaHooks formulas = SymbolicExpr::formulaHooks();
    formulas.programLoading = [] { return modelSession().loadingProgram; };
    formulas.programRunning = [] { return isRunning(); };
    formulas.force50 = [] { return modelSession().force50; };
    SymbolicExpr::setHooks(formulas);
    installContextPanels();
}

}  // namespace qel
