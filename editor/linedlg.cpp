/*
 * Lays out a dialog line by line, touching only what differs from the previous layout. A layout
 * starts with beginLayout; placeLines then does the rest, or a subclass places views itself, ends
 * each line with nextLineView and finishes with clearViewToEnd and endLayout. currentLine_ and
 * nextPosition_ are the cursor these calls share, and lines_ remembers which views each line held
 * last time. Changes to a line collect in lineDirty_ until nextLineView repaints it, while
 * needsResize_ waits for endLayout.
 */
#include "editor/linedlg.h"

#include <algorithm>

#include "editor/enumcycfield.h"
#include "editor/enumfield.h"
#include "editor/homofield.h"
#include "editor/linearea.h"
#include "runtime/classrecord.h"
#include "runtime/collection.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "toolkit/printlayout.h"
#include "toolkit/stdcursors.h"
#include "toolkit/dispdriver.h"
#include "toolkit/simpletext.h"
#include "toolkit/view3d.h"
#include "toolkit/viewgroup.h"
#include "values/enum.h"

namespace qel {

QEL_DEFINE_CLASS(LineDlg, nullptr, QEL_METHOD("updateDialog", &LineDlg::updateDialog));

Object* LineDlg::initialize() {
    super::initialize();
    // A repeated call finds the area in place and builds no second one.
    if (area_) return this;
    area_ = LineArea::make(smallGap);
    area_->attachTo(fieldVG());
    extentMarker_ = View3d::new_();
    extentMarker_->borderWidth(0);
    if (currentDispDriver) extentMarker_->backgroundColorIndex(currentDispDriver->allocColorByName("Dialog Box"));
    return this;
}

Object* LineDlg::free() {
    // The placed views are the subclass's: they leave the area before it goes.
    if (area_)
        while (area_->subViews() && area_->subViews()->size() > 0)
            static_cast<View*>(area_->subViews()->lastElement())->removeFromSuperView();
    // The loop above has also taken the marker out of the area, so it must be freed here; unlike
    // the placed views it belongs to the dialog.
    removeField(extentMarker_);
    if (extentMarker_) extentMarker_->free();
    extentMarker_ = nullptr;
    return super::free();
}

int LineDlg::myLeftEdge() { subclassResponsibility("myLeftEdge"); }
void LineDlg::updateDialog() { subclassResponsibility("updateDialog"); }

// Only these three kinds of field get the message; any other view is made editable but does not
// re-run the layout, even when follows is set.
LineDlg* LineDlg::initEditFieldDependent(View* v, bool follows) {
    v->enableEditing();
    if (!follows) return this;
    if (auto* e = dynamic_cast<EnumField*>(v)) e->dependentMessage(this, Selector("updateDialog"));
    if (auto* h = dynamic_cast<HomoField*>(v)) h->dependentMessage(this, Selector("updateDialog"));
    if (auto* c = dynamic_cast<EnumCycField*>(v)) c->dependentMessage(this, Selector("updateDialog"));
    return this;
}

// The marker is a subview of the area, so the area's default extent reaches past p. It stands in
// no line, so clearing lines leaves it there.
LineDlg* LineDlg::maxExtent(PackedPoint p) {
    if (!extentMarker_->superView()) extentMarker_->attachTo(area_);
    extentMarker_->outsideOrigin(p);
    extentMarker_->outsideExtent({7, 7});
    return this;
}

bool LineDlg::onLine(const View* v, int k) const {
    const auto& l = lines_[std::size_t(k)];
    return std::find(l.begin(), l.end(), v) != l.end();
}

bool LineDlg::isPlaced(const View* v) const { return v && v->superView() == area_; }

void LineDlg::dropFromLine(int k, View* v) {
    auto& l = lines_[std::size_t(k)];
    l.erase(std::remove(l.begin(), l.end(), v), l.end());
}

// The views are detached, not freed. One that has since moved to another parent keeps that parent.
LineDlg* LineDlg::clearLine(int k) {
    for (View* v : lines_[std::size_t(k)]) {
        removeField(v);
        if (v->superView() == area_) v->removeFromSuperView();
    }
    lines_[std::size_t(k)].clear();
    return this;
}

LineDlg* LineDlg::clearLines() {
    removeAllFields();
    for (int k = 0; k < numLines; ++k) clearLine(k);
    return this;
}

// held names the case that clears: false for a line lacking v, true for one holding it. The cursor
// goes back to the left edge at the same height, so views already placed on this line must be
// placed again.
LineDlg* LineDlg::clearCurrentLineWhen(View* v, bool held) {
    if (currentLine_ >= numLines || onLine(v, currentLine_) != held) return this;
    clearLine(currentLine_);
    nextPosition_ = {myLeftEdge(), nextPosition_.y()};
    lineDirty_ = true;
    return this;
}

// The cursor does not move back, and views to the right close up only when they are placed again.
LineDlg* LineDlg::removeView(View* v) {
    if (currentLine_ >= numLines || !onLine(v, currentLine_)) return this;
    removeField(v);
    if (v->superView() == area_) v->removeFromSuperView();
    dropFromLine(currentLine_, v);
    lineDirty_ = true;
    return this;
}

LineDlg* LineDlg::addViewBigSpaceMinNumCharsMinWidth(View* v, bool big, int n, int w) {
    return placeView(v, big, n, w, false);
}

LineDlg* LineDlg::placeView(View* v, bool big, int n, int w, bool locked) {
    if (currentLine_ >= numLines) return this;
    // The gap also precedes the first view, which so starts 7 or 15 pixels right of myLeftEdge().
    nextPosition_ += PackedPoint(big ? bigGap : smallGap, 0);
    // A view placed again moves to the end of the Tab order, so that the order follows
    // the placement; it keeps the focus, whose loss would store a half-typed text.
    if (v->superView() == area_) {
        fieldToEnd(v);
    } else {
        if (v->superView()) v->removeFromSuperView();
        if (auto* bevelled = dynamic_cast<View3d*>(v)) bevelled->backgroundColorIndex(View3d::backgroundColorIndex());
        v->foregroundColorIndex(foregroundColorIndex());
        v->font(font());
        v->attachTo(area_);
        addField(v);
        lineDirty_ = true;
    }
    // A choice with a single entry is disabled like a locked one. This is decided at each placing,
    // as the number of entries may have changed since the last.
    if (Container* m = dynamic_cast<Container*>(v->model()); m && m->isEnum()) {
        if (!locked && static_cast<Enum*>(m)->numEnumPairs() > 1)
            v->enableEditing();
        else
            v->disableEditing();
    }
    if (!onLine(v, currentLine_)) {
        lines_[std::size_t(currentLine_)].push_back(v);
        for (int k = currentLine_ + 1; k < numLines; ++k) dropFromLine(k, v);
        lineDirty_ = true;
    }
    // Position and size are compared before they are set, so that a view already in place does not
    // make the line dirty.
    if (v->outsideOrigin() != nextPosition_) {
        v->outsideOrigin(nextPosition_);
        lineDirty_ = true;
    }
    const PackedPoint d = v->defaultExtent();
    int width = d.x();
    // The widest demand wins, and n counts only for a SimpleText. With a default width of 60, n =
    // 10 and characters 8 wide the width is 80; a w of 100 would raise it to 100.
    if (n > 0)
        if (auto* text = dynamic_cast<SimpleText*>(v); text && text->charWidth() * n > width) width = text->charWidth() * n;
    if (w > 0 && w > width) width = w;
    const PackedPoint e(width, d.y());
    if (v->outsideExtent() != e) {
        v->outsideExtent(e);
        lineDirty_ = true;
    }
    nextPosition_ += PackedPoint(width, 0);
    widestX_ = std::max(widestX_, int(nextPosition_.x()));
    return this;
}

// The strip is repainted before the cursor moves down, since it starts at the cursor's y. An area
// from x 10 with width 200 ends at 210, so a line reaching 215 asks for a resize.
LineDlg* LineDlg::nextLineView() {
    if (currentLine_ >= 0 && currentLine_ < numLines) {
        const int right = area_->outsideOrigin().x() + area_->outsideWidth();
        if (right < nextPosition_.x()) needsResize_ = true;
        if (lineDirty_) repaintStrip(nextPosition_.y(), lineHeight_);
    }
    nextPosition_ = {myLeftEdge(), nextPosition_.y() + lineHeight_};
    ++currentLine_;
    lineDirty_ = false;
    return this;
}

LineDlg* LineDlg::clearViewToEnd() {
    bool removed = false;
    for (int k = std::max(currentLine_, 0); k < numLines; ++k) {
        // Looked at before clearLine empties the list.
        removed = removed || !lines_[std::size_t(k)].empty();
        clearLine(k);
    }
    // A dialog that held more lines than it needs now shrinks to them.
    const int bottom = area_->outsideOrigin().y() + area_->outsideHeight();
    if (removed && bottom > nextPosition_.y() + smallGap) needsResize_ = true;
    repaintStrip(nextPosition_.y(), -1);
    return this;
}

void LineDlg::placeLines(const std::vector<Line>& lines) {
    // Order is ignored: the same views in another order are not cleared, and placeView moves them
    // and marks the line dirty.
    const auto sameViews = [](const std::vector<View*>& held, const Line& wanted) {
        if (held.size() != wanted.size()) return false;
        for (const Item& i : wanted)
            if (std::find(held.begin(), held.end(), i.view) == held.end()) return false;
        return true;
    };
    for (const Line& l : lines) {
        if (currentLine_ >= numLines) break;
        if (!sameViews(line(currentLine_), l)) {
            clearLine(currentLine_);
            // clearLine does not mark the line, and a wanted line without views places nothing
            // that would, so the old views would stay on the screen.
            lineDirty_ = true;
        }
        for (const Item& i : l) placeView(i.view, i.big, i.minChars, -1, i.locked);
        nextLineView();
    }
    clearViewToEnd();
    endLayout();
}

void LineDlg::repaintStrip(int y, int h) {
    if (!currentDispDriver || !isAttachedToDisplay() || erased()) return;
    const PackedPoint o = outsideOrigin();
    const int bottom = o.y() + outsideHeight();
    // The bottom row is included: with the bottom at 300 and y at 250 the strip is 51 high. A y
    // further down leaves nothing to paint.
    if (h < 0) h = bottom - y + 1;
    if (h <= 0) return;
    displayAtSize({o.x(), y}, {outsideWidth(), h});
}

// lines_ is kept for comparison with the new layout, and needsResize_ too, so that a resize asked
// for beforehand still happens in endLayout.
void LineDlg::beginLayout(int lineHeight) {
    lineHeight_ = lineHeight;
    currentLine_ = 0;
    lineDirty_ = false;
    const PackedPoint o = area_->outsideOrigin();
    nextPosition_ = {myLeftEdge(), o.y() + smallGap};
    widestX_ = myLeftEdge();
}

void LineDlg::endLayout() {
    if (!needsResize_) return;
    needsResize_ = false;
    const bool shown = currentDispDriver && isAttachedToDisplay() && !erased();
    // The old rectangle is taken before the size changes. The parent repaints the old and new ones
    // together, so what a shrunken dialog uncovers is redrawn: from (100,100)-(400,300) to
    // (100,100)-(350,200) it repaints 301 by 201 pixels.
    const PackedPoint oldOrigin = outsideOrigin(), oldCorner = outsideCorner();
    setDefaultExtent();
    if (shown) translateWithin(currentDispDriver);
    if (!shown) return;
    const PackedPoint o = PackedPoint::min(oldOrigin, outsideOrigin());
    const PackedPoint c = PackedPoint::max(oldCorner, outsideCorner());
    if (superView()) superView()->displayAtSize(o, c - o + PackedPoint(1, 1));
}

void LineDlg::printUnderCaption(const std::string& caption, PrintLayout* layout, const std::function<void()>& prepare,
                                const std::function<void()>& done) {
    removeAllButtons();
    // Held in a local, so that the cursor is popped from the driver it was pushed on.
    DispDriver* screen = currentDispDriver;
    if (screen) screen->pushCursor(stdCursors[waitCursor]);
    escGuard([&] { prepare(); },
             [&](int) {
                 if (screen) screen->popCursor();
                 // Cursor and done come before the error is passed on, because that leaves the
                 // function and skips the printing below.
                 done();
                 propagateError();
             });
    if (screen) screen->popCursor();
    done();
    setDefaultExtent();
    // An open group is closed first so that the dialog gets its own; the last startGroup leaves a
    // fresh one open for what the caller adds next.
    if (layout->betweenStartEnd()) layout->endGroup();
    layout->startGroup();
    layout->addTextToBottomWithIndent(caption.c_str(), 30);
    layout->addViewToBottomWithIndent(this, 30);
    layout->endGroup();
    layout->startGroup();
}

}  // namespace qel
