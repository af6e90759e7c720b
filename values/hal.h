#pragma once

// The operator dispatcher: combines two values by operator code after bringing them
// to a common type and shape, and prepares the arguments of built-in functions for
// the first argument's apply:args:count:. Class side only; no instance is made.

#include <cstdint>

#include "runtime/depobject.h"
#include "values/exprop.h"
#include "values/functable.h"

namespace qel {

class Container;

class Hal : public DepObject {
    QEL_CLASS(Hal, DepObject)
public:
    // The caller owns both operands (either may be nil) and frees each one that is not
    // the answer: a new Int32 scalar for relational and logical codes, else one of the
    // operands holding the result.
    static Container* executeWith(ExprOp op, Container* left, Container* right);

    // The slots receive the promoted values: the same, new, alternates or swapped.
    static void autoPromoteFor(Container** left, Container** right, ExprOp op);
    static void autoPromoteCountForResult(Container** values, int n, FuncCode code, Container** result);
    // Expands the scalars among the values in place to the shape of the first array.
    static void makeConformalCount(Container** values, int n);

    // Global variables of the compatibility modes: the value (the table's, nil when none
    // or without value); storing keeps a copy and creates the global; the place of a
    // name even without value, else -1.
    static Container* atGlobalSymbol(const char* name);
    static void atGlobalSymbolPutValue(const char* name, const Container* value);
    static int offsetOfGlobalName(const char* name);
    // The globals in table order; "" past the end.
    static int globalSymbolTableSize();
    static const char* globalSymbolNameAt(int i);
    // Every global goes, with its value.
    static void resetGlobalSymbolTable();
    // The global of that name goes, with its value; false when there was none.
    static bool removeGlobalSymbol(const char* name);

    // Built-in functions, carried out by the first argument.
    static Container* applyTo(FuncCode code, Container* value);
    static Container* applyToCount(FuncCode code, Container** args, int n);
};

}  // namespace qel
