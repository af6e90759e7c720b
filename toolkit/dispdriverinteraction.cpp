// DispDriver: moving and sizing its sub-views, where the client view stands for the
// main window itself.

#include "toolkit/dispdriver.h"
#include "toolkit/sensor.h"
#include "toolkit/stdcursors.h"

namespace qel {

namespace {

// Shows the cursor while a press is awaited, then lets the main window or the view
// follow the user.
template <class Window, class SubView>
void fromUserWith(DispDriver* d, View* v, CursorHandle cursor, Window&& window, SubView&& subView) {
    d->pushCursor(cursor);
    Sensor::waitButton();
    if (v == d->clientView())
        window();
    else
        subView();
    d->popCursor();
}

}  // namespace

View* DispDriver::interactiveMove(View* v) {
    fromUserWith(this, v, stdCursors[dragCursor], [this] { moveFromUser(); }, [&] { View::interactiveMove(v); });
    return this;
}

View* DispDriver::interactiveSize(View* v) {
    fromUserWith(this, v, stdCursors[sizeCursor], [this] { sizeFromUser(); }, [&] { View::interactiveSize(v); });
    return this;
}

View* DispDriver::interactiveShape(View* v) {
    Sensor::waitButton();
    if (v == clientView_)
        fromUser();
    else
        View::interactiveShape(v);
    return this;
}

}  // namespace qel
