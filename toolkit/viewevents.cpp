// View: routing of the current event down the tree, and the default handlers.

#include "runtime/collection.h"
#include "runtime/msgruntime.h"
#include "toolkit/dispdriver.h"
#include "toolkit/inputevent.h"
#include "toolkit/toolkithost.h"

namespace qel {

namespace {

// The border handler of a mouse kind; the middle button keeps its ordinary one.
const char* nonClientHandler(int kind) {
    switch (kind) {
    case leftButtonDown: return "nonClientLeftButtonDown";
    case leftButtonUp: return "nonClientLeftButtonUp";
    case rightButtonDown: return "nonClientRightButtonDown";
    case rightButtonUp: return "nonClientRightButtonUp";
    case doubleClick: return "nonClientDoubleClick";
    case cursorMove: return "nonClientCursorMove";
    default: return nullptr;
    }
}

}  // namespace

// Front to back through the sub-views under the position; a sub-view that declines lets
// the ones behind it try, and at last the view itself.
bool View::processEvent() {
    const PackedPoint p = currentEvent.position;
    if (subViews_ && containsPt(p)) {
        for (int i = subViews_->size() - 1; i >= 0; --i) {
            // A handler may have removed views.
            if (!subViews_ || i >= subViews_->size()) continue;
            auto* sub = static_cast<View*>(subViews_->at(i));
            if (sub->displayBoxContains(p) && sub->processEvent()) return true;
        }
    }
    const int kind = currentEvent.kind;
    const char* handler = eventDispatchSelector(kind);
    if (const char* border = nonClientHandler(kind);
        border && !Rectangle::containsPt(p) && !(currentDispDriver && currentDispDriver->getMouseFocus()))
        handler = border;
    return handler && msgSend(this, handler) != 0;
}

bool View::cursorMove() {
    if (DispDriver* d = currentDispDriver) d->setCursorReally(d->currentCursor());
    return true;
}

View* View::superViewNotifyCode(View* sender, std::int16_t code) {
    if (superView_) superView_->superViewNotifyCode(sender, code);
    return this;
}

ColorIndex View::backgroundColorIndex() {
    return toolkitHost().defaultWorkspaceBgIndex();
}

}  // namespace qel
