#pragma once

// A cursor shown from one call to a later one, around work that runs a nested event loop
// (a service's call stepped under the debugger). That loop's recovery from an error empties
// the cursor stack and puts back the cursor of its step, this one: a plain pop would then
// fail and leave it shown, so the cursor from before is put back by hand.

#include "toolkit/dispdriver.h"

namespace qel {

class HeldCursor {
public:
    // Shows c on the driver until takeBack.
    void show(DispDriver* driver, CursorHandle c);
    // Puts back the cursor shown before show.
    void takeBack();

private:
    DispDriver* driver_ = nullptr;
    CursorHandle before_ = nullptr;
    int depth_ = 0;
};

}  // namespace qel
