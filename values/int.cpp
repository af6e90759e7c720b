#include "values/int.h"

#include <cstring>

#include "runtime/classrecord.h"
#include "runtime/qdccreate.h"

namespace qel {

QEL_DEFINE_CLASS(Int, nullptr);

Object* Int::initialize() {
    if (!handle_) handle_ = qdcCreateShortScalar(0);
    return super::initialize();
}

Container* Int::scalarValue(const void* value) {
    std::memcpy(rawBits(), value, sizeof(std::int16_t));
    return this;
}

}  // namespace qel
