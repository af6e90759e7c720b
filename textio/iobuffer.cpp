#include "textio/iobuffer.h"

#include "runtime/classrecord.h"
#include "runtime/scmemory.h"

namespace qel {

QEL_DEFINE_CLASS(IOBuffer, "#@*iii");

namespace {

constexpr std::int32_t initialCapacity = 1024;

}  // namespace

Object* IOBuffer::initialize() {
    super::initialize();
    buffer_ = static_cast<char*>(sc_calloc(initialCapacity + 1, 1));
    capacity_ = initialCapacity;
    return this;
}

Object* IOBuffer::free() {
    sc_free(buffer_);
    buffer_ = nullptr;
    return super::free();
}

}  // namespace qel
