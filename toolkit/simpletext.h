#pragma once

// The base of every view that shows lines of a line model (a StrArray or one of its
// kinds): the lines in one font, scrolled by pixels within bounds the model gives,
// points mapped to line numbers, and the editable look (edit-field colours and sunken
// border) against the plain one.

#include <cstdint>

#include "toolkit/view3d.h"

namespace qel {

class StrArray;

class SimpleText : public View3d {
    QEL_CLASS(SimpleText, View3d)
public:
    Object* initialize() override;

    // The class-wide colours of the two states.
    static ColorIndex defEditableTextColor();
    static ColorIndex defEditableBgColor();
    static ColorIndex defHighlightTextColor();
    static ColorIndex defHighlightBgColor();
    static ColorIndex defNonEditableTextColor();
    static ColorIndex defNonEditableBgColor();

    // The model as lines; nil when the view has none.
    StrArray* lines() const;
    virtual int modelSize() const;
    int maxNumOfLines() const { return modelSize(); }
    int maxNumOfColumns() const;
    virtual const char* formattedStrAt(int i) const;

    // Metrics.
    virtual int space() const { return 0; }
    virtual int leftMargin() const { return 0; }
    virtual int topMargin() const { return 0; }
    int fontHeight() const { return fontHeight_; }
    virtual int lineHeight() const { return fontHeight_ + space(); }
    int charWidth() const;
    int widthOf(DispDriver& d, const char* text) const;
    // Width of the first n bytes of a line in the view's font: a tab advances to the next
    // multiple of tabWidth, a line feed ends the measured text.
    int widthOfTabbedText(DispDriver& d, const char* text, int n, int tabWidth) const;
    int unitWidth() override { return charWidth(); }
    int unitHeight() override { return lineHeight(); }
    int xOffset() const { return xOffset_; }
    int yOffset() const { return yOffset_; }
    int yOriginOf(int i) const;
    bool lineIsVisible(int i) const;
    int lineAt(PackedPoint p) const;
    int lineAtAbsolute(PackedPoint p) const;
    int lineNearest(PackedPoint p) const;
    int dataLeft() override { return left() + xOffset_; }
    int dataTop() override { return top() + yOffset_; }
    int dataRight() override;
    int dataBottom() override;
    int numLines() const;
    int numColumns() const;
    virtual int defaultWidth();
    virtual int defaultNumLines() const;
    PackedPoint defaultExtent() override;

    // Setters and commands.
    View* font(FontIndex f) override;
    FontIndex font() const { return font_; }
    SimpleText* numLines(int n);
    SimpleText* numColumns(int n);
    SimpleText* textSize(int columns, int lines);
    using View3d::extent;
    Rectangle* extent(PackedPoint e) override;
    virtual SimpleText* clear();
    SimpleText* homeVertically();
    SimpleText* homeHorizontally();
    View* scroll(int dx, int dy) override;
    virtual SimpleText* scrollDownLines(int n);
    SimpleText* scrollUpLines(int n) { return scrollDownLines(-n); }
    SimpleText* makeLineVisible(int i);
    SimpleText* centerLine(int i);

    // The editable state.
    SimpleText* editable(bool flag);
    View* enableEditing() override;
    View* disableEditing() override;
    SimpleText* disableEditingAsGrayed();
    SimpleText* canBeEditEnabled(bool flag);
    bool canBeEditEnabled() const { return canBeEditEnabled_; }
    bool editEnabled() const { return editEnabled_; }
    View* foregroundColorIndex(ColorIndex c) override;
    ColorIndex foregroundColorIndex() const { return textColor_; }
    using View3d::backgroundColorIndex;
    View3d* backgroundColorIndex(ColorIndex c) override;

    // Pans the text while dragged.
    bool leftButtonDown() override;

protected:
    bool editEnabled_ = false;
    bool canBeEditEnabled_ = true;
    FontIndex font_ = 0;
    ColorIndex textColor_ = 0;
    ColorIndex nonEditableTextColor_ = 0;
    std::int16_t fontHeight_ = 0;
    std::int32_t xOffset_ = 0;
    std::int32_t yOffset_ = 0;
    std::int16_t numLines_ = -1;
    std::int16_t numColumns_ = -1;
};

}  // namespace qel
