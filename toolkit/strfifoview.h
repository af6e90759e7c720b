#pragma once

// The scrolling text of a logging display: each print appends a line at the bottom, the
// queue keeps only the newest lines, and the view scrolls so that the newest stays in
// sight. Scrolls vertically only.

#include "toolkit/textview.h"

namespace qel {

class StrFifo;

class StrFifoView : public TextView {
    QEL_CLASS(StrFifoView, TextView)
public:
    Object* initialize() override;

    StrFifoView* printLength(const char* text, int n);
    int maxElements();
    StrFifoView* maxElements(int n);
    int defaultNumLines() const override { return 10; }
    using TextView::extent;
    Rectangle* extent(PackedPoint e) override;
    View* scroll(int dx, int dy) override;
    void updateBecauseChangedAt(Object* sender, Change change, int index) override;

private:
    // The queue, made on first need.
    StrFifo* fifo();
};

}  // namespace qel
