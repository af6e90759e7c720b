/*
 * Checks which type and shape inference gives a formula and whether the node also gets typed code,
 * in two compatibility modes. Each table row runs through the fixture: the formula is parsed,
 * inferred against a fresh table of input types, and the result turned into text such as
 * "Real/Scalar typed" for comparison. Names missing from that table can come from the evaluation
 * scope, which the later tests fill with declared variables and callable functions before they run
 * their rows. "Any/Any" is the expected text where inference settles on no type.
 */
#include <gtest/gtest.h>

#include <string>

#include "expr/tests/evalfixture.h"
#include "values/inferredtype.h"
#include "values/longint.h"
#include "values/real.h"

namespace qel {
namespace {

// A user function for inference: imported or not, with or without a data output.
class FakeCallee : public Object, public TypedCallee {
    QEL_CLASS(FakeCallee, Object)
public:
    // The defaults describe a function that is not imported and has no data output, so a test sets
    // just the field that its case is about.
    bool imported = false;
    InferredType* result = nullptr;  // not owned
    bool isImported() const override { return imported; }
    // Null stands for a function without a data output; the caller gets the bare pointer and the
    // object it points to stays with the test.
    InferredType* resultType() override { return result; }
};

QEL_DEFINE_CLASS(FakeCallee, nullptr);

// Builds the text the tables compare, type first, then shape. The suffix " typed" appears only if
// the node has typed code, so a row can tell a known type with typed code from one without it: "v
// == v" is expected as plain "Int32/Scalar", "r < v" as "Int32/Scalar typed".
std::string typeText(const ExprNode* node) {
    std::int16_t type = 0, shape = 0;
    node->inferredType()->queryUnionShape(type, shape);
    std::string out = std::string(Container::strForType(type)) + "/" + Container::strForShape(shape);
    return node->typedCode() ? out + " typed" : out;
}

class TypeInferenceTest : public ::testing::Test {
protected:
    // The inputs' types, as an object kind builds them from its pins.
    TermSymTab* inputTypes() {
        TermSymTab* types = TermSymTab::new_();
        // The types are handed to the table and not freed one by one; callers free only the table.
        auto put = [&](const char* name, InferredType* t) { types->atNamePutValueOwnedDirty(name, t, 1, 0); };
        put("a", InferredType::newIntScalar());
        put("b", InferredType::newIntScalar());
        put("r", InferredType::newRealScalar());
        put("y", InferredType::newRealScalar());
        put("v", InferredType::newRealArray1D());
        put("m", InferredType::newTypeShape(EVAL_REAL, SHAPE_ARRAY_2D));
        put("w", InferredType::newWaveform());
        put("c", InferredType::newComplexScalar());
        put("p", InferredType::newPComplexScalar());
        put("t", InferredType::newCStringScalar());
        put("u", InferredType::newAnyAny());
        return types;
    }

    std::string inferred(std::int16_t mode, const char* formula) {
        // The mode has to be in force before parsing and stay so through inference, since the same
        // formula may have a different result in each mode.
        ModeScope m(mode);
        auto* tree = static_cast<ExprNode*>(SymbolicExpr::parseIsIOAllowGuzinta(formula, false, true));
        TermSymTab* types = inputTypes();
        tree->inferTypesWith(types);
        const ExprNode* last = tree;
        // For several statements the type of interest is that of the last one: "y = a; y" reports
        // the closing y, which shows what the assignment did to the name.
        if (tree->op() == ExprOp::STATEMENT_LIST)
            for (last = tree->childNode(); last->sibling(); last = last->sibling()) {}
        // The text is taken before the tree is freed, because last points into it.
        std::string out = typeText(last);
        types->free();
        tree->free();
        return out;
    }

    void expectAll(std::initializer_list<FormulaCase> cases) {
        // Each row builds its own type table, so a name retyped by an assignment in one row is
        // back to its input type in the next. The scope, in contrast, is shared by the rows of a
        // test. Mode and formula are added to the message to identify the failing row.
        for (const FormulaCase& c : cases) EXPECT_EQ(inferred(c.mode, c.formula), c.expected) << c.mode << " " << c.formula;
    }

    // Must stay declared before root, which is initialized from it; members are initialized in
    // order of declaration.
    EvalScope* scope = EvalScope::new_();
    ScopeAsRoot root{scope};
    void TearDown() override { scope->free(); }
};

TEST_F(TypeInferenceTest, OperatorsByMode) {
    // The pairs with equal formulas pin down the mode differences: a/b of two Int32 inputs is
    // Int32 in 4.x but Real in 5.0, while DIV stays Int32 in both. Scalar with array is typed (r *
    // v), array with array is not (v + v).
    expectAll({
        {COMPAT_4X, "a/b", "Int32/Scalar typed"},
        {COMPAT_50, "a/b", "Real/Scalar typed"},
        {COMPAT_4X, "a DIV b", "Int32/Scalar typed"},
        {COMPAT_50, "a DIV b", "Int32/Scalar typed"},
        {COMPAT_4X, "1/2", "Real/Scalar typed"},
        {COMPAT_50, "1+2", "Int32/Scalar typed"},
        {COMPAT_50, "a - r", "Real/Scalar typed"},
        {COMPAT_50, "a ^ b MOD 3", "Int32/Scalar typed"},
        {COMPAT_50, "r * v", "Real/Array 1D typed"},
        {COMPAT_50, "w - 1", "Waveform/Array 1D typed"},
        {COMPAT_50, "v + v", "Any/Any"},
        {COMPAT_50, "c * a", "Complex/Scalar typed"},
        {COMPAT_50, "p / r", "PComplex/Scalar typed"},
        {COMPAT_50, "c ^ 2", "Any/Any"},
        {COMPAT_50, "c + p", "Any/Any"},
        {COMPAT_50, "r < v", "Int32/Scalar typed"},
        {COMPAT_50, "v == v", "Int32/Scalar"},
        {COMPAT_50, "a OR r", "Int32/Scalar typed"},
        {COMPAT_50, "a OR t", "Any/Any"},
        {COMPAT_50, "(a + 1)", "Int32/Scalar typed"},
        {COMPAT_50, "(nothere)", "Any/Any"},
        {COMPAT_50, "u + 1", "Any/Any"},
        {COMPAT_50, "\"x\"", "Text/Scalar typed"},
        {COMPAT_50, "(1, @2)", "PComplex/Scalar typed"},
        {COMPAT_50, "-a", "Any/Any"},
        {COMPAT_50, "(a ? 1 : 2)", "Any/Any"},
    });
}

TEST_F(TypeInferenceTest, BuiltInFunctions) {
    // Neighbouring rows mark the limits of each function: ramp is typed with one or three
    // arguments but not with two, and bitAnd takes scalars but not the array v. The nested
    // ifft(fft(w)) needs the Spectrum result of the inner call as the argument type of the outer
    // one.
    expectAll({
        {COMPAT_50, "abs(r)", "Any/Any"},
        {COMPAT_50, "abs(p)", "Real/Scalar typed"},
        {COMPAT_50, "floor(r)", "Real/Scalar typed"},
        {COMPAT_50, "floor(a)", "Any/Any"},
        {COMPAT_50, "re(w)", "Waveform/Array 1D typed"},
        {COMPAT_50, "im(c)", "Real/Scalar typed"},
        {COMPAT_50, "sqrt(a)", "Real/Scalar typed"},
        {COMPAT_50, "sin(v)", "Real/Array 1D typed"},
        {COMPAT_50, "cos(v)", "Any/Any"},
        {COMPAT_50, "bitCmpl(r)", "Int32/Scalar typed"},
        {COMPAT_50, "mean(w)", "Real/Scalar typed"},
        {COMPAT_50, "fft(w)", "Spectrum/Array 1D typed"},
        {COMPAT_50, "ifft(fft(w))", "Waveform/Array 1D typed"},
        {COMPAT_50, "totSize(v)", "Int32/Scalar typed"},
        {COMPAT_50, "totSize(t)", "Any/Any"},
        {COMPAT_50, "sort(v)", "Real/Array 1D typed"},
        {COMPAT_50, "sort(w, a)", "Waveform/Array 1D typed"},
        {COMPAT_50, "bitAnd(a, r)", "Int32/Scalar typed"},
        {COMPAT_50, "bitAnd(a, v)", "Any/Any"},
        {COMPAT_50, "ramp(a)", "Real/Array 1D typed"},
        {COMPAT_50, "ramp(a, 1, r)", "Real/Array 1D typed"},
        {COMPAT_50, "ramp(a, r)", "Any/Any"},
        {COMPAT_50, "nosuchfunction(a)", "Any/Any"},
    });
}

TEST_F(TypeInferenceTest, NamesSlicesAndAssignments) {
    // These names are absent from inputTypes(), so their types have to come from the scope. They
    // must be declared before expectAll() runs the rows that use them.
    scope->declared["dv"] = LongInt::new_()->longValue(1);
    scope->declared["darr"] = Real::new_()->numDims(1);
    expectAll({
        {COMPAT_50, "v[a]", "Real/Scalar typed"},
        {COMPAT_50, "w[1]", "Real/Scalar typed"},
        {COMPAT_50, "m[1, a]", "Real/Scalar typed"},
        {COMPAT_50, "v[1, 2]", "Any/Any"},
        {COMPAT_50, "v[1:2]", "Any/Any"},
        {COMPAT_50, "v[r < 1]", "Real/Scalar typed"},
        {COMPAT_50, "c[1]", "Any/Any"},
        {COMPAT_50, "dv + 1", "Int32/Scalar typed"},
        {COMPAT_4X, "dv + 1", "Real/Scalar typed"},
        {COMPAT_4X, "darr[0]", "Real/Scalar typed"},
        // In 4.x an assignment retypes its name for the statements after it.
        {COMPAT_4X, "y = a; y", "Int32/Scalar typed"},
        {COMPAT_4X, "y = a", "Int32/Scalar typed"},
        {COMPAT_50, "y = a; y", "Real/Scalar typed"},
        {COMPAT_50, "y = a", "Any/Any"},
        {COMPAT_4X, "y = v; y", "Real/Array 1D typed"},
        {COMPAT_4X, "y = v", "Any/Any"},
        {COMPAT_4X, "dv = a", "Int32/Scalar typed"},
        {COMPAT_4X, "dv = r", "Any/Any"},
        {COMPAT_50, "rec.f[a + 1]", "Any/Any"},
    });
    // The subscript of a record part is typed, the part itself is not.
    ModeScope m(COMPAT_50);
    auto* tree = static_cast<ExprNode*>(SymbolicExpr::parseIsIOAllowGuzinta("rec.f[a + 1]", false, false));
    TermSymTab* types = inputTypes();
    tree->inferTypesWith(types);
    // The root's second child is the part f with its subscripts; the first is the record.
    const ExprNode* slice = tree->childNode()->sibling();
    EXPECT_EQ(typeText(slice), "Any/Any");
    // Two levels down lies a + 1 itself: an Int32 input plus an integer literal, which is Int32 in
    // 5.0.
    EXPECT_EQ(typeText(slice->childNode()->childNode()), "Int32/Scalar typed");
    // Inferring again replaces every type without a leak.
    tree->inferTypesWith(types);
    // The table is freed only after the last inference that reads it.
    types->free();
    tree->free();
}

TEST_F(TypeInferenceTest, CallsOfUserFunctions) {
    FakeCallee* plain = FakeCallee::new_();
    FakeCallee* imported = FakeCallee::new_();
    imported->imported = true;
    FakeCallee* waveOut = FakeCallee::new_();
    waveOut->result = InferredType::newWaveform();
    scope->functions = {{"noOutputs", plain}, {"compiled", imported}, {"wave", waveOut}};
    // A call has no typed code of its own here, even where its type is known, but an operator
    // around it can still be typed: wave(1) is "Waveform/Array 1D", wave(1) * 2 is the same with "
    // typed".
    expectAll({
        {COMPAT_4X, "noOutputs(a)", "Real/Scalar"},
        {COMPAT_4X, "compiled(a)", "Any/Any"},
        {COMPAT_4X, "wave(1)", "Waveform/Array 1D"},
        {COMPAT_4X, "wave(1) * 2", "Waveform/Array 1D typed"},
    });
    // The callee does not own its result type, so the test frees it, and does so while waveOut,
    // through which it is reached, still exists.
    waveOut->result->free();
    for (Object* f : {static_cast<Object*>(plain), static_cast<Object*>(imported), static_cast<Object*>(waveOut)})
        f->free();
}

}  // namespace
}  // namespace qel
