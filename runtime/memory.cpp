/*
 * Keeps one owned heap block whose length in bytes is capacity times element size. The element
 * size must be settled before a block is allocated, because a change is refused once one exists. A
 * negative size_ means that no size was set, and size then answers the capacity. A copy gets a
 * block of its own, so either object can free its data without harming the other.
 */
#include "runtime/memory.h"

#include <algorithm>
#include <cstddef>

#include "runtime/classrecord.h"
#include "runtime/namederrors.h"
#include "runtime/owned.h"
#include "runtime/scmemory.h"

namespace qel {

QEL_DEFINE_CLASS(Memory, "ii$i",
                 QEL_METHOD("elementSize", static_cast<std::int32_t (Memory::*)() const>(&Memory::elementSize)),
                 QEL_METHOD("elementSize:", static_cast<Memory* (Memory::*)(std::int32_t)>(&Memory::elementSize)),
                 QEL_METHOD("capacity", static_cast<std::int32_t (Memory::*)() const>(&Memory::capacity)),
                 QEL_METHOD("capacity:", static_cast<Memory* (Memory::*)(std::int32_t)>(&Memory::capacity)),
                 QEL_METHOD("size", static_cast<std::int32_t (Memory::*)() const>(&Memory::size)),
                 QEL_METHOD("size:", static_cast<Memory* (Memory::*)(std::int32_t)>(&Memory::size)),
                 QEL_METHOD("rawBits", &Memory::rawBits),
                 QEL_METHOD("freeContents", &Memory::freeContents));

namespace {

// Both factors are widened before multiplying: 70000 elements of 70000 bytes make 4900000000,
// beyond int32 but within a 64-bit size_t.
std::size_t bytesFor(std::int32_t count, std::int32_t elementSize) {
    return static_cast<std::size_t>(count) * static_cast<std::size_t>(elementSize);
}

}  // namespace

Object* Memory::initialize() {
    DepObject::initialize();
    data_ = sc_free(data_);
    elementSize_ = 1;
    capacity_ = 0;
    size_ = -1;
    return this;
}

Memory* Memory::elementSize(std::int32_t n) {
    // Two pieces: one argument of the message is cut at 50 characters.
    if (data_) raiseNamed(this, NamedError::elementSizeAfterContents);
    elementSize_ = n;
    return this;
}

Memory* Memory::capacity(std::int32_t n) {
    // A negative count becomes 0. The reallocation gets the old length too, to tell the kept bytes
    // from the new ones.
    n = std::max(n, 0);
    data_ = sc_recalloc(data_, bytesFor(capacity_, elementSize_), bytesFor(n, elementSize_));
    capacity_ = n;
    return this;
}

Memory* Memory::size(std::int32_t n) {
    // Set the capacity first: with capacity 10, size: 12 stores 10. A negative n makes size answer
    // the capacity again.
    size_ = std::min(n, capacity_);
    return this;
}

Memory* Memory::freeContents() {
    data_ = sc_free(data_);
    size_ = -1;
    return this;
}

Object* Memory::copy() const {
    // The block comes first: a twin without one would free the receiver's.
    OwnedBlock<void> data;
    if (data_) {
        const std::size_t bytes = bytesFor(capacity_, elementSize_);
        data.reset(sc_malloc(bytes));
        sc_memcpy(data.get(), data_, bytes);
    }
    auto* twin = static_cast<Memory*>(DepObject::copy());
    twin->data_ = data.release();
    return twin;
}

Object* Memory::free() {
    data_ = sc_free(data_);
    return DepObject::free();
}

}  // namespace qel
