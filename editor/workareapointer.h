#pragma once

// The pointer's state on the work areas: one work area at a time has the pointer, with
// the line under it, the highlight timer and the tips it shows.

#include <cstdint>

#include "editor/lineend.h"

namespace qel {

class Connection;
class ContextView;
class ToolTip;
class View;

struct WorkAreaPointer {
    bool mouseHandlingEnabled = true;
    ContextView* owner = nullptr;  // the work area that made the tips and the timer
    Connection* currentLine = nullptr;
    std::int16_t highlightTimer = 0;
    ToolTip* termTip = nullptr;
    PinHit termTipPin;
    ToolTip* lineTip = nullptr;
    ToolTip* destTip = nullptr;
    ToolTip* sourceTip = nullptr;
    bool focusTaken = false;
    View* savedMouseFocus = nullptr;
};

WorkAreaPointer& workAreaPointer();

}  // namespace qel
