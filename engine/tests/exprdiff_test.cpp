// Random formulas over typed and untyped inputs: the tree evaluator, typed p-code and
// generic p-code run on the engine must agree on the value text or the error number,
// but for the differences typed code makes by design (engine/README.md, Formula code).

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "engine/exprgen.h"
#include "engine/pcode.h"
#include "engine/pcodeop.h"
#include "engine/registertable.h"
#include "engine/tests/pcodeenginetesting.h"
#include "expr/tests/evalfixture.h"
#include "runtime/qdc.h"
#include "runtime/qdcrecord.h"
#include "values/inferredtype.h"

namespace qel {
namespace {

// A random formula of scalar operators, functions and the triadic operator over the
// inputs and a few literals.
class ScalarFormulaMaker {
public:
    explicit ScalarFormulaMaker(unsigned seed) : rng_(seed) {}

    std::string formula() { return term(pick(4) + 1); }
    int pick(int n) { return static_cast<int>(rng_() % static_cast<unsigned>(n)); }

private:
    std::string term(int depth) {
        static const char* const leaves[] = {"a", "b", "r", "y", "u", "v", "3", "2.5", "0"};
        static const char* const binary[] = {"+", "-", "*", "/", "^", " MOD ", " DIV ",
                                             "<", ">=", "==", "~=", " AND ", " OR "};
        static const char* const unary[] = {"abs", "sqrt", "sin", "log", "exp", "floor", "round",
                                            "intPart", "fracPart", "signof", "bitCmpl", "sum", "mean", "totSize"};
        if (depth == 0) return leaves[pick(std::size(leaves))];
        switch (pick(6)) {
        case 5: return "v[" + term(depth - 1) + "]";
        case 0: return "-" + term(depth - 1);
        case 1: return std::string(unary[pick(std::size(unary))]) + "(" + term(depth - 1) + ")";
        case 2: return "(" + term(depth - 1) + " ? " + term(depth - 1) + " : " + term(depth - 1) + ")";
        default: return "(" + term(depth - 1) + binary[pick(std::size(binary))] + term(depth - 1) + ")";
        }
    }

    std::mt19937 rng_;
};

struct Input {
    const char* name;
    InferredType* (*type)();
    QDC* value = nullptr;  // owned by the test until handed to a register
};

// Values at the edges of each kind: zero, the Int32 limits, a product past them, a
// Real that overflows when squared, an array whose sum overflows.
const std::int32_t intValues[] = {0, 1, -3, 7, 46341, 2147483647, -2147483647};
const double realValues[] = {0, 2.5, -1.5, 0.1, 1e300};
QDC* (*const arrays[])() = {
    [] {
        const double v[] = {1, 2.5, -3};
        return qdcCreateDouble1DArray(3, v);
    },
    [] {
        const double v[] = {1e300, 1e300};
        return qdcCreateDouble1DArray(2, v);
    },
};

class ExprDiffTest : public PCodeEngineTest {
protected:
    void TearDown() override {
        PCodeEngineTest::TearDown();
        for (PCode* code : formulaCodes_) code->free();
        scope->free();
    }

    // "Type text" of the result, or "error N".
    static std::string outcome(const std::string& text) {
        if (text.rfind("error ", 0) != 0) return text;
        return text.substr(0, text.find(':'));
    }

    std::string treeOutcome(std::int16_t mode, std::int16_t unit, const std::string& formula,
                            const std::vector<Input>& inputs) {
        TrigScope trig(unit);
        EvalNames names;
        for (const Input& in : inputs) names.set(in.name, Container::makeContainerWrapperFor(qdcCopy(in.value)));
        return outcome(evaluated(mode, formula.c_str(), names.table()));
    }

    std::string pcodeOutcome(std::int16_t mode, std::int16_t unit, const std::string& formula,
                             const std::vector<Input>& inputs, bool genericOnly) {
        ModeScope m(mode);
        PCode* code = PCode::new_();
        formulaCodes_.push_back(code);
        TermSymTab* types = TermSymTab::new_();
        RegisterTable regs;
        std::vector<std::int32_t> inputRegs;
        for (const Input& in : inputs) {
            types->atNamePutValueOwnedDirty(in.name, in.type(), 1, 0);
            inputRegs.push_back(code->nextQDCVar());
            regs.atNamePutValue(in.name, inputRegs.back());
        }
        Object* tree = nullptr;
        std::string out;
        escGuard(
            [&] {
                tree = SymbolicExpr::parseIsIOAllowGuzinta(formula.c_str(), false, true);
                auto* root = static_cast<ExprNode*>(tree);
                root->inferTypesWith(types);
                ExprGen(*code, regs).genericOnly(genericOnly).genPCodeInto(root);
            },
            [&](int n) {
                out = "generate error " + std::to_string(n);
                errClear();
            });
        types->free();
        if (out.empty()) {
            code->emit({static_cast<PCodeWord>(PCodeOp::call_return)});
            code->allocLocalStorage();
            ScriptedDevice* main = device("Main");
            main->mode = unit;
            host.codes[main] = code;
            RegisterFiles files = code->setStoragePtrsRealLongQdcByte();
            for (std::size_t i = 0; i < inputs.size(); ++i) files.qdcs[inputRegs[i]] = qdcCopy(inputs[i].value);
            events.clear();
            start(main);
            run(RunMode::Continue);
            const std::string& last = events.back();
            if (last.rfind("-> error ", 0) == 0) {
                out = last.substr(3);
            } else {
                Owned<Container> result(Container::makeContainerWrapperFor(
                    qdcCopy(files.qdcs[static_cast<ExprNode*>(tree)->qdcReg()])));
                out = valueText(result.get());
            }
        }
        if (tree) tree->free();
        return out;
    }

    EvalScope* scope = EvalScope::new_();
    ScopeAsRoot root{scope};

private:
    std::vector<PCode*> formulaCodes_;
};

INSTANTIATE_TEST_SUITE_P(Dispatch, ExprDiffTest, ::testing::Values(engineBuilds[0], engineBuilds[3]), buildName);

// Where typed code may answer otherwise: after an overflow the tree evaluator raises
// (typed arithmetic checks none, so its answer is whatever followed), and on a Real out
// of the Int32 range handed to an integer function (typed code's conversion instruction
// raises the range error, the function's own conversion the conversion error).
bool typedMayDiffer(const std::string& tree, const std::string& typed) {
    return tree == "error 514" || tree == "error 911" || (tree == "error 464" && typed == "error 403");
}

TEST_P(ExprDiffTest, RandomScalarFormulasAgreeAcrossTheEvaluators) {
    ScalarFormulaMaker maker(2025);
    for (int i = 0; i < 400; ++i) {
        const std::string formula = maker.formula();
        std::vector<Input> inputs = {
            {"a", &InferredType::newIntScalar, qdcCreateLongScalar(intValues[maker.pick(std::size(intValues))])},
            {"b", &InferredType::newIntScalar, qdcCreateLongScalar(intValues[maker.pick(std::size(intValues))])},
            {"r", &InferredType::newRealScalar, qdcCreateDoubleScalar(realValues[maker.pick(std::size(realValues))])},
            {"y", &InferredType::newRealScalar, qdcCreateDoubleScalar(realValues[maker.pick(std::size(realValues))])},
            {"u", &InferredType::newAnyAny,
             maker.pick(2) ? qdcCreateLongScalar(intValues[maker.pick(std::size(intValues))])
                           : qdcCreateDoubleScalar(realValues[maker.pick(std::size(realValues))])},
            {"v", &InferredType::newRealArray1D, arrays[maker.pick(std::size(arrays))]()},
        };
        const auto unit = static_cast<std::int16_t>(maker.pick(3) + 1);
        for (std::int16_t mode : {COMPAT_4X, COMPAT_50}) {
            const std::string tree = treeOutcome(mode, unit, formula, inputs);
            const std::string generic = pcodeOutcome(mode, unit, formula, inputs, true);
            const std::string typed = pcodeOutcome(mode, unit, formula, inputs, false);
            std::string given;
            for (const Input& in : inputs) {
                Owned<Container> v(Container::makeContainerWrapperFor(qdcCopy(in.value)));
                given += std::string(" ") + in.name + "=" + valueText(v.get());
            }
            SCOPED_TRACE("mode " + std::to_string(mode) + " unit " + std::to_string(unit) + " " + formula + given);
            EXPECT_EQ(generic, tree);
            if (!typedMayDiffer(tree, typed)) {
                EXPECT_EQ(typed, tree);
            }
        }
        for (Input& in : inputs) qdcFree(in.value);
    }
}

// Fields read by name from a record input: the generic code reads the record held by
// the input itself, and what a read answered keeps its value when the record changes.
TEST_P(ExprDiffTest, RecordFieldReadsAgreeAcrossTheEvaluators) {
    struct Case {
        const char* formula;
        const char* expected;
    };
    const Case cases[] = {
        {"u.a * 2", "Real 3"},
        {"u.V[1:*]", "Real 20, 30"},
        {"x = u.v; u.v[0] = 5; x", "Real 10, 20, 30"},
        {"x = u.a; u.a = 4; x + u.a", "Real 5.5"},
        {"u.v[3]", "error 431"},
        {"u.nope", "error 405"},
        {"r.a", "error 440"},
        // An element of an array field: the index reads the field in place.
        {"u.v[1]", "Real 20"},
        {"x = u.v[1]; u.v[1] = 5; x + u.v[1]", "Real 25"},
        {"u.v[1] = u.v[1] + 1; u.v[1]", "Real 21"},
        {"x = u.v[2]; u = 1; x + u", "Real 31"},
        {"u.v[u.v[0] / 10]", "Real 20"},
        {"u.a[0]", "error 432"},
    };
    QDC* a = qdcCreateDoubleScalar(1.5);
    const double tens[] = {10, 20, 30};
    QDC* v = qdcCreateDouble1DArray(3, tens);
    QDC* fields[] = {a, v};
    const char* names[] = {"a", "v"};
    std::vector<Input> inputs = {
        {"u", &InferredType::newAnyAny, qdcCreateRecord(2, fields, names)},
        {"x", &InferredType::newAnyAny, qdcCreateDoubleScalar(0)},
        {"r", &InferredType::newRealScalar, qdcCreateDoubleScalar(2)},
    };
    qdcFree(a);
    qdcFree(v);
    for (const Case& c : cases) {
        for (std::int16_t mode : {COMPAT_4X, COMPAT_50}) {
            SCOPED_TRACE("mode " + std::to_string(mode) + " " + c.formula);
            EXPECT_EQ(treeOutcome(mode, 1, c.formula, inputs), c.expected);
            EXPECT_EQ(outcome(pcodeOutcome(mode, 1, c.formula, inputs, true)), c.expected);
            EXPECT_EQ(outcome(pcodeOutcome(mode, 1, c.formula, inputs, false)), c.expected);
        }
    }
    for (Input& in : inputs) qdcFree(in.value);
}

}  // namespace
}  // namespace qel
