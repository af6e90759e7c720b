#pragma once

// A modal dialog whose fields stand on up to ten lines, left to right, laid out anew
// each time one of its fields changes. It knows nothing of what the fields mean: a
// subclass's updateDialog says which views stand on which line, and the dialog places
// them, remembers each line's views, adds and removes them as fields, and repaints only
// the lines that changed. The subclass owns the views it places.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "toolkit/dlgbox.h"

namespace qel {

class PrintLayout;
class View3d;

class LineDlg : public DlgBox {
    QEL_CLASS(LineDlg, DlgBox)
public:
    static constexpr int numLines = 10;
    static constexpr int smallGap = 7;
    static constexpr int bigGap = 15;

    Object* initialize() override;
    Object* free() override;

    // The x at which every line starts, and the layout itself: the subclass's.
    virtual int myLeftEdge();
    virtual void updateDialog();

    // A view that re-runs the layout on each change of its value when follows is set.
    LineDlg* initEditFieldDependent(View* v, bool follows);
    // The dialog covers at least this point.
    LineDlg* maxExtent(PackedPoint p);
    LineDlg* clearLine(int k);
    LineDlg* clearLines();
    // The current line is cleared, and its next place is its start again, when it lacks
    // v (a layout that needs v there) or holds it (one that must not).
    LineDlg* clearLineIfAbsent(View* v) { return clearCurrentLineWhen(v, false); }
    LineDlg* clearLineIfPresent(View* v) { return clearCurrentLineWhen(v, true); }
    LineDlg* removeView(View* v);
    // Places v after a small or big gap, at least n characters (n > 0) and w pixels
    // (w > 0) wide.
    LineDlg* addViewBigSpace(View* v, bool big) { return addViewBigSpaceMinNumCharsMinWidth(v, big, -1, -1); }
    LineDlg* addViewBigSpaceMinWidth(View* v, bool big, int w) {
        return addViewBigSpaceMinNumCharsMinWidth(v, big, -1, w);
    }
    LineDlg* addViewBigSpaceMinNumChars(View* v, bool big, int n) {
        return addViewBigSpaceMinNumCharsMinWidth(v, big, n, -1);
    }
    LineDlg* addViewBigSpaceMinNumCharsMinWidth(View* v, bool big, int n, int w);
    LineDlg* nextLineView();
    LineDlg* clearViewToEnd();

    // One view of a wanted line: after a small or big gap, at least n characters wide.
    // A choice of several entries can be changed unless it is locked.
    struct Item {
        View* view;
        bool big = false;
        int minChars = -1;
        bool locked = false;
    };
    using Line = std::vector<Item>;
    // Puts the wanted lines in place from the current one on, clears the rest and fits
    // the dialog to them. A line whose views differ from the wanted ones is cleared
    // first, so a layout run again with unchanged choices moves and repaints nothing.
    void placeLines(const std::vector<Line>& lines);

    // The area the lines stand in; its top-left corner is where a layout starts.
    ViewGroup* lineArea() const { return area_; }
    bool onLine(const View* v, int k) const;
    const std::vector<View*>& line(int k) const { return lines_[std::size_t(k)]; }
    bool isPlaced(const View* v) const;
    bool lineDirty() const { return lineDirty_; }
    bool needsResize() const { return needsResize_; }
    int currentLine() const { return currentLine_; }
    PackedPoint nextPosition() const { return nextPosition_; }

    // A transaction onto a print-out: laid out by prepare with the wait cursor up, then
    // added without buttons under its caption, as a group of its own. The print-out takes
    // the dialog. done runs either way; an error of prepare is passed on after it.
    void printUnderCaption(const std::string& caption, PrintLayout* layout, const std::function<void()>& prepare,
                           const std::function<void()>& done);

protected:
    // The start of a layout: line 0 at the area's top-left.
    void beginLayout(int lineHeight);
    // After the last line: grows or shrinks the dialog to its fields when needed.
    void endLayout();
    LineDlg* lineDirty(bool flag) {
        lineDirty_ = flag;
        return this;
    }
    LineDlg* needsResize(bool flag) {
        needsResize_ = flag;
        return this;
    }
    int lineHeight() const { return lineHeight_; }
    // Repaints the strip of the dialog from y, h high (h < 0: to the bottom).
    void repaintStrip(int y, int h);

private:
    LineDlg* placeView(View* v, bool big, int n, int w, bool locked);
    void dropFromLine(int k, View* v);
    LineDlg* clearCurrentLineWhen(View* v, bool held);

    View3d* extentMarker_ = nullptr;
    ViewGroup* area_ = nullptr;
    std::array<std::vector<View*>, numLines> lines_;
    bool lineDirty_ = false;
    bool needsResize_ = false;
    int currentLine_ = 0;
    int widestX_ = 0;
    int lineHeight_ = 20;
    PackedPoint nextPosition_;
};

}  // namespace qel
