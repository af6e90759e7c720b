#include "values/real.h"

#include <cstring>

#include "runtime/classrecord.h"
#include "values/int.h"
#include "values/longint.h"

namespace qel {

QEL_DEFINE_CLASS(Real, nullptr);

Object* Real::initialize() {
    if (!handle_) handle_ = qdcCreateDoubleScalar(0.0);
    return super::initialize();
}

Container* Real::scalarValue(const void* value) {
    std::memcpy(rawBits(), value, sizeof(double));
    return this;
}

Container* Real::as(ClassRecord* cls) {
    if (cls == Real::classRecord()) return this;
    if (cls == LongInt::classRecord() || cls == Int::classRecord()) return alternateFor(cls);
    return super::as(cls);
}

}  // namespace qel
