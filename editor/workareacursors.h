#pragma once

// The cursors of the work area and its frames, by what they mean there, among the
// toolkit's built-in shapes.

#include "toolkit/stdcursors.h"

namespace qel {

// A hollow square with its hot spot in the middle: over a pin, and while a line is drawn.
inline constexpr StdCursor connectCursor = pinCursor;
// The magnifier: over a line, which a press probes.
inline constexpr StdCursor lineCursor = probeCursor;
// The scissors: over a line that a press deletes.
inline constexpr StdCursor deleteLineCursor = cutCursor;
// Pointing where a line cannot go.
inline constexpr StdCursor unavailableCursor = forbiddenCursor;
// The lower-right corner: a frame's resize zone and the open end of a selection box.
inline constexpr StdCursor resizeCursor = sizeCursor;
// The upper-left corner: where a selection box starts.
inline constexpr StdCursor boxStartCursor = selectCursor;

}  // namespace qel
