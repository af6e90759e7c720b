#pragma once

// Variable: one named global value of the operator dispatcher's global symbol table,
// a slot that may own the value it holds.

#include <cstdint>

#include "runtime/object.h"

namespace qel {

class Container;

class Variable : public Object {
    QEL_CLASS(Variable, Object)
public:
    Container* container() const { return container_; }
    // An owned value held before is freed, unless it is the value given.
    Variable* container(Container* value);
    std::uint8_t ownContainer() const { return ownContainer_; }
    Variable* ownContainer(std::uint8_t flag);

    // The twin holds the same value without owning it.
    Object* copy() const override;
    Object* free() override;

private:
    Container* container_ = nullptr;
    std::uint8_t ownContainer_ = 0;
};

}  // namespace qel
