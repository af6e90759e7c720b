#pragma once

// One pin shown as a small bevelled box with the pin's name: a row of a pin strip.
// Beside an open object frame its model is the object's pin (a Terminal); on a context
// window it is the context's InBuffer or OutBuffer, and the pin view is then also a
// line end, pin 1, at the work area's left or right edge.

#include <cstdint>

#include "editor/lineend.h"
#include "toolkit/view3d.h"

namespace qel {

class Collection;

class TermView : public View3d, public LineEnd {
    QEL_CLASS(TermView, View3d)
public:
    Object* initialize() override;
    Object* copy() const override;
    Object* free() override;

    const char* pinName() const { return pinName_; }
    TermView* pinName(const char* text);
    bool isInput() const { return isInput_; }
    TermView* asInput() { return isInput_ = true, this; }
    TermView* asOutput() { return isInput_ = false, this; }
    FrameHost* context() const override { return context_; }
    TermView* context(FrameHost* host) { return context_ = host, this; }
    View* endView() override { return this; }
    std::int16_t pinType() const { return pinTypeOf(model()); }
    bool isTriggerPin() const { return pinType() == 2; }
    bool isExceptionPin() const { return pinType() == 3; }
    bool isControlPin() const { return pinType() == 1; }

    PackedPoint defaultExtent() override;
    void displayView(DispDriver& d, Region* region) override;
    using View3d::foregroundColorIndex;
    View* foregroundColorIndex(ColorIndex c) override { return textColor_ = c, this; }
    ColorIndex textColor() const { return textColor_; }
    using View3d::font;
    View* font(FontIndex f) override { return textFont_ = f, this; }

    // The line-end side: one pin, number 1.
    PackedPoint locationOfInput(std::int16_t i) override;
    PackedPoint locationOfOutput(std::int16_t i) override;
    Object* inputAt(std::int16_t) override { return model(); }
    Object* outputAt(std::int16_t) override { return model(); }
    PolyLine* inputConnectionAt(std::int16_t) override { return inputLine_; }
    // The line at position i of the lines leaving this pin.
    PolyLine* outputConnectionsAt(int i) const;
    Collection* outputList() const { return outputList_; }
    LineEnd* atInputAttach(std::int16_t i, PolyLine* line) override;
    LineEnd* atOutputAttach(std::int16_t i, PolyLine* line) override;
    LineEnd* atInputRemove(std::int16_t i, PolyLine* line) override;
    LineEnd* atOutputRemove(std::int16_t i, PolyLine* line, LineEnd* dest, std::int16_t destPin) override;
    ColorIndex colorIndexForInput(std::int16_t i) override;
    ColorIndex colorIndexForOutput(std::int16_t i) override;
    void paintNubPosHorizontalSource(ColorIndex c, PackedPoint p, bool horizontal, bool source) override;
    PinHit findInputNearestAllInputs(PackedPoint p, bool) override;
    PinHit findOutputNearest(PackedPoint p) override;
    // Takes every line off the work area and frees it.
    TermView* freeConnections();

    // The pin's name or type changed (change codes 0, 12 and 14 recolour it).
    void updateBecauseChangedAt(Object* sender, Change change, int index) override;

private:
    PolyLine* inputLine_ = nullptr;
    Collection* outputList_ = nullptr;
    char* pinName_ = nullptr;
    ColorIndex textColor_ = 0;
    FontIndex textFont_ = 0;
    FrameHost* context_ = nullptr;
    bool isInput_ = false;
};

}  // namespace qel
