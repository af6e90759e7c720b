#pragma once

// The outline the user sees while placing, moving or sizing something with the mouse:
// one box, or a group of boxes that move together, drawn with exclusive-or over the
// windows so that drawing it again erases it. Its modal loops follow the pointer
// through Sensor until a button changes, snap to a grid, show the position or size in
// the status bar, scroll the work area when the pointer rests at its edge, refuse a
// drop where it is illegal, and give up on Esc. It also animates an outline from one
// rectangle to another.

#include <cstdint>
#include <vector>

#include "runtime/depobject.h"
#include "toolkit/drawingtypes.h"
#include "toolkit/packedpoint.h"

namespace qel {

class Collection;
class Region;
class View;

// Rounds v half away from zero to a multiple of step; a step of 1 or less keeps v.
int echoSnapped(int v, int step);

class EchoBox : public DepObject {
    QEL_CLASS(EchoBox, DepObject)
public:
    // The width of the bands along a work area's edges where the pointer scrolls it: the
    // work area's grid unit.
    static constexpr int autoScrollMargin = 10;
    // Seconds the pointer rests in a band before scrolling starts.
    static constexpr double autoScrollDelay = 0.9;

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
    PackedPoint center() const { return {x_ + w_ / 2, y_ + h_ / 2}; }
    EchoBox* center(PackedPoint c);
    EchoBox* moveBy(PackedPoint d);
    EchoBox* width(int w);
    EchoBox* backgroundColorIndex(ColorIndex c);
    // The view whose clip list limits the outline; nil: the whole driver.
    EchoBox* clipListView(View* v);
    View* clipListView() const { return clipListView_; }
    bool visible() const { return visible_; }

    // A further box that moves with the main one; once there is one, the main box itself
    // is not drawn.
    EchoBox* addRectSize(PackedPoint o, PackedPoint e);
    // Moves every further box by -d, or by d.
    EchoBox* offsetRectsBy(PackedPoint d);
    EchoBox* updateRectListBy(PackedPoint d);
    int rectCount() const { return static_cast<int>(rects_.size()); }
    PackedPoint rectOrigin(int i) const { return rects_.at(i).origin; }

    // The work area that auto-scroll scrolls; scrollAll: the one under the pointer.
    EchoBox* setScrollContext(View* v);
    EchoBox* setScrollContextScrollAll(View* v, bool all);
    View* getCurrentScrollContext() const { return scrollContext_; }
    PackedPoint getScrollDelta() const { return scrollDelta_; }
    bool scrollEnabled() const { return scrollEnabled_; }
    EchoBox* scrollEnabled(bool on);

    EchoBox* show();
    EchoBox* erase();
    EchoBox* updateClipBy(bool draw, Region* clip);

    // The outline follows the pointer, its offset from p snapped, until a button
    // changes; false (and the origin back at p) when Esc ended it. With
    // showUnavailableCursor, a place where the drop is illegal (see isLegal) or outside
    // validConview (when given) hides the outline, shows the forbidden cursor and
    // explains in the status bar; a release there beeps and the move goes on.
    bool moveFromUser();
    bool moveFromUser(PackedPoint p);
    bool moveFromUserSnapBy(PackedPoint p, int snap);
    bool moveFromUserSnapByShowXYShowUnavailableCursorExcludeConviewsValidConviewOkayMessageErrorMessage(
        PackedPoint p, int snap, bool showXY, bool showUnavailableCursor, Collection* excludeConviews,
        View* validConview, const char* okayMessage, const char* errorMessage);
    // The origin stays; the pointer sets the opposite corner while a button is down.
    EchoBox* sizeFromUser();
    EchoBox* sizeFromUserSnapBy(int snap);
    EchoBox* sizeFromUserSnapByShowWH(int snap, bool showWH);
    // Sizing by the handle grabbed, a zone of View::hitTest.
    EchoBox* modernSizeFromUser(int handle);
    // Placing: the outline follows the pointer until a press, then a drag farther than
    // the squared distance sizes it.
    bool fromUser();
    bool fromUserWithDelta(int distanceSquared);
    bool fromUserWithDeltaShowXYShowWHShowUnavailableCursorExcludeConviewsOkayMessageErrorMessage(
        int distanceSquared, bool showXY, bool showWH, bool showUnavailableCursor, Collection* excludeConviews,
        const char* okayMessage, const char* errorMessage);
    // Sizing from the pointer as it is, once a held button has dragged far enough.
    EchoBox* immediateFromUserWithDelta(int distanceSquared);

    // The step auto-scroll takes now, (0, 0) for none; scrolling says across calls
    // whether the pointer is inside a band, hide (when given) is erased meanwhile.
    PackedPoint checkForAutoScrollTurningOff(bool& scrolling, View* hide);
    // Whether frames (nil: any) may be dropped into the work area v: none of their models
    // may be v's model or one of its ancestors.
    static bool isLegalExcludeConviews(View* v, Collection* frames);

    // Animates the outline to the rectangle (o, e), at the speed and acceleration of the
    // indices 0-10, ending erased with that rectangle.
    EchoBox* smoothMoveToSizeSpeedAccelClipBy(PackedPoint o, PackedPoint e, int speed, int accel, Region* clip);
    EchoBox* smoothMoveToSize(PackedPoint o, PackedPoint e);

private:
    struct Box {
        PackedPoint origin, extent;
    };
    struct Drawn {
        std::int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    };

    Region* clipCopy() const;
    void updateGutsClipBy(bool draw, Region* clip);
    void multiUpdateClipBy(bool draw, Region* clip);
    // Runs body inside an escape frame; cleanup runs either way, then the error goes on.
    template <class Body, class Cleanup>
    void guarded(Body&& body, Cleanup&& cleanup);
    // Whether the outline may be dropped at the pointer: there is a work area there and
    // the frames may go into it; the work area found, or nil.
    bool legalAtPointer(Collection* excludeConviews, View** area = nullptr) const;
    // Scrolls the scroll context by step with the outline out of the way.
    void scrollContextBy(PackedPoint step);
    // A negative extent becomes positive with the origin moved to the top left.
    void normalize();
    void endSizing();

    std::int16_t x_ = 0, y_ = 0, w_ = 0, h_ = 0;
    bool visible_ = false;
    bool scrollEnabled_ = false;
    bool scrollAll_ = false;
    Drawn drawn_;
    std::int16_t width_ = 2;
    ColorIndex color_ = 0;
    std::vector<Box> rects_;
    std::vector<Drawn> drawnRects_;
    View* scrollContext_ = nullptr;
    View* clipListView_ = nullptr;
    PackedPoint scrollDelta_;
};

}  // namespace qel
