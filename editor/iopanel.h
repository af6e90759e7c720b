#pragma once

// A sunken column of pin views, one per pin in pin order, beside an object frame's open
// view or along an edge of a context window. Each pin view is centred on the place its
// carrier computes for that pin; toward the outside of a context window the strip
// answers where lines meet its pins.

#include <cstdint>

#include "editor/lineend.h"
#include "toolkit/view3d.h"

namespace qel {

class Collection;
class TermView;

class IOPanel : public View3d {
    QEL_CLASS(IOPanel, View3d)
public:
    // A strip of the carrier's pins 1 to count, whose pin views lie on the work area
    // given, in the colours and font given.
    static IOPanel* forCarrier(LineEnd* carrier, bool input, Object* model, FrameHost* context, int count,
                               ColorIndex bg, ColorIndex fg, FontIndex f);

    Object* initialize() override;
    Object* copy() const override;
    Object* free() override;

    bool isInput() const { return isInput_; }
    IOPanel* asInput() { return isInput_ = true, this; }
    IOPanel* asOutput() { return isInput_ = false, this; }
    FrameHost* context() const { return context_; }
    IOPanel* context(FrameHost* host) { return context_ = host, this; }
    // The frame or window that owns the strip and places its pins.
    LineEnd* carrier() const { return carrier_; }
    IOPanel* carrier(LineEnd* owner) { return carrier_ = owner, this; }

    using View3d::backgroundColorIndex;
    View3d* backgroundColorIndex(ColorIndex c) override;
    using View3d::foregroundColorIndex;
    View* foregroundColorIndex(ColorIndex c) override;
    using View3d::font;
    View* font(FontIndex f) override;
    using View3d::model;
    View* model(Object* m) override;
    using View3d::extent;
    Rectangle* extent(PackedPoint e) override;
    PackedPoint defaultExtent() override;
    // At its default width beside v, as high as v: inputs on its left, outputs on its
    // right.
    IOPanel* placeBeside(View* v);

    int count() const;
    // 1-based; null outside the strip.
    TermView* terminalAt(int i) const;
    // v's 1-based position, 0 when it is not in the strip, -1 when the strip is empty.
    int offsetOf(TermView* v) const;
    TermView* atInsertViewOf(int i, Object* pin);
    IOPanel* deleteViewAt(int i);
    IOPanel* atPut(int i, TermView* v);
    // 0-based positions: the view containing p (-1 for none), the first view below p.
    int terminalContaining(PackedPoint p) const;
    int terminalAbove(PackedPoint p) const;

    PackedPoint locationOfInput(int i) const;
    PackedPoint locationOfOutput(int i) const;
    PinHit findInputNearest(PackedPoint p) const;
    PinHit findOutputNearest(PackedPoint p) const;

    bool leftButtonDown() override;
    // On a pin view: its information dialog; an accepted change marks the program modified.
    bool doubleClick() override;
    // A pin view's name changed: the owner lays out again.
    IOPanel* pullCNameForTermView(TermView* v);

private:
    PinHit nearest(PackedPoint p, bool inputs) const;

    Collection* termViews_ = nullptr;
    bool isInput_ = false;
    FrameHost* context_ = nullptr;
    LineEnd* carrier_ = nullptr;
    ColorIndex textColor_ = 0;
    FontIndex textFont_ = 0;
};

}  // namespace qel
