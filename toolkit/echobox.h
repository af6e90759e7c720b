#pragma once

// The outline the user sees while moving or sizing something with the mouse: a box
// drawn with exclusive-or over the windows, so that drawing it again erases it. Its
// modal loops follow the pointer through Sensor until a button changes, and give up on
// Esc. Snapping is kept; auto-scroll, drop checks, grouped rectangles, animation and
// the coordinate display of the status bar are not part of it yet.

#include <cstdint>

#include "runtime/depobject.h"
#include "toolkit/drawingtypes.h"
#include "toolkit/packedpoint.h"

namespace qel {

class Region;
class View;

class EchoBox : public DepObject {
    QEL_CLASS(EchoBox, DepObject)
public:
    Object* initialize() override;
    // Erases what is still drawn.
    Object* free() override;

    // Geometry; a change redraws a visible outline.
    PackedPoint origin() const { return {x_, y_}; }
    EchoBox* origin(PackedPoint p);
    PackedPoint extent() const { return {w_, h_}; }
    EchoBox* extent(PackedPoint e);
    PackedPoint corner() const { return {x_ + w_ - 1, y_ + h_ - 1}; }
    EchoBox* corner(PackedPoint c);
    EchoBox* moveBy(PackedPoint d);
    EchoBox* width(int w);
    EchoBox* backgroundColorIndex(ColorIndex c);
    // The view whose clip list limits the outline; nil: the whole driver.
    EchoBox* clipListView(View* v);
    bool visible() const { return visible_; }

    EchoBox* show();
    EchoBox* erase();
    EchoBox* updateClipBy(bool draw, Region* clip);

    // The outline follows the pointer, its offset from p snapped, until a button
    // changes; false (and the origin back at p) when Esc ended it.
    bool moveFromUser();
    bool moveFromUser(PackedPoint p);
    bool moveFromUserSnapBy(PackedPoint p, int snap);
    // The origin stays; the pointer sets the opposite corner while a button is down.
    EchoBox* sizeFromUser();
    EchoBox* sizeFromUserSnapBy(int snap);
    // Sizing by the handle grabbed, a zone of View::hitTest.
    EchoBox* modernSizeFromUser(int handle);
    // Placing: the outline follows the pointer until a press, then a drag farther than
    // the squared distance sizes it.
    bool fromUser();
    bool fromUserWithDelta(int distanceSquared);

private:
    Region* clipCopy() const;
    // Runs body inside an escape frame; cleanup runs either way, then the error goes on.
    template <class Body, class Cleanup>
    void guarded(Body&& body, Cleanup&& cleanup);
    // A negative extent becomes positive with the origin moved to the top left.
    void normalize();

    std::int16_t x_ = 0, y_ = 0, w_ = 0, h_ = 0;
    bool visible_ = false;
    std::int16_t drawnX1_ = 0, drawnY1_ = 0, drawnX2_ = 0, drawnY2_ = 0;
    std::int16_t width_ = 2;
    ColorIndex color_ = 0;
    View* clipListView_ = nullptr;
};

}  // namespace qel
