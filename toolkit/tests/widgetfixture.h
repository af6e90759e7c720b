#pragma once

// Widgets under test: the loop fixture's recording driver with the colour and font
// tables a screen driver has, and input that a widget's own press loop reads.

#include <string>
#include <vector>

#include "toolkit/tests/loopfixture.h"

namespace qel {

// The loop's driver with the font metrics a screen driver answers: ascent 10 of the
// recording driver's 13-pixel text.
class WidgetDriver : public LoopDriver {
    QEL_CLASS(WidgetDriver, LoopDriver)
public:
    bool fontExtentOfPFONTEXTENT(FontIndex, FontExtent* e) override {
        *e = {10, 3, 2};
        return true;
    }
};

class WidgetTest : public LoopTest {
protected:
    void SetUp() override;

    // Queues a press at p, pointer moves to each of path with the button held, and the
    // release at the last point; then reads the press and dispatches it as the loop
    // would, so that the widget's press loop reads the rest.
    void pressDragRelease(PackedPoint p, const std::vector<PackedPoint>& path);
    // Reads one queued event and dispatches it.
    void dispatchNext();
    // A colour of the table by name.
    ColorIndex color(const char* name);
};

}  // namespace qel
