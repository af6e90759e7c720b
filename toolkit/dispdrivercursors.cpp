// DispDriver: the built-in cursors and the cursor stack.

#include <vector>

#include "runtime/namederrors.h"
#include "toolkit/stdcursors.h"

namespace qel {

namespace {
// Class-wide: pushed cursors, oldest first.
std::vector<CursorHandle> cursorStack;
}  // namespace

void DispDriver::createDefaultCursors() {
    for (int slot = runCursor; slot < numStdCursors; ++slot) {
        const CursorShape& s = stdCursorShape(slot);
        stdCursors[slot] = createCursorMaskSizeHotspotRule(s.bits, s.mask, s.size, s.hotspot, ruleCopy);
    }
    // Shares the handle already in the runCursor slot instead of creating another, so it has to
    // follow the loop that fills that slot.
    stdCursors[defaultCursor] = stdCursors[runCursor];
}

CursorHandle DispDriver::createCursorMaskSizeHotspotRule(const std::uint8_t*, const std::uint8_t*, PackedPoint,
                                                         PackedPoint, std::uint8_t) {
    subclassResponsibility("createCursor:mask:size:hotspot:rule:");
}

void DispDriver::clipCursorAtLeftTopRightBottom(int, int, int, int) {
    subclassResponsibility("clipCursorAtLeft:top:right:bottom:");
}

void DispDriver::unClipCursor() { subclassResponsibility("unClipCursor"); }

// Saves the cursor now showing, not c, so the stack holds what to return to. With A showing,
// pushing B and then C leaves A, B on the stack, and two pops show B and then A.
void DispDriver::pushCursor(CursorHandle c) {
    cursorStack.push_back(currentCursor());
    setCursor(c);
}

void DispDriver::popCursor() {
    // Tested first because back() on an empty vector is undefined.
    if (cursorStack.empty()) raiseNamed(this, NamedError::emptyCursorStack);
    const CursorHandle c = cursorStack.back();
    cursorStack.pop_back();
    setCursor(c);
}

// The oldest entry is the cursor that showed before the first push, so one call undoes pushes of
// any depth.
void DispDriver::clearCursorStack() {
    if (!cursorStack.empty()) setCursor(cursorStack.front());
    // Swapping with a temporary also gives up the storage, which clear() would keep.
    std::vector<CursorHandle>().swap(cursorStack);
}

int DispDriver::cursorStackDepth() { return static_cast<int>(cursorStack.size()); }

}  // namespace qel
