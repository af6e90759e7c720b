#pragma once

// Scroll bars: two arrow buttons, a trough and a thumb whose place and length follow
// the visible part of the model's content. The model is the scrolled view: the bar
// reads its data and visible bounds and sends it the scrolling messages. The ...ScrObj
// bars are the ones a bevelled view draws in its own border.

#include <cstdint>

#include "toolkit/view.h"

namespace qel {

class VScrollBar : public View {
    QEL_CLASS(VScrollBar, View)
public:
    Object* initialize() override;

    virtual bool isVertical() const { return true; }
    PackedPoint defaultExtent() override;
    bool canStretchX() override { return !isVertical(); }
    bool canStretchY() override { return isVertical(); }
    using View::extent;
    Rectangle* extent(PackedPoint e) override;
    // Reads the model's bounds and places buttons, trough and thumb.
    VScrollBar* reLayout();

    using View::backgroundColorIndex;
    ColorIndex backgroundColorIndex() override { return background_; }
    VScrollBar* backgroundColorIndex(ColorIndex c);
    View* foregroundColorIndex(ColorIndex c) override;

    void displayView(DispDriver& d, Region* region) override;
    void paintBar(DispDriver& d, Region* region);
    void displayViewNoClip(DispDriver& d);
    void paintBarNoClip(DispDriver& d);
    void drawButtonAtSizeVerticalUpLeftPushed(DispDriver& d, PackedPoint o, PackedPoint s, bool vertical, bool upLeft,
                                              bool pushed);
    void updateBecauseChangedAt(Object* sender, Change change, int index) override;

    bool leftButtonDown() override;
    bool doubleClick() override { return leftButtonDown(); }
    bool leftButtonUp() override;
    // Waits while the left button stays down, at most 0.3 seconds.
    void hangAWhile();

    // The bar scrolls nothing of its own.
    int dataTop() override { return top(); }
    int dataBottom() override { return bottom(); }
    int dataLeft() override { return left(); }
    int dataRight() override { return right(); }
    View* scroll(int, int) override { return this; }

    // Thumb and trough along the bar's axis, relative to its origin, inclusive.
    int thumbLow() const { return thumbLow_; }
    int thumbHigh() const { return thumbHigh_; }
    int troughLow() const { return troughLow_; }
    int troughHigh() const { return troughHigh_; }
    int buttonSize() const { return buttonSize_; }

protected:
    // Draws the trough and thumb again where they are on the screen.
    virtual void repaintBar();
    View* scrolled() const;

private:
    // Data and visible bounds of the model along the axis.
    int modelDataLow() const;
    int modelDataHigh() const;
    int modelVisLow() const;
    int modelVisHigh() const;
    // A point or size given along and across the bar's axis.
    PackedPoint along(int a, int across) const;
    void holdButton(bool upLeft);
    void dragThumb(int pointer0);
    void pageWhileDown(bool towardStart);

    int dataLow_ = 0, dataHigh_ = 0, visLow_ = 0, visHigh_ = 0;
    int thumbLow_ = 0, thumbHigh_ = 0;
    int troughLow_ = 0, troughHigh_ = 0;
    std::int16_t buttonSize_ = 0;
    ColorIndex background_ = 0, topShadow_ = 0, bottomShadow_ = 0, arrowColour_ = 0, borderColour_ = 0;
};

class HScrollBar : public VScrollBar {
    QEL_CLASS(HScrollBar, VScrollBar)
public:
    bool isVertical() const override { return false; }
};

// The bars of a bevelled view: drawn by the view in its border.
class VScrObj : public VScrollBar {
    QEL_CLASS(VScrObj, VScrollBar)
protected:
    void repaintBar() override;
};

class HScrObj : public HScrollBar {
    QEL_CLASS(HScrObj, HScrollBar)
protected:
    void repaintBar() override;
};

}  // namespace qel
