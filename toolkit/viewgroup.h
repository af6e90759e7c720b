#pragma once

// The container of the toolkit: a bevelled view that places its sub-views in one row
// or one column every time its extent is set. Nested groups are the only layout
// mechanism of dialogs. The group owns its sub-views; their order of attachment is the
// layout order and the focus order. Also builds word-wrapped text blocks of labels
// and keeps the scroll offsets of a scrolled data area (the first sub-view).

#include <cstdint>

#include "toolkit/view3d.h"

namespace qel {

class Collection;
class StringView;

// Placement across the layout direction.
enum GroupJustify : std::int16_t {
    justifyLeft = 1,
    justifyRight = 2,
    justifyCentre = 3,
    justifyTop = 4,
    justifyBottom = 5,
};

class ViewGroup : public View3d {
    QEL_CLASS(ViewGroup, View3d)
public:
    static ViewGroup* horizontal();
    static ViewGroup* vertical();

    Object* initialize() override;
    // Frees every sub-view, then the group.
    Object* free() override;

    ViewGroup* makeHorizontal();
    ViewGroup* makeVertical();
    bool isHorizontal() const { return horizontal_; }
    bool isVertical() const { return !horizontal_; }
    ViewGroup* viewsSameSize(bool flag);
    ViewGroup* stretchViewsToFill(bool flag);
    ViewGroup* spaceViewsEqually(bool flag);
    ViewGroup* canStretchX(bool flag);
    ViewGroup* canStretchY(bool flag);
    bool canStretchX() override { return canStretchX_; }
    bool canStretchY() override { return canStretchY_; }
    ViewGroup* doLayout(bool flag);
    ViewGroup* edgeTopBottomLeftRight(int top, int bottom, int left, int right);
    ViewGroup* edge(bool flag);
    int edgeTop() const { return edgeTop_; }
    int edgeBottom() const { return edgeBottom_; }
    int edgeLeft() const { return edgeLeft_; }
    int edgeRight() const { return edgeRight_; }
    ViewGroup* betweenSpace(int n);
    int betweenSpace() const { return betweenSpace_; }
    static int defaultBetweenSpace() { return 5; }
    ViewGroup* leftJustify();
    ViewGroup* centerJustify();
    ViewGroup* rightJustify();
    ViewGroup* topJustify();
    ViewGroup* vcenterJustify();
    ViewGroup* bottomJustify();
    ViewGroup* unitWidth(int n);
    ViewGroup* unitHeight(int n);
    int unitWidth() override { return unitWidth_; }
    int unitHeight() override { return unitHeight_; }
    int xScrollOffset() const { return xScrollOffset_; }
    int yScrollOffset() const { return yScrollOffset_; }
    ViewGroup* resetScrollbarOffsets();

    // Layout.
    PackedPoint defaultExtent() override;
    using View3d::extent;
    Rectangle* extent(PackedPoint e) override;
    ViewGroup* reLayout();

    // Colours, fonts and editing reach the sub-views unless the group says no.
    virtual bool recursivelySetColorsFonts() { return true; }
    using View3d::backgroundColorIndex;
    View3d* backgroundColorIndex(ColorIndex c) override;
    View* foregroundColorIndex(ColorIndex c) override;
    View* font(FontIndex f) override;
    View* enableEditing() override;
    View* disableEditing() override;

    // Fields and hit testing.
    Collection* fieldList();
    virtual ViewGroup* addFieldsToList(Collection* list);
    View* subViewContaining(PackedPoint p);

    // The scrolled data area.
    int dataLeft() override;
    int dataTop() override;
    int dataRight() override;
    int dataBottom() override;
    View* scroll(int dx, int dy) override;
    View* scrollComplete() override;

    // Text groups: a vertical group of one label per line, wrapped at maxWidth.
    static ViewGroup* createTextVGStrMaxWidthBackgroundIndexForegroundIndex(FontIndex font, const char* text,
                                                                          int maxWidth, ColorIndex bg, ColorIndex fg);
    static void createNewLineFontLineVGBackgroundIndexForegroundIndex(const char* line, FontIndex font,
                                                                     ViewGroup* group, ColorIndex bg, ColorIndex fg);
    static StringView* createTextSegmentFontBackgroundIndexForegroundIndex(const char* text, FontIndex font,
                                                                         ColorIndex bg, ColorIndex fg);
    static int widthOfWordInFont(const char* text, FontIndex font);
    // Keeps the labels' font when a dialog later hands its own to its contents.
    ViewGroup* lockSubViewFonts();

private:
    PackedPoint contentExtent();

    bool horizontal_ = true;
    bool canStretchX_ = true;
    bool canStretchY_ = true;
    bool viewsSameSize_ = false;
    bool stretchViewsToFill_ = true;
    bool spaceViewsEqually_ = true;
    std::int16_t edgeTop_ = 5, edgeBottom_ = 5, edgeLeft_ = 5, edgeRight_ = 5;
    std::int16_t betweenSpace_ = 5;
    std::int16_t unitWidth_ = 20, unitHeight_ = 20;
    std::int32_t xScrollOffset_ = 0, yScrollOffset_ = 0;
    std::int16_t hJustify_ = justifyCentre, vJustify_ = justifyCentre;
    bool doLayout_ = true;
};

}  // namespace qel
