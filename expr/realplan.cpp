#include "expr/realplan.h"

#include <cerrno>
#include <cmath>
#include <functional>
#include <type_traits>

#include "expr/exprnode.h"
#include "expr/funcnametable.h"
#include "expr/namescope.h"
#include "expr/smplnode.h"
#include "runtime/classrecord.h"
#include "runtime/qdc.h"
#include "values/compatmode.h"
#include "values/container.h"
#include "values/declsymtab.h"
#include "values/longint.h"
#include "values/functable.h"
#include "values/real.h"
#include "values/runsession.h"
#include "values/scalararith.h"
#include "values/termsymtab.h"
#include "values/trigmode.h"

namespace qel {

namespace {

// Deeper operands take the tree evaluator.
constexpr int maxHeight = 16;
constexpr int maxSteps = 64;

bool isArith(ExprOp op) {
    return op == ExprOp::ADD || op == ExprOp::SUBTRACT || op == ExprOp::MULTIPLY || op == ExprOp::DIVIDE;
}

// Only the fast-path class itself computes the way a step does.
bool isSmpl(const Object* node) { return node && node->class_() == SmplNode::classRecord(); }

// The answer the tree evaluator would set in place: a scalar Real holding a double,
// neither an alternate nor holding any, that bears no name of its own (its name is then
// its class's; nameless when that is known already).
bool isPlainSpare(Container* spare, const ClassRecord* real, bool nameless) {
    if (!spare || spare->class_() != real || spare->alternates() || spare->isAlternate()) return false;
    const QDC* q = spare->qdp();
    return q && q->vs && q->vs->kind == QEL_DOUBLE && q->data && (nameless || spare->name() == real->className());
}

// The built-in functions a step computes, each as the Real class computes it; those
// but abs take an Int32 as its Real.
bool isPlannedFunction(FuncCode code) {
    switch (code) {
    case FuncCode::ABS: case FuncCode::SQRT: case FuncCode::EXP: case FuncCode::LOG: case FuncCode::LOG10:
    case FuncCode::SIN: case FuncCode::COS: case FuncCode::TAN:
        return true;
    default: return false;
    }
}

// False where the Real class would raise, hand a domain or range error to the maths
// hook, or answer other than a finite Real: the tree evaluator then decides.
bool computeFunction(FuncCode code, double x, double* answer) {
    if (!std::isfinite(x)) return false;
    errno = 0;
    double r = 0;
    switch (code) {
    case FuncCode::ABS: r = std::fabs(x); break;
    case FuncCode::SQRT: r = std::sqrt(x); break;
    case FuncCode::EXP: r = std::exp(x); break;
    case FuncCode::LOG: case FuncCode::LOG10:
        if (!(x > 0)) return false;
        r = code == FuncCode::LOG ? std::log(x) : std::log10(x);
        break;
    default: {
        const double toRadians = trigFactorToRadians(runSession().angleUnit);
        if (toRadians != 1) x *= toRadians;
        r = code == FuncCode::SIN ? std::sin(x) : code == FuncCode::COS ? std::cos(x) : std::tan(x);
    }
    }
    if (errno != 0 || !std::isfinite(r)) return false;
    *answer = r;
    return true;
}

// Two Reals whose result stays in range, computed into the first: true.
// False for anything else (an Int32, a zero divisor, a result out of range), which goes
// the general way.
template <bool divides, class Number, class Op>
[[gnu::always_inline]] inline bool realPair(Number& x, const Number& v, Op op) {
    if (x.isInt || v.isInt || (divides && v.d == 0)) [[unlikely]]
        return false;
    const double r = op(x.d, v.d);
    if (std::isinf(r)) [[unlikely]]
        return false;
    x.d = r;
    return true;
}

// A name or a constant, maybe in parentheses: what a function step takes.
bool isLeaf(const ExprNode* node) {
    while (isSmpl(node) && node->op() == ExprOp::PAREN) node = node->childNode();
    if (!isSmpl(node)) return false;
    const ExprOp op = node->op();
    return op == ExprOp::NAMECONST || op == ExprOp::REALCONST || op == ExprOp::INTCONST;
}

}  // namespace

std::unique_ptr<RealPlan> RealPlan::of(ExprNode* tree) {
    if (!tree) return nullptr;
    std::unique_ptr<RealPlan> plan(new RealPlan);
    plan->root_ = tree;
    plan->tableClass_ = TermSymTab::classRecord();
    plan->realClass_ = Real::classRecord();
    plan->int32Class_ = LongInt::classRecord();
    const ExprNode* value = tree;
    if (tree->op() == ExprOp::ASSIGN) {
        ExprNode* target = tree->childNode();
        if (!target || target->op() != ExprOp::NAMECONST || !target->opStr()) return nullptr;
        plan->target_ = target;
        value = target->sibling();
    }
    int highest = 0;
    if (!isSmpl(value) || !plan->lay(value, 0, highest)) return nullptr;
    // A function's own answer is a value of its argument's making, not a spare number.
    if (plan->steps_.back().op == ExprOp::FUNCTION) return nullptr;
    if (!plan->int32Constant_) plan->fuse();
    return plan;
}

void RealPlan::fuse() {
    const auto operatorAt = [&](std::size_t k) {
        const Kind kind = k < steps_.size() ? steps_[k].kind : Kind::Real;
        return kind == Kind::Add || kind == Kind::Subtract || kind == Kind::Multiply || kind == Kind::Divide
                   ? static_cast<int>(kind) - static_cast<int>(Kind::Add)
                   : -1;
    };
    for (std::size_t k = 0; k < steps_.size(); ++k) {
        const Step& s = steps_[k];
        const int op = operatorAt(k);
        if (op >= 0) {
            realSteps_.push_back({static_cast<RealKind>(static_cast<int>(RealKind::Add) + op), &s});
        } else if (const int next = operatorAt(k + 1); next >= 0 && (s.kind == Kind::Real || s.kind == Kind::Name)) {
            const RealKind first = s.kind == Kind::Real ? RealKind::AddReal : RealKind::AddName;
            realSteps_.push_back({static_cast<RealKind>(static_cast<int>(first) + next), &s});
            ++k;
        } else {
            realSteps_.push_back({s.kind == Kind::Real ? RealKind::Real
                                  : s.kind == Kind::Name ? RealKind::Name
                                                         : RealKind::Function,
                                  &s});
        }
    }
}

bool RealPlan::layCall(const ExprNode* node, int height, int& highest) {
    const FuncNameEntry* row = node->opStr() ? funcTableLookup(node->opStr()) : nullptr;
    const ExprNode* list = node->childNode();
    const ExprNode* argument = list && list->op() == ExprOp::OP_SEQUENCE ? list->childNode() : nullptr;
    if (!row || !isPlannedFunction(row->funcCode) || !argCountAllowed(row->argCount, 1) || !argument ||
        argument->sibling() || !isLeaf(argument) || !lay(argument, height, highest))
        return false;
    steps_.push_back({ExprOp::FUNCTION, Kind::Function, node, -1, 0, row});
    return true;
}

bool RealPlan::lay(const ExprNode* node, int height, int& highest) {
    if (node && node->op() == ExprOp::FUNCTION && node->class_() == ExprNode::classRecord())
        return layCall(node, height, highest);
    if (!isSmpl(node) || static_cast<int>(steps_.size()) >= maxSteps || height >= maxHeight) return false;
    if (height + 1 > highest) highest = height + 1;
    const ExprOp op = node->op();
    if (op == ExprOp::PAREN) return lay(node->childNode(), height, highest);
    if (op == ExprOp::REALCONST) {
        // A constant's value never changes under its node: one of another kind makes
        // every run decline, so the tree is not planned.
        double value = 0;
        if (!readPlainReal(Real::classRecord(), node->child(), &value)) return false;
        steps_.push_back({op, Kind::Real, node, -1, value});
        return true;
    }
    if (op == ExprOp::INTCONST) {
        std::int32_t value = 0;
        if (!readPlainInt32(LongInt::classRecord(), node->child(), &value)) return false;
        steps_.push_back({op, Kind::Int32, node, -1, static_cast<double>(value)});
        int32Constant_ = true;
        return true;
    }
    if (op == ExprOp::NAMECONST && node->opStr()) {
        steps_.push_back({op, Kind::Name, node, -1, 0});
        return true;
    }
    if (!isArith(op)) return false;
    const ExprNode* left = node->childNode();
    if (!left || !lay(left, height, highest) || !lay(left->sibling(), height + 1, highest)) return false;
    const Kind kind = op == ExprOp::ADD        ? Kind::Add
                      : op == ExprOp::SUBTRACT ? Kind::Subtract
                      : op == ExprOp::MULTIPLY ? Kind::Multiply
                                               : Kind::Divide;
    steps_.push_back({op, kind, node, -1, 0});
    return true;
}

void RealPlan::placeNames(TermSymTab* table) {
    TermSymTab* found = nullptr;
    namesOutside_ = false;
    for (Step& s : steps_) {
        if (s.op != ExprOp::NAMECONST) continue;
        s.offset = s.node->offsetInTable(table, s.node->opStr(), &found);
        namesOutside_ = namesOutside_ || s.offset < 0;
    }
    if (target_) targetOffset_ = target_->offsetInTable(table, target_->opStr(), &found);
    table_ = table;
    layout_ = table->layout();
}

bool RealPlan::arith(const Step& s, Number& x, const Number& v, bool quiet) {
    if (x.isInt && v.isInt) {
        if (quiet && int32ScalarArithRaises(s.op, x.i, v.i)) return false;
        x.i = int32ScalarArith(s.op, x.i, v.i, s.node);
        return true;
    }
    const double a = x.isInt ? x.i : x.d;
    const double b = v.isInt ? v.i : v.d;
    if (quiet && realScalarArithRaises(s.op, a, b)) return false;
    x = {realScalarArith(s.op, a, b, s.node), 0, false};
    return true;
}

bool RealPlan::run(Object* symTab, Container* spare, bool quiet) {
    const ClassRecord* const realClass = realClass_;
    const ClassRecord* const int32Class = int32Class_;
    const bool sameSpare =
        spare && spare == spare_ && spare->qdp() == spareData_ && spare->changeCount() == spareChanges_;
    if (is50CompatMode() || !symTab || symTab->class_() != tableClass_ || !isPlainSpare(spare, realClass, sameSpare))
        return false;
    auto* table = static_cast<TermSymTab*>(symTab);
    if (table != table_ || table->layout() != layout_) placeNames(table);
    // A name beyond the table counts only where its node last found it, in the context
    // it is evaluated in now.
    Object* owner = root_->owningNPort();
    const bool targetOutside = target_ && targetOffset_ < 0;
    const std::uint32_t generation = DeclSymTab::generation();
    Object* where = nullptr;
    if (namesOutside_ || targetOutside) {
        // An object given another context moves the generation; one with no owner is
        // in whatever the workspace runs.
        if (!owner || owner != whereOwner_ || generation != whereGeneration_) {
            where_ = root_->closestContext();
            whereOwner_ = owner;
            whereGeneration_ = generation;
        }
        where = where_;
    }
    // A name's value as the run reads it: nil where the run declines.
    const auto nameValue = [&](const Step& s) -> Object* {
        if (s.offset >= 0) return table->valueAtKnownOffset(s.offset);
        const NameCache& c = s.node->nameCache_;
        if (c.generation != generation || c.current != where || s.node->owningNPort() != owner) return nullptr;
        return c.table->setValueAtOffset(c.offset);
    };
    // Mostly every operand is a Real and every step stays a finite Real: the doubles
    // alone. Anything else (an Int32, a zero divisor, a result out of range) takes the
    // general steps below from the start: the steps only read until the run ends, so
    // they see what this pass saw.
    enum class Pass : std::uint8_t { Answered, Declined, General };
    double answer = 0;
    const auto realsOnly = [&]() {
        double reals[maxHeight];
        int depth = 0;
        // Where the right operand comes from: the results, the step's constant or its name.
        enum class From : std::uint8_t { Results, Constant, Name };
        // An operator on the result on top and its right operand, into the top; Answered
        // when it stays a finite Real.
        const auto operate = [&](const Step& s, auto op, bool divides, From from) {
            double b = 0;
            if (from == From::Results) {
                b = reals[--depth];
            } else if (from == From::Constant) {
                b = s.constant;
            } else {
                const Object* value = nameValue(s);
                if (!value) return Pass::Declined;
                if (!readPlainReal(realClass, value, &b)) return Pass::General;
            }
            if (divides && b == 0) [[unlikely]]
                return Pass::General;
            const double r = op(reals[depth - 1], b);
            if (std::isinf(r)) [[unlikely]]
                return Pass::General;
            reals[depth - 1] = r;
            return Pass::Answered;
        };
        for (const RealStep& f : realSteps_) {
            const Step& s = *f.step;
            Pass stepped = Pass::Answered;
            switch (f.kind) {
            case RealKind::Real:
                reals[depth++] = s.constant;
                break;
            case RealKind::Name: {
                const Object* value = nameValue(s);
                if (!value) return Pass::Declined;
                if (!readPlainReal(realClass, value, &reals[depth++])) return Pass::General;
                break;
            }
            case RealKind::Function:
                if (s.node->funcRow_ != s.function || s.node->symFunc_) return Pass::Declined;
                if (!computeFunction(s.function->funcCode, reals[depth - 1], &reals[depth - 1])) return Pass::Declined;
                break;
            case RealKind::Add: stepped = operate(s, std::plus<>(), false, From::Results); break;
            case RealKind::Subtract: stepped = operate(s, std::minus<>(), false, From::Results); break;
            case RealKind::Multiply: stepped = operate(s, std::multiplies<>(), false, From::Results); break;
            case RealKind::Divide: stepped = operate(s, std::divides<>(), true, From::Results); break;
            case RealKind::AddReal: stepped = operate(s, std::plus<>(), false, From::Constant); break;
            case RealKind::SubtractReal: stepped = operate(s, std::minus<>(), false, From::Constant); break;
            case RealKind::MultiplyReal: stepped = operate(s, std::multiplies<>(), false, From::Constant); break;
            case RealKind::DivideReal: stepped = operate(s, std::divides<>(), true, From::Constant); break;
            case RealKind::AddName: stepped = operate(s, std::plus<>(), false, From::Name); break;
            case RealKind::SubtractName: stepped = operate(s, std::minus<>(), false, From::Name); break;
            case RealKind::MultiplyName: stepped = operate(s, std::multiplies<>(), false, From::Name); break;
            case RealKind::DivideName: stepped = operate(s, std::divides<>(), true, From::Name); break;
            }
            if (stepped != Pass::Answered) return stepped;
        }
        answer = reals[0];
        return Pass::Answered;
    };
    const Pass pass = int32Constant_ ? Pass::General : realsOnly();
    if (pass == Pass::Declined) return false;
    if (pass == Pass::General) {
        Number stack[maxHeight];
        int top = 0;
        // An operator's step on the two results on top: false where the run declines.
        const auto operate = [&](const Step& s, auto op, auto divides) {
            Number& x = stack[top - 2];
            const Number& v = stack[top - 1];
            if (!realPair<decltype(divides)::value>(x, v, op) && !arith(s, x, v, quiet)) return false;
            --top;
            return true;
        };
        for (const Step& s : steps_) {
            switch (s.kind) {
            case Kind::Real:
                stack[top++] = {s.constant, 0, false};
                break;
            case Kind::Int32:
                stack[top++] = {0, static_cast<std::int32_t>(s.constant), true};
                break;
            case Kind::Name: {
                const Object* value = nameValue(s);
                if (!value) return false;
                Number& n = stack[top++];
                n.isInt = false;
                if (!readPlainReal(realClass, value, &n.d) && !(n.isInt = readPlainInt32(int32Class, value, &n.i)))
                    return false;
                break;
            }
            case Kind::Function: {
                // Bound as when laid out: to the built-in, not to a function of the program.
                if (s.node->funcRow_ != s.function || s.node->symFunc_) return false;
                Number& x = stack[top - 1];
                const FuncCode code = s.function->funcCode;
                if (x.isInt && code == FuncCode::ABS) return false;
                if (!computeFunction(code, x.isInt ? x.i : x.d, &x.d)) return false;
                x.isInt = false;
                break;
            }
            case Kind::Add:
                if (!operate(s, std::plus<>(), std::false_type())) return false;
                break;
            case Kind::Subtract:
                if (!operate(s, std::minus<>(), std::false_type())) return false;
                break;
            case Kind::Multiply:
                if (!operate(s, std::multiplies<>(), std::false_type())) return false;
                break;
            case Kind::Divide:
                if (!operate(s, std::divides<>(), std::true_type())) return false;
                break;
            }
        }
        if (stack[0].isInt) return false;
        answer = stack[0].d;
    }
    QDC* inPlace = nullptr;
    if (targetOutside && target_->owningNPort() == owner) {
        // The declaration the last assignment stored in takes the double in place.
        const NameCache& c = target_->nameCache_;
        Container* held = c.generation == generation && c.current == where
                              ? c.table->overWritableValueAtOffset(c.offset)
                              : nullptr;
        auto* q = held ? const_cast<QDC*>(held->qdp()) : nullptr;
        if (q && q != spare->qdp() && q->refCount == 1 && q->vs->kind == QEL_DOUBLE) inPlace = q;
    }
    // A name found through a remembered place was found in a scope: only an assignment
    // that looks its name up asks whether the context is one.
    if (targetOutside && !inPlace && !namesOutside_ && !asNameScope(where)) return false;
    // Checked plain above: its data is there to write.
    *static_cast<double*>(spare->writableQdp()->data) = answer;
    spare_ = spare;
    spareData_ = spare->qdp();
    spareChanges_ = spare->changeCount();
    if (!target_) return true;
    if (inPlace) {
        *static_cast<double*>(inPlace->data) = answer;
        target_->nameCache_.table->markSetAtOffset(target_->nameCache_.offset);
        return true;
    }
    target_->assignNameValue(target_->opStr(), symTab, spare, false);
    return true;
}

}  // namespace qel
