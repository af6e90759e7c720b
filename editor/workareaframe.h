#pragma once

// What a work area asks of the frames that stand on it for its objects. An object's
// frame answers for itself; the window of an open user object passes the questions on
// to its own work area, so the defaults are those of a plain object frame.

#include <cstdint>

#include "editor/pinhit.h"

namespace qel {

class Connection;
class ContextView;
class NPortDevice;
class Stream;
class View;

class WorkAreaFrame {
public:
    virtual ~WorkAreaFrame() = default;

    virtual NPortDevice* frameModel() = 0;
    // Tells the frame the work area it stands on (nil when it is taken off).
    virtual void frameContext(ContextView* area) = 0;

    // The frame's block in a program file, its places less origin.
    virtual void saveToLevelRelativeTo(Stream* writer, int level, PackedPoint origin) = 0;
    // The middle of the frame's pins: where a work area without a saved anchor puts it.
    virtual PackedPoint pinCenter() = 0;

    // Hit answers. allInputs: every input counts, else only those that may take a new
    // line.
    virtual PinHit findInputNearestAllInputs(PackedPoint p, bool allInputs) = 0;
    virtual PinHit findOutputNearest(PackedPoint p) = 0;
    // The whole rectangle: the frame with its pins and title.
    virtual bool entireRectContainsPt(PackedPoint p) = 0;
    virtual View* deviceContainingPt(PackedPoint p) = 0;
    virtual ContextView* contextContainingSizeWillModify(PackedPoint, PackedPoint, bool) { return nullptr; }
    virtual Connection* lineNearWillModify(PackedPoint, bool) { return nullptr; }
    // Frees the frames of that object on a work area the frame holds.
    virtual void freeViewsOf(const NPortDevice*) {}
};

// The frame of a sub-view, nil for a sub-view that is none (an identifier label).
WorkAreaFrame* workAreaFrameOf(View* v);

}  // namespace qel
