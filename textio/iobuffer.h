#pragma once

// The byte buffer under every I/O path: a subclass supplies the device, the buffer scans
// what it reads and collects what is written until the owner sends it.

#include <cstdint>

#include "runtime/depobject.h"

namespace qel {

class IOBuffer : public DepObject {
    QEL_CLASS(IOBuffer, DepObject)
public:
    Object* initialize() override;
    Object* free() override;

    std::int32_t capacity() const { return capacity_; }

protected:
    char* buffer_ = nullptr;
    std::int32_t capacity_ = 0;
    std::int32_t length_ = 0;
    std::int32_t position_ = 0;
};

}  // namespace qel
