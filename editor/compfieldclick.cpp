// A click on a component field: a widget's click action, or the edit its kind makes
// (a BUTTON sets its component to 1, a TOGGLE flips it, a DISPLAY reads it from the
// instrument), each sent through the Panel Driver object whose state then is current.

#include <functional>

#include "editor/compfield.h"
#include "editor/pushedcursor.h"
#include "instio/cidformat.h"
#include "instio/driver.h"
#include "kinds/statevec.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "toolkit/inputevent.h"
#include "toolkit/sensor.h"

namespace qel {

namespace ctl = cid::control;

bool CompField::leftButtonDown() {
    highlight();
    Sensor::waitNoButton();
    unHighlight();
    if (!containsPt(currentEvent.position)) return true;
    const std::span<const std::uint8_t> rec = widgetRecord();
    const int comp = component();
    StateVec* o = stateVector_;
    PushedCursor cursor(waitCursor);
    o->setModified();
    // The object's state becomes the driver's and the instrument's before the edit.
    const auto change = [&](const std::function<void()>& edit) {
        o->recallState();
        edit();
        o->driver()->storeState();
        o->postViewUpdate(comp);
    };
    int code = 0;
    escGuard(
        [&] {
            if (const int click = cidI16(rec.data() + ctl::kHitList)) {
                change([&] { o->driver()->interpreter().runActions(click, comp); });
                return;
            }
            switch (rec[ctl::kType]) {
            case cid::kButton: change([&] { o->setOrdRealValue(comp, 1); }); break;
            case cid::kToggle: change([&] { o->setOrdRealValue(comp, shortValue() == 0 ? 1 : 0); }); break;
            case cid::kDisplay: change([&] { o->getOrd(comp); }); break;
            default: break;
            }
        },
        [&](int c) { code = c; });
    o->updateViews();
    if (code) escRaise(code);
    return true;
}

}  // namespace qel
