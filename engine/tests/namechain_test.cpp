#include <gtest/gtest.h>

#include <string>

#include "engine/exprgen.h"
#include "engine/pcode.h"
#include "engine/pcodeop.h"
#include "engine/registertable.h"
#include "engine/tests/pcodeenginetesting.h"
#include "expr/exprnode.h"
#include "expr/symbolicexpr.h"
#include "expr/tests/parsecase.h"
#include "model/declglobs.h"
#include "model/editorlinks.h"
#include "model/rootcontext.h"
#include "runtime/owned.h"
#include "runtime/qdc.h"
#include "values/compatmode.h"
#include "values/container.h"
#include "values/real.h"
#include "values/runsession.h"
#include "values/termsymtab.h"

namespace qel {
namespace {

RootContext* program = nullptr;

Container* real(const char* name, double v) {
    auto* value = static_cast<Container*>(static_cast<Real*>(Real::new_())->realValue(v));
    value->name(name);
    return value;
}

// A formula compiled in the scope of the program open in the workspace and run on the
// engine by the program's code: its names go through the program's name space.
class NameChainTest : public PCodeEngineTest {
protected:
    void SetUp() override {
        PCodeEngineTest::SetUp();
        program = static_cast<RootContext*>(RootContext::new_());
        processSession().program = program;
    }
    void TearDown() override {
        if (formula_) formula_->NPortDevice::context(nullptr);
        PCodeEngineTest::TearDown();
        if (tree_) tree_->free();
        DeclGlobs::reset();
        editorLinks() = EditorLinks{};
        program->free();
        program = nullptr;
    }

    void compile(const char* formula) {
        PCode* code = PCode::new_();
        RegisterTable regs;
        Owned<TermSymTab> types(TermSymTab::new_());
        tree_ = static_cast<ExprNode*>(SymbolicExpr::parseIsIOAllowGuzinta(formula, false, true));
        tree_->inferTypesWith(types.get());
        // The formula's object, inside the program, is the one running.
        formula_ = device("Formula");
        formula_->NPortDevice::context(program);
        code->emit({static_cast<PCodeWord>(PCodeOp::set_current_device), code->refer(formula_)});
        ExprGen(*code, regs).genPCodeInto(tree_);
        code->emit({static_cast<PCodeWord>(PCodeOp::call_return)});
        code->allocLocalStorage();
        main_ = context("Main", code);
        files_ = code->setStoragePtrsRealLongQdcByte();
    }

    // The formula's value after a run, or the error the run ended with.
    std::string runOnce() {
        events.clear();
        start(main_);
        run(RunMode::Continue);
        if (events.back() != "-> stop") return events.back();
        Owned<Container> result(Container::makeContainerWrapperFor(qdcCopy(files_.qdcs[tree_->qdcReg()])));
        return std::to_string(result->realValue());
    }

    ScriptedDevice* main_ = nullptr;
    ScriptedDevice* formula_ = nullptr;
    ExprNode* tree_ = nullptr;
    RegisterFiles files_{};
};

INSTANTIATE_TEST_SUITE_P(Dispatch, NameChainTest, ::testing::Values(engineBuilds[0], engineBuilds[3]), buildName);

TEST_P(NameChainTest, FormulasReadBuiltInConstantsAndGlobalsThroughTheChain) {
    ModeScope mode(COMPAT_50);
    DeclGlobs::declareVariableScope(real("g", 0), DeclGlobs::globalScope);
    DeclGlobs::setDeclaredVariableValue("g", real("g", 2));
    compile("g*10 + True");
    EXPECT_EQ(runOnce(), std::to_string(21.0));

    // The only global goes, its table with it; a new one under the same name must be
    // found again by the code that found the first.
    DeclGlobs::removeDeclaredVariableScope("g", DeclGlobs::globalScope);
    DeclGlobs::declareVariableScope(real("G", 0), DeclGlobs::globalScope);
    DeclGlobs::setDeclaredVariableValue("g", real("g", 5));
    EXPECT_EQ(runOnce(), std::to_string(51.0));

    DeclGlobs::unSetAllDeclaredVars();
    EXPECT_EQ(runOnce(), "-> error 445");
}

}  // namespace
}  // namespace qel
