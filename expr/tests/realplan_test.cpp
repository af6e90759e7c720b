#include "expr/realplan.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "expr/exprnode.h"
#include "expr/namescope.h"
#include "expr/tests/evalfixture.h"
#include "expr/tests/parsecase.h"
#include "runtime/classrecord.h"
#include "runtime/owned.h"
#include "runtime/testsupport/raised.h"
#include "values/complex.h"
#include "values/compatmode.h"
#include "values/cstring.h"
#include "values/declsymtab.h"
#include "values/int.h"
#include "values/longint.h"
#include "values/real.h"
#include "values/runsession.h"
#include "values/termsymtab.h"
#include "values/timestamp.h"

namespace qel {

// A context whose declared variables sit in a table, so that a name remembers where
// it found one, as the program model's contexts let it.
class DeclaringScope : public Object, public NameScope {
    QEL_CLASS(DeclaringScope, Object)
public:
    Object* initialize() override {
        Object::initialize();
        vars = DeclSymTab::new_();
        return this;
    }
    Object* free() override {
        vars->free();
        return Object::free();
    }
    bool findClosestItemNamedInto(const char* name, NsItem* item) override {
        *item = NsItem{};
        const int i = vars->offsetOfNameEvenIfNotSet(name);
        if (i < 0) return false;
        *item = {vars->valueAtOffset(i), NS_CONTEXT_DECLARED, vars->setYetAtOffset(i) != 0, true, true};
        return true;
    }
    Container* findClosestVariableWithNameNotSetYetFound(const char* name, bool* notSetYet, bool* found) override {
        const int i = vars->offsetOfNameEvenIfNotSet(name);
        *found = i >= 0;
        *notSetYet = *found && !vars->setYetAtOffset(i);
        return *found && !*notSetYet ? vars->valueAtOffset(i) : nullptr;
    }
    // Converted to the declared type as the model's contexts convert; the check is
    // given a copy, since the value stays the caller's when it raises.
    bool setClosestDeclaredVariable(const char* name, Container* value) override {
        if (!vars->nameExistsEvenIfNotSet(name)) return false;
        vars->atNamePutValue(name, vars->declaredVarMatches(name, static_cast<Container*>(value->copy())));
        value->free();
        return true;
    }
    Object* symFuncNamed(const char*) override { return nullptr; }
    Container* declaredValueOf(const char* name) override { return vars->atName(name); }
    DeclSymTab* closestDeclaringTable(const char* name, bool) override {
        return vars->nameExistsEvenIfNotSet(name) ? vars : nullptr;
    }

    DeclSymTab* vars = nullptr;
};
QEL_DEFINE_CLASS(DeclaringScope, nullptr);

namespace {

Container* real(double v) { return Real::new_()->realValue(v); }
Container* int32(std::int32_t v) { return LongInt::new_()->longValue(v); }
Container* int16(std::int16_t v) { return Int::new_()->shortValue(v); }
Container* complex(double re, double im) { return Complex::new_()->complexValue(re, im); }
Container* text(const char* t) { return CString::new_()->str(t); }
Container* realArray(std::initializer_list<double> items) {
    Real* a = Real::new_();
    a->numDims(1);
    a->curNumElements(static_cast<std::int32_t>(items.size()));
    int i = 0;
    for (double v : items) a->realValueAt(v, i++);
    return a;
}
Container* named(Container* value, const char* name) { return value->name(name); }
Container* stamp(double v) { return TimeStamp::new_()->realValue(v); }

// A value's type, name, changes counted and every bit of its data (its text where it
// holds texts).
std::string snapshot(const Container* value) {
    if (!value) return "nil";
    std::string out = std::string(value->typeStr()) + " '" + value->name() + "' #" +
                      std::to_string(value->changeCount()) + " " + valueText(value) + " [";
    const QDC* q = value->qdp();
    if (q && q->vs && !q->vs->hasIndirect && q->data) {
        const auto* bytes = static_cast<const unsigned char*>(q->data);
        char hex[4];
        for (std::int32_t k = 0; k < value->rawBitsSize(); ++k) {
            std::snprintf(hex, sizeof hex, "%02x", bytes[k]);
            out += hex;
        }
    }
    return out + "]";
}

struct Binding {
    const char* name;
    std::function<Container*()> make;  // nil: a declaration with no value yet
};

struct PlanCase {
    const char* formula;
    std::vector<Binding> inputs;    // the formula's table
    std::vector<Binding> declared;  // the context's declared variables
    int planned;                    // turns the plan computes (the first finds the names)
};

// Runs the formula four turns in the mode, through the plan when run (and it answers)
// or always through the tree evaluator, and lists what each turn answered, raised and
// left in every variable.
std::vector<std::string> turns(std::int16_t mode, const PlanCase& c, bool plan, int* planned) {
    ModeScope scope(mode);
    Owned<DeclaringScope> context(static_cast<DeclaringScope*>(DeclaringScope::new_()));
    ScopeAsRoot root(context.get());
    for (const Binding& b : c.declared)
        context->vars->addNameValueOwnedSetYetIsOverWritable(b.name, b.make ? b.make() : real(0), 1, b.make != nullptr, 1);
    EvalNames names;
    for (const Binding& b : c.inputs) names.set(b.name, b.make());
    ParseOutcome parsed = parseWith({mode, false, true}, c.formula);
    Owned<Object> tree(parsed.tree);
    auto* node = dynamic_cast<ExprNode*>(tree.get());
    std::unique_ptr<RealPlan> fast = plan && node ? RealPlan::of(node) : nullptr;
    Owned<Container> last;  // as the formula keeps its answer
    std::vector<std::string> out;
    for (int turn = 0; turn < 4; ++turn) {
        std::string line;
        const Raised r = raised([&] {
            if (fast && fast->run(names.table(), last.get())) {
                ++*planned;
                line = "answer " + snapshot(last.get());
                return;
            }
            Container* value = node->evalSingleExprInto(names.table(), last.get());
            if (value != last.get()) last.reset(value);
            line = "answer " + snapshot(value);
        });
        if (r.code) line = "error " + std::to_string(r.code) + ": " + r.message;
        for (const std::string& info : errorInfoLines()) line += "|" + info;
        errClear();
        for (const Binding& b : c.declared) {
            const int i = context->vars->offsetOfNameEvenIfNotSet(b.name);
            line += std::string(" | ") + b.name + (context->vars->setYetAtOffset(i) ? " " : " unset ") +
                    snapshot(context->vars->valueAtOffset(i));
        }
        for (const Binding& b : c.inputs) line += std::string(" | ") + b.name + " " + snapshot(names.at(b.name));
        out.push_back(line);
    }
    return out;
}

TEST(RealPlan, AnswersStoresAndRaisesAsTheTreeEvaluator) {
    auto r = [](double v) { return [v] { return real(v); }; };
    const std::vector<PlanCase> cases = {
        {"x = x*0.5 + i", {{"i", r(2)}}, {{"x", r(3)}}, 3},
        {"x*0.5 + i", {{"i", r(2)}}, {{"x", r(3)}}, 3},
        {"x = (x - i) / 4 - (i*i)", {{"i", r(-2.5)}}, {{"x", r(1e-300)}}, 3},
        {"x = 0.1 + 0.2 + x", {}, {{"x", r(-0.0)}}, 3},
        {"x = i", {{"i", r(-0.0)}}, {{"x", r(7)}}, 3},
        {"i = i*2 + x", {{"i", r(1)}}, {{"x", r(3)}}, 3},
        {"y = x + i", {{"i", r(1)}}, {{"x", r(3)}, {"y", r(0)}}, 3},
        {"x = x*0.5 + i", {{"i", [] { return named(real(2), "i"); }}}, {{"x", r(3)}}, 3},
        // Raised where the tree evaluator raises, with nothing stored: 511 on the third
        // turn, 911 on the second.
        {"x = x - 1 + 0/(x - 1)", {}, {{"x", r(3)}}, 1},
        {"x = x * 1e200", {}, {{"x", r(3)}}, 0},
        {"x = x / (i - i)", {{"i", r(2)}}, {{"x", r(3)}}, 0},
        {"x = x + i", {{"i", r(1)}}, {{"x", nullptr}}, 0},
        {"x = x + k", {{"i", r(1)}}, {{"x", r(3)}}, 0},
        {"z = x + i", {{"i", r(1)}}, {{"x", r(3)}}, 0},
        // A constant or a name right of each operator; such a name as a zero divisor (0/0
        // is no infinity: 511 on the third turn) and overflowing (911 on the second).
        {"x = 2 - x / i - 0.5 * i", {{"i", r(4)}}, {{"x", r(3)}}, 3},
        {"x = x - 1 + 0 * (x / x)", {}, {{"x", r(2)}}, 1},
        {"x = x * i", {{"i", r(1e300)}}, {{"x", r(3)}}, 0},
        // Int32 operands: a pair computes as Int32 (truncating division, 514 past its
        // range, 511 for a zero divisor), one beside a Real as its Real; an Int32 answer
        // is the tree evaluator's.
        {"x = x*0.5 + i", {{"i", [] { return int32(7); }}}, {{"x", r(3)}}, 3},
        {"x*0.5 + 1", {}, {{"x", r(3)}}, 3},
        {"x = i/2*x - 1", {{"i", [] { return int32(7); }}}, {{"x", r(3)}}, 3},
        {"x = i*i*x", {{"i", [] { return int32(70000); }}}, {{"x", r(3)}}, 0},
        {"x = x + i/(i - 7)", {{"i", [] { return int32(7); }}}, {{"x", r(3)}}, 0},
        {"i + 1", {{"i", [] { return int32(7); }}}, {}, 3},
        {"x = i*i - i", {{"i", [] { return int32(7); }}}, {{"x", r(3)}}, 0},
        // Operands the plan leaves to the tree evaluator.
        {"x = x*0.5 + i", {{"i", [] { return int16(-7); }}}, {{"x", r(3)}}, 0},
        {"x = x*0.5 + i", {{"i", [] { return complex(1, 2); }}}, {{"x", r(3)}}, 0},
        {"x = x*0.5 + i", {{"i", [] { return realArray({1, 2, 3}); }}}, {{"x", r(3)}}, 0},
        {"x = x + i", {{"i", [] { return text("4"); }}}, {{"x", r(3)}}, 0},
        {"x = x*0.5 + i", {{"i", [] { return stamp(5); }}}, {{"x", r(3)}}, 0},
        {"x = x*0.5 + i", {{"i", [] { return nullptr; }}}, {{"x", r(3)}}, 0},
        {"x = x*0.5 + i", {{"i", r(2)}}, {{"x", [] { return int16(3); }}}, 0},
        // Computed on doubles, stored by the assignment's conversion.
        {"x = x*0.5 + i", {{"i", r(2)}}, {{"x", [] { return int32(3); }}}, 3},
        {"x = i / 4", {{"i", r(10)}}, {{"x", [] { return int32(3); }}}, 3},
        {"x = i", {{"i", r(2)}}, {{"x", [] { return int16(3); }}}, 3},
        {"x = i", {{"i", r(2)}}, {{"x", [] { return complex(3, 4); }}}, 3},
        {"x = i * 2", {{"i", r(2)}}, {{"x", [] { return realArray({1, 2}); }}}, 0},
        {"x = i * 2", {{"i", r(2)}}, {{"x", [] { return text("s"); }}}, 3},
        // Built-in functions of a name or constant, bound at the tree's first turn: an
        // Int32 taken as its Real except by abs; a value the function raises on, hands
        // to the maths hook or answers as no finite Real is the tree evaluator's.
        {"x = abs(x) + i", {{"i", r(2)}}, {{"x", r(-3)}}, 3},
        {"sqrt(x) + 1", {}, {{"x", r(3)}}, 3},
        // exp overflows on the fourth turn, and on the third below.
        {"x = exp(x)*log(i) - log10(2) + sqr((i))", {{"i", r(2)}}, {{"x", r(0.5)}}, 2},
        {"sqrt(i)*2", {{"i", [] { return int32(7); }}}, {}, 3},
        {"abs(i) + 1", {{"i", [] { return int32(-7); }}}, {}, 0},
        {"abs(i) + 1.5", {{"i", [] { return int32(-7); }}}, {}, 0},
        {"x = sqrt(x - 4) + 1", {}, {{"x", r(3)}}, 0},
        {"1 + sqrt(x)", {}, {{"x", r(-4)}}, 0},
        {"log(x) + 1", {}, {{"x", r(0)}}, 0},
        {"log10(i) + 1", {{"i", [] { return int32(-1); }}}, {}, 0},
        {"x = exp(x) + 1", {}, {{"x", r(3)}}, 1},
        {"exp(x) + 1", {}, {{"x", r(-1000)}}, 0},
        {"sqrt(x, 2) + 1", {}, {{"x", r(3)}}, 0},
        {"abs(x) + 1", {}, {{"x", [] { return realArray({-1, 2}); }}}, 0},
        {"abs(x) + 1", {}, {{"x", [] { return complex(3, 4); }}}, 0},
        // Shapes the plan does not take.
        {"x = -x + i", {{"i", r(2)}}, {{"x", r(3)}}, 0},
        {"sqrt(x)", {}, {{"x", r(3)}}, 0},
        {"(abs(x)) ", {}, {{"x", r(3)}}, 0},
        {"round(x) + 1", {}, {{"x", r(3)}}, 0},
        {"x = x + 1; x * i", {{"i", r(2)}}, {{"x", r(3)}}, 0},
    };
    for (std::int16_t mode : {COMPAT_3X, COMPAT_4X, COMPAT_50}) {
        for (const PlanCase& c : cases) {
            int planned = 0, none = 0;
            const std::vector<std::string> general = turns(mode, c, false, &none);
            const std::vector<std::string> fast = turns(mode, c, true, &planned);
            EXPECT_EQ(fast, general) << c.formula << " in mode " << mode;
            // 5.0 mode looks every name up.
            EXPECT_EQ(planned, mode == COMPAT_50 ? 0 : c.planned) << c.formula << " in mode " << mode;
        }
    }
}

// The trigonometric functions take their argument in the unit in force when they run.
TEST(RealPlan, TrigonometricStepsComputeInTheAngleUnitInForce) {
    const PlanCase c{"x = sin(x) + cos(i) - tan(0.5)", {{"i", [] { return int32(30); }}}, {{"x", [] { return real(60); }}}, 3};
    const std::int16_t kept = runSession().angleUnit;
    for (const std::int16_t unit : {1, 2, 3}) {
        runSession().angleUnit = unit;
        int planned = 0, none = 0;
        const std::vector<std::string> general = turns(COMPAT_3X, c, false, &none);
        const std::vector<std::string> fast = turns(COMPAT_3X, c, true, &planned);
        EXPECT_EQ(fast, general) << "unit " << unit;
        EXPECT_EQ(planned, c.planned) << "unit " << unit;
    }
    runSession().angleUnit = kept;
}

}  // namespace
}  // namespace qel
