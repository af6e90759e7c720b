#include "model/tests/modeltesting.h"

#include <cstring>

namespace qel {

QEL_DEFINE_CLASS(FakeKind, nullptr, QEL_METHOD("hit", &FakeKind::hit));
QEL_DEFINE_CLASS(FakeContext, nullptr);
QEL_DEFINE_CLASS(ChangeLog, nullptr, QEL_METHOD("gone:", &ChangeLog::gone));

Container* FakeKind::componentNamed(const char* name) {
    if (!name || std::strcmp(name, "Level") != 0) return nullptr;
    if (!level) level = realScalar(0);
    return level;
}

void FakeKind::configControlInputNamedAt(const char*, std::int16_t n) {
    inputAt(n)->message(selectorFor("hit"));
}

Object* FakeKind::free() {
    if (level) level->free();
    return NPortDevice::free();
}

}  // namespace qel
