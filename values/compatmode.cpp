#include "values/compatmode.h"

namespace qel {

namespace {

std::int16_t mode_ = COMPAT_50;

}  // namespace

std::int16_t currentCompatMode() { return mode_; }

void setCompatMode(std::int16_t mode) { mode_ = mode; }

}  // namespace qel
