#pragma once

// Root of the value tree: the handle of the value's data container, the whole-value
// comparisons, the square-bracket array build, the mapping step of concatenation and
// the built-in functions common to every type (the last link of apply:args:count:).

#include <cstdint>

#include "runtime/depobject.h"
#include "runtime/qdc.h"
#include "values/functable.h"

namespace qel {

class Collection;
class Container;

class ContMath : public DepObject {
    QEL_CLASS(ContMath, DepObject)
public:
    // Whole-value comparisons; the value classes replace them with their own.
    virtual bool isEqualTo(Container* other);
    virtual bool almostEqualTo(Container* other);
    virtual bool isLessThan(Container* other);
    virtual bool isGreaterThan(Container* other);
    virtual bool isLessThanOrEqual(Container* other);
    virtual bool isGreaterThanOrEqual(Container* other);
    virtual bool isZero();

    // Mapping of a concatenated vector; the value classes join the data first.
    virtual ContMath* concatResult(Container* other, Container* result);

    // Built-in function by code; args holds the further arguments, count their number
    // (-1 for a call without any argument).
    virtual Container* applyArgsCount(FuncCode code, Container** args, int count);

    // Callee binding: a value is a leaf that calls nothing.
    Object* findAndBindToSymFunc(Object* x) { return x; }
    Object* owningNPort(Object* x) { return x; }
    Object* allCalleesInto(Object* x) { return x; }
    int numCallees() const { return 0; }
    bool referencesVariable(Object*) const { return false; }

    // Element comparison protocol. Class-side messages: they read nothing of the
    // receiver, which only selects its class's answer.
    virtual int compareNumExplicitFields(const void* a, const void* b, std::int16_t numFields) const;
    virtual bool almostEqualNumExplicitFields(const void* a, const void* b, std::int16_t numFields) const;

    static Container* buildArrayFreeCollectionOnError(Collection* elements, bool freeCollection);

protected:
    QDC* handle_ = nullptr;  // owned: one reference

private:
    Container* asContainer();
};

// Text of an operator code for messages; one static buffer, overwritten by the next call.
const char* dyadicOperatorText(long code);

}  // namespace qel
