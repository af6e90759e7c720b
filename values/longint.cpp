#include "values/longint.h"

#include <cstring>

#include "runtime/classrecord.h"
#include "runtime/qdccreate.h"

namespace qel {

QEL_DEFINE_CLASS(LongInt, nullptr);

Object* LongInt::initialize() {
    if (!handle_) handle_ = qdcCreateLongScalar(0);
    return super::initialize();
}

Container* LongInt::scalarValue(const void* value) {
    std::memcpy(rawBits(), value, sizeof(std::int32_t));
    return this;
}

}  // namespace qel
