#include "runtime/appearance.h"

namespace qel {

namespace {
Appearance* (*appearanceSource_)() = nullptr;
}

Appearance* currentAppearance() { return appearanceSource_ ? appearanceSource_() : nullptr; }

void appearanceSource(Appearance* (*source)()) { appearanceSource_ = source; }

}  // namespace qel
