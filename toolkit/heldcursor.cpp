/*
 * Notes the cursor stack's depth before pushing, so that takeBack can tell whether its own push is
 * still there.
 */
#include "toolkit/heldcursor.h"

namespace qel {

void HeldCursor::show(DispDriver* driver, CursorHandle c) {
    driver_ = driver;
    before_ = driver->currentCursor();
    depth_ = DispDriver::cursorStackDepth();
    driver->pushCursor(c);
}

void HeldCursor::takeBack() {
    if (DispDriver::cursorStackDepth() > depth_)
        driver_->popCursor();
    else
        driver_->setCursor(before_);
}

}  // namespace qel
