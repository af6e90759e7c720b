#pragma once

// A view with a bevelled border: raised, flat or sunken, in one of a few looks, with
// its own background and bevel colours and optional scroll bars laid out inside the
// border. The border and the bars make the inside rectangle smaller than the stored
// outside one; the bars are not sub-views, the view draws them and passes them the
// clicks on its border.

#include <cstdint>

#include "toolkit/view.h"

namespace qel {

class VScrollBar;

enum BevelLook : std::uint8_t {
    lookInitial = 0,
    lookButton = 1,
    lookEditField = 2,
    lookPlain = 3,
    lookStatusField = 4,
    lookWindow = 5,
    lookGroup = 6,
};

// Thickness of a scroll bar drawn inside the border.
inline constexpr int scrollBarThickness = 15;

class View3d : public View {
    QEL_CLASS(View3d, View)
public:
    Object* initialize() override;
    Object* copy() const override;
    Object* copyFrom(const Object* other) override;
    Object* free() override;

    // Colours. The border and bevel colours follow the background.
    using View::backgroundColorIndex;
    ColorIndex backgroundColorIndex() override { return background_; }
    virtual View3d* backgroundColorIndex(ColorIndex c);
    View* backgroundColorIndex(ColorIndex a, ColorIndex, ColorIndex) override { return backgroundColorIndex(a); }
    View3d* backgroundOnlyColorIndex(ColorIndex c);
    View3d* borderColorIndex(ColorIndex c);
    View3d* borderOnlyColorIndex(ColorIndex c);
    ColorIndex borderColorIndex() const { return border_; }
    ColorIndex highlightColorIndex() const { return highlight_; }
    ColorIndex shadowColorIndex() const { return shadow_; }
    // The outer ring colour of buttons and windows.
    static ColorIndex defBorderIndex();

    // Looks and bevels.
    View3d* makeButton();
    View3d* makeEditField();
    View3d* makePlain();
    View3d* makeStatusField();
    View3d* makeWindow();
    View3d* makeGroup();
    View3d* makeConvex();
    View3d* makeFlat();
    View3d* makeConcave();
    View3d* makeConvexNoRepaint();
    View3d* makeFlatNoRepaint();
    View3d* makeConcaveNoRepaint();
    View3d* highlight() { return makeConcave(); }
    View3d* unHighlight() { return makeConvex(); }
    bool isConvex() const { return bevel_ > 0; }
    bool isFlat() const { return bevel_ == 0; }
    bool isConcave() const { return bevel_ < 0; }
    std::uint8_t look() const { return look_; }
    int borderWidth() const { return borderWidth_; }
    View3d* borderWidth(int w);
    bool isOpaque() override { return true; }

    // Geometry: the inside rectangle.
    using View::origin;
    using View::extent;
    PackedPoint origin() const override;
    PackedPoint extent() const override;
    Rectangle* origin(PackedPoint p) override;
    Rectangle* extent(PackedPoint e) override;
    PackedPoint defaultExtent() override;

    // Scroll bars.
    View3d* enableVScrollbar();
    View3d* enableHScrollbar();
    View3d* disableVScrollbar();
    View3d* disableHScrollbar();
    VScrollBar* vScrollbar() const { return vBar_; }
    VScrollBar* hScrollbar() const { return hBar_; }
    bool vScrollShowing() const;
    // A notch of the wheel scrolls as the arrow of the shown scroll bar would.
    bool wheelEvent() override;
    bool hScrollShowing() const;
    bool alwaysShowScrollBars() const { return alwaysShowScrollBars_; }
    View3d* alwaysShowScrollBars(bool flag);
    bool autoScrollOnNewExtent() const { return autoScrollOnNewExtent_; }
    View3d* autoScrollOnNewExtent(bool flag);
    View3d* toggleScrollbarsVH(bool v, bool h);
    View3d* toggleVScrollbar() { return toggleScrollbarsVH(true, false); }
    View3d* toggleHScrollbar() { return toggleScrollbarsVH(false, true); }
    // Shows or hides the bars as the content's bounds need them.
    View3d* layoutScrollbars();
    View3d* layoutVScrollbar() { return layoutScrollbars(); }
    View3d* repaintVScrollbar();
    View3d* repaintHScrollbar();

    // Events on the border and drawing hooks.
    bool nonClientLeftButtonDown() override;
    bool nonClientDoubleClick() override;
    bool nonClientContainsPt(PackedPoint p) const;
    void paintBackground(DispDriver& d, Region* region) override;
    void paintViewport(DispDriver& d, Region* region) override;
    View3d* repaintNonClientArea();
    virtual void repaintBorderWithin(DispDriver& d, Region* region);

protected:
    // The border again, after a bevel change, where it is on the screen.
    void repaintBorder();

    ColorIndex background_ = -1;
    ColorIndex border_ = 0;
    ColorIndex highlight_ = 0;
    ColorIndex shadow_ = 0;
    std::int8_t bevel_ = 1;
    std::uint8_t look_ = lookInitial;
    std::int8_t borderWidth_ = 2;

private:
    View3d* setBevel(std::int8_t b, bool repaint);
    View3d* setLook(std::uint8_t look, std::int8_t bevel);

    VScrollBar* vBar_ = nullptr;
    VScrollBar* hBar_ = nullptr;
    bool alwaysShowScrollBars_ = false;
    bool autoScrollOnNewExtent_ = true;
};

}  // namespace qel
