#pragma once

// A frame on a work area that shows a work area of its own (the window of an open user
// object): questions about places inside it go on to that work area. Object frames are
// none; they answer for themselves.

#include "toolkit/packedpoint.h"

namespace qel {

class Connection;
class ContextView;
class NPortDevice;

class NestedWorkArea {
public:
    // The innermost work area that holds the whole rectangle, nil when none inside does
    // or it may not be changed.
    virtual ContextView* contextContainingSizeWillModify(PackedPoint o, PackedPoint s, bool willModify) = 0;
    // The nearest line inside, nil when the inside is not shown or may not be changed.
    virtual Connection* lineNearWillModify(PackedPoint p, bool willModify) = 0;
    // Frees the frames of that object inside.
    virtual void freeViewsOf(const NPortDevice* model) = 0;

protected:
    ~NestedWorkArea() = default;
};

}  // namespace qel
