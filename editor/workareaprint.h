#pragma once

// The picture of a work area that a printout holds: copies of its frames and lines at
// print size (the objects' top-left corner at 30, 30, a margin of 30 on every side),
// optionally stamped with the objects' numbers. The work area on screen is not touched.

#include <vector>

#include "toolkit/view3d.h"

namespace qel {

class ContextView;
class PolyLine;

class WorkAreaPrint : public View3d {
    QEL_CLASS(WorkAreaPrint, View3d)
public:
    static constexpr int printMargin = 30;

    static WorkAreaPrint* of(ContextView* w, bool withIDs);
    // How far the picture moves what the work area holds: its top-left corner comes to
    // the margin; nothing when the work area is empty.
    static PackedPoint shiftOf(ContextView* w);
    Object* free() override;
    void displayView(DispDriver& d, Region* region) override;

    int numLines() const { return static_cast<int>(lines_.size()); }

private:
    // Lines at coordinates where the picture's origin is (0, 0).
    std::vector<PolyLine*> lines_;
};

}  // namespace qel
