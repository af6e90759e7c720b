// The edit window's layout: the title bar across the top, then the input strip, the
// client view and the output strip side by side below it.

#include <algorithm>

#include "editor/contextcarrier.h"
#include "editor/contextview.h"
#include "editor/devcarrier.h"
#include "editor/iopanel.h"

namespace qel {

namespace {

// Setting the window's size lays out everything inside it: extent clamps the size, hands the space
// below the title bar to the strips and gives the client view what is left. nonClientExtent and
// clientViewExtent work the other way, from a wanted client size to a window size. moveToSize has
// the work area count its bounds again after a change.
bool hasClient(std::int32_t type) { return type == clientTypePanel || type == clientTypeDetail; }

}  // namespace

PackedPoint ContextCarrier::minimumSize() {
    // While the panel shows, the width has no lower limit but zero; the height keeps the base
    // window's.
    const PackedPoint least = Window::minimumSize();
    return clientType_ == clientTypePanel ? PackedPoint(0, least.y()) : least;
}

Rectangle* ContextCarrier::extent(PackedPoint e) {
    Window::extent(PackedPoint::max(e, minimumSize()));
    if (isMinimized()) return this;
    const PackedPoint o0 = origin(), e0 = extent();
    int x = o0.x(), y = o0.y(), w = e0.x(), h = e0.y();
    if (hasClient(clientType_)) {
        const int t = titleBar() ? std::min<int>(titleBar()->defaultExtent().y(), e0.y()) : 0;
        y += t;
        h -= t;
        // One more row stays free between the title bar and what lies below it.
        if (titleBar()) ++y, --h;
    }
    const bool strips = clientType_ == clientTypeDetail;
    if (strips && inputPanel_) {
        if (terminalsDisplayed_) {
            // The input strip gets at most half the window, the output strip at most what then
            // remains. In a 400 wide window whose strips snap to 60 and 50, the client starts at
            // 60 with width 290 and the output strip starts at 350.
            const int p = std::min(DevCarrier::snapUp(inputPanel_->defaultExtent().x()), e0.x() / 2);
            inputPanel_->outsideOrigin({x, y});
            inputPanel_->outsideExtent({p, h});
            x += p;
            w -= p;
        } else {
            // A hidden strip is not removed: it gets zero width at its edge of the window.
            inputPanel_->outsideOrigin(o0);
            inputPanel_->outsideExtent({0, e0.y()});
        }
    }
    if (strips && outputPanel_) {
        if (terminalsDisplayed_) {
            const int p = std::min(DevCarrier::snapUp(outputPanel_->defaultExtent().x()), w);
            w -= p;
            outputPanel_->outsideOrigin({x + w, y});
            outputPanel_->outsideExtent({p, h});
        } else {
            outputPanel_->outsideOrigin({o0.x() + e0.x(), o0.y()});
            outputPanel_->outsideExtent({0, e0.y()});
        }
    }
    View* client = clientView();
    if (!client || client->superView() != this) return this;
    if (client->outsideExtent() != PackedPoint(w, h)) client->outsideExtent({w, h});
    if (client->outsideOrigin() != PackedPoint(x, y)) client->outsideOrigin({x, y});
    return this;
}

// The strips count at their unsnapped widths; the passes of clientViewExtent take up
// the difference.
PackedPoint ContextCarrier::nonClientExtent() {
    int w = 8, h = 8;
    if (hasClient(clientType_)) {
        if (terminalsDisplayed_)
            for (IOPanel* strip : {inputPanel_, outputPanel_})
                if (strip) w += strip->defaultExtent().x();
        if (titleBar()) h += titleBar()->defaultExtent().y();
    }
    if (titleBar()) ++h;
    return {w, h};
}

ContextCarrier* ContextCarrier::clientViewExtent(PackedPoint e) {
    if (!isRestored()) return this;
    PackedPoint target = e + nonClientExtent();
    for (int pass = 0; pass < 3; ++pass) {
        View* sup = superView();
        if (auto* frame = dynamic_cast<Window*>(sup); frame && sup->clientView() == this)
            frame->clientViewExtent(target);
        else
            outsideExtent(target);
        View* client = clientView();
        if (!client || client->outsideExtent() == e) break;
        // The miss of this pass is added to the window's size: if a 358 wide window gives a client
        // of 290 instead of 300, the next try is 368. The pass limit ends the loop when a size
        // limit keeps the client from fitting.
        target = outsideExtent() + e - client->outsideExtent();
    }
    return this;
}

// A maximized window stays as it is; a work area that changed size counts its bounds
// again for its scroll bars.
View* ContextCarrier::moveToSize(PackedPoint p, PackedPoint s) {
    if (isMaximized()) return this;
    View* client = clientView();
    const PackedPoint before = client ? client->extent() : PackedPoint();
    Window::moveToSize(p, s);
    if (client && client->extent() != before)
        if (auto* area = dynamic_cast<ContextView*>(client)) area->computeBounds();
    return this;
}

}  // namespace qel
