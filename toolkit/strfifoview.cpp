/*
 * Shows a bounded queue of text lines and draws appended lines itself instead of waiting for a
 * change notice. printLength adds to the queue, lays out the scrollbars, paints the new line and
 * scrolls it into sight. The queue is the view's model, made on demand, and yOffset_ ties a line's
 * index to its place on screen.
 */
#include "toolkit/strfifoview.h"

#include "runtime/classrecord.h"
#include "runtime/strfifo.h"

namespace qel {

QEL_DEFINE_CLASS(StrFifoView, nullptr, QEL_METHOD("print:length:", &StrFifoView::printLength),
                 QEL_METHOD("maxElements", static_cast<int (StrFifoView::*)()>(&StrFifoView::maxElements)),
                 QEL_METHOD("maxElements:", static_cast<StrFifoView* (StrFifoView::*)(int)>(&StrFifoView::maxElements)));

Object* StrFifoView::initialize() {
    super::initialize();
    enableVScrollbar();
    return this;
}

StrFifo* StrFifoView::fifo() {
    if (!model()) privateModel(StrFifo::new_());
    return static_cast<StrFifo*>(model());
}

int StrFifoView::maxElements() { return fifo()->maxElements(); }

StrFifoView* StrFifoView::maxElements(int n) {
    fifo()->maxElements(n);
    return this;
}

// The queue does not report an append: the view draws the new line itself, moving the
// others up by a line when the oldest was dropped.
StrFifoView* StrFifoView::printLength(const char* text, int n) {
    StrFifo* queue = fifo();
    const int lh = lineHeight();
    const int before = queue->size();
    queue->addStrLength(text, n);
    layoutScrollbars();
    const int after = queue->size();
    const PackedPoint o = origin(), e = extent();
    if (after == before) {
        // The queue did not grow, so the kept lines each lost one index; adding lh to the offset
        // holds them at the same pixels until the scroll below.
        yOffset_ += lh;
        if (yOffset_ > 0) displayAtSize(o, {e.x(), yOffset_});
    }
    const int y = o.y() + (after - 1) * lh + yOffset_ + space() / 2;
    if (y < o.y() + e.y() - 1) displayAtSize({o.x(), y}, {e.x(), lh});
    // d is how far the line's end passes the view's bottom: with the view's top at 0, height 100,
    // y 92 and lh 10 it is 3, so the text moves up by 3.
    const int d = y + lh + 1 - (o.y() + e.y());
    if (d > 0)
        scroll(0, -d);
    else if (d < 0 && o.y() + space() - y > 0)
        scroll(0, o.y() + space() - y);
    updateView();
    return this;
}

Rectangle* StrFifoView::extent(PackedPoint e) {
    Rectangle* r = super::extent(e);
    layoutScrollbars();
    return r;
}

View* StrFifoView::scroll(int, int dy) { return super::scroll(0, dy); }

void StrFifoView::updateBecauseChangedAt(Object* sender, Change change, int index) {
    if (sender && sender == model()) layoutScrollbars();
    super::updateBecauseChangedAt(sender, change, index);
}

}  // namespace qel
