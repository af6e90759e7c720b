/*
 * Shows a modeless window on the current display driver and brings it back where it last stood.
 * showTool refreshes it, chooses size and place and announces it to the driver; closeTool records
 * the place and undoes this. The active_ flag pairs the two, so a second show only refreshes and
 * raises the window and a second close does nothing.
 */
#include "editor/toolwindow.h"

#include <algorithm>

#include "runtime/classrecord.h"
#include "toolkit/dispdriver.h"

namespace qel {

QEL_DEFINE_CLASS(ToolWindow, nullptr, QEL_METHOD("close", &ToolWindow::close),
                 QEL_METHOD("exit", &ToolWindow::exitTool), QEL_METHOD("refresh", &ToolWindow::refresh));

Object* ToolWindow::free() {
    closeTool();
    return super::free();
}

ToolWindow::Place& ToolWindow::place() {
    // One static place is shared by the instances of a class; a kind that wants its own overrides
    // this method.
    static Place shared;
    return shared;
}

ToolWindow* ToolWindow::showTool() {
    DispDriver* d = currentDispDriver;
    if (!d) return this;
    refresh();
    if (active_) {
        moveToFront();
        return this;
    }
    Place& p = place();
    if (p.remembered) {
        outsideExtent(p.extent);
        outsideOrigin({std::max<int>(p.origin.x(), 0), std::max<int>(p.origin.y(), 0)});
    } else {
        const PackedPoint de = d->extent(), want = firstSize();
        outsideExtent({std::min(want.x(), de.x()), std::min(want.y(), de.y())});
        const PackedPoint e = outsideExtent();
        // Centred using the size really taken: 300 by 200 on a driver of 640 by 480 stands at
        // (170, 140).
        outsideOrigin({std::max((de.x() - e.x()) / 2, 0), std::max((de.y() - e.y()) / 2, 0)});
    }
    attachTo(d);
    d->addingModelessView(this);
    moveToFront();
    show();
    active_ = true;
    return this;
}

ToolWindow* ToolWindow::closeTool() {
    if (!active_) return this;
    active_ = false;
    // The place is recorded while the window is still attached to its super-view.
    place() = {outsideOrigin(), outsideExtent(), true};
    DispDriver* d = currentDispDriver;
    if (d && containsFocus()) d->setFocus(nullptr);
    erase();
    removeFromSuperView();
    if (d) d->removingModelessView(this);
    return this;
}

bool ToolWindow::cancel() {
    closeTool();
    return true;
}

Rectangle* ToolWindow::extent(PackedPoint e) {
    const PackedPoint least = minimumSize();
    return super::extent({std::max(e.x(), least.x()), std::max(e.y(), least.y())});
}

}  // namespace qel
