/*
 * Keeps one process-wide function pointer and calls it on every request, so a change of driver
 * shows at once.
 */
#include "runtime/appearance.h"

namespace qel {

namespace {
AppearanceSource appearanceSource_ = nullptr;
}

Appearance* currentAppearance() { return appearanceSource_ ? appearanceSource_() : nullptr; }

void appearanceSource(AppearanceSource source) { appearanceSource_ = source; }
AppearanceSource appearanceSource() { return appearanceSource_; }

}  // namespace qel
