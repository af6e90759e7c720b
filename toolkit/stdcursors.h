#pragma once

// The 27 built-in cursors: their slots, shapes and the handles a driver made of them.

#include <cstdint>

#include "toolkit/dispdriver.h"

namespace qel {

enum StdCursor {
    defaultCursor,
    runCursor,
    placeCursor,
    waitCursor,
    upArrowCursor,
    downArrowCursor,
    dragCursor,
    pinCursor,
    sizeCursor,
    selectCursor,
    readFileCursor,
    writeFileCursor,
    plusCursor,
    replaceCursor,
    blankCursor,
    helpCursor,
    markerCursor,
    frameCursor,
    textCursor,
    probeCursor,
    cutCursor,
    forbiddenCursor,
    splitCursor,
    sizeNWSECursor,
    sizeNESWCursor,
    sizeNSCursor,
    sizeWECursor,
    numStdCursors
};

// One built-in cursor bitmap: one bit per pixel, rows of whole bytes, most significant
// bit leftmost. mask is null when the cursor has no separate mask.
struct CursorShape {
    const char* name;
    PackedPoint size;
    PackedPoint hotspot;
    const std::uint8_t* bits;
    const std::uint8_t* mask;
};

const CursorShape& stdCursorShape(int slot);

// The resize cursor for a frame zone of View::hitTest (0-7: corners and edges);
// sizeCursor for any other.
StdCursor zoneCursor(int zone);

// Filled by createDefaultCursors; slot 0 is slot 1's cursor.
extern CursorHandle stdCursors[numStdCursors];

}  // namespace qel
