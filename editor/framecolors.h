#pragma once

// The colours and fonts that object frames, pin views and pop-up panels take by name,
// allocated from the screen driver's tables on first need and then kept for the process.

#include "toolkit/drawingtypes.h"

namespace qel {

struct FrameColors {
#define QEL_FRAME_COLOR(field, name) ColorIndex field = 0;
#define QEL_FRAME_FONT(field, name) FontIndex field = 0;
#include "editor/framecolors.def"
#undef QEL_FRAME_COLOR
#undef QEL_FRAME_FONT
};

const FrameColors& frameColors();

}  // namespace qel
