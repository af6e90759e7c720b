#include "values/compatmode.h"

#include "runtime/errors.h"

namespace qel {

namespace {

std::int16_t mode_ = COMPAT_50;

}  // namespace

std::int16_t currentCompatMode() { return mode_; }

void setCompatMode(std::int16_t mode) { mode_ = mode; }

bool isCompilerEnabled() {
    if (mode_ == COMPAT_3X) return false;
    if (mode_ == COMPAT_4X || mode_ == COMPAT_50) return true;
    errInternal("Need code for new mode");
}

}  // namespace qel
