#pragma once

// Nodes that compute without value objects when their operands are plain numbers:
// names, numeric constants, parentheses and + - * /.

#include <cstdint>

#include "expr/exprnode.h"
#include "values/container.h"

namespace qel {

class ClassRecord;

// What the fast path computes: an Int32, a double, or a value its holder owns.
struct SimpleValue {
    enum Kind : std::int16_t { Int32 = 15, Double = 21, Value = 100 };
    std::int16_t kind = Double;
    std::int32_t i = 0;
    double d = 0;
    Container* value = nullptr;
};

// A scalar of class real (the Real class) read straight from its data, the case of
// nearly every name and constant; false for nil and any other value, which then take
// the general reads.
inline bool readPlainReal(const ClassRecord* real, const Object* value, double* d) {
    if (!value || value->class_() != real) return false;
    const QDC* q = static_cast<const Container*>(value)->qdp();
    if (!q || !q->vs || q->vs->kind != QEL_DOUBLE || !q->data) return false;
    *d = *static_cast<const double*>(q->data);
    return true;
}

// The same for an Int32 scalar of the class given.
inline bool readPlainInt32(const ClassRecord* int32, const Object* value, std::int32_t* i) {
    if (!value || value->class_() != int32) return false;
    const QDC* q = static_cast<const Container*>(value)->qdp();
    if (!q || !q->vs || q->vs->kind != QEL_LONG || !q->data) return false;
    *i = *static_cast<const std::int32_t*>(q->data);
    return true;
}

class SmplNode : public ExprNode {
    QEL_CLASS(SmplNode, ExprNode)
public:
    SmplNode* simpleEvalWithResult(Object* symTab, SimpleValue* result) override;
    // The fast path's answer as a new value the caller owns.
    Container* evalWith(Object* symTab) override;
    Container* evalInto(Object* symTab, Container* spare) override;
    // Brings both to one kind; an object given up for a number is freed when asked.
    static void coerceTypes(SimpleValue* a, SimpleValue* b, bool freeIfDropped);
};

}  // namespace qel
