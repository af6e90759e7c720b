#pragma once

// A resizable block of fixed-size elements, used as a growing byte buffer.

#include <cstdint>

#include "runtime/depobject.h"

namespace qel {

class Memory : public DepObject {
    QEL_CLASS(Memory, DepObject)
public:
    Object* initialize() override;

    std::int32_t elementSize() const { return elementSize_; }
    Memory* elementSize(std::int32_t n);
    std::int32_t capacity() const { return capacity_; }
    // Keeps the contents; bytes added at the end are zero.
    Memory* capacity(std::int32_t n);
    std::int32_t size() const { return size_ < 0 ? capacity_ : size_; }
    Memory* size(std::int32_t n);
    void* rawBits() const { return data_; }

    Memory* freeContents();
    Object* copy() const override;
    Object* free() override;

private:
    std::int32_t elementSize_ = 1;
    std::int32_t capacity_ = 0;
    void* data_ = nullptr;
    std::int32_t size_ = -1;
};

}  // namespace qel
