#pragma once

// A formula scope whose declared variables live in one context that compiled code can
// name, as a real context's enclosing scope answers the compiler.

#include "expr/tests/evalfixture.h"

namespace qel {

class Context;

class DeclaringScope : public EvalScope {
    QEL_CLASS(DeclaringScope, EvalScope)
public:
    Object* findClosestContextDeclaringVariable(const char* name) override {
        return declared.count(name) ? context : nullptr;
    }
    Object* findClosestContextWithLocConVar(const char* name) override {
        return findClosestContextDeclaringVariable(name);
    }
    Object* context = nullptr;  // not owned
};

}  // namespace qel
