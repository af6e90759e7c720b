// A click on a component field: the press tracked while held, then the value shown
// (Shift), the widget's click action, or the edit its kind makes, each sent through the
// Panel Driver object whose state then is current.

#include <functional>

#include "editor/compfield.h"
#include "toolkit/pushedcursor.h"
#include "instio/cidformat.h"
#include "instio/cidimage.h"
#include "instio/driver.h"
#include "kinds/statevec.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "toolkit/inputevent.h"
#include "toolkit/sensor.h"

namespace qel {

namespace ctl = cid::control;

namespace {

// Runs body; whatever it raises is raised again after then has run.
void thenRaiseAgain(const std::function<void()>& body, const std::function<void()>& then) {
    // Code 0 means that body ended normally; then runs in both cases, before the error goes on to
    // the caller.
    int code = 0;
    escGuard(body, [&](int c) { code = c; });
    then();
    if (code) escRaise(code);
}

}  // namespace

void CompField::showPressed(bool pressed) {
    // The same test serves press and release: with value 0, pressing inverts the colours and
    // releasing restores them; with a non-zero value it is the other way round.
    if (kind() == cid::kToggle && style() == styleHighlight) {
        // Pressed shows the look of the other value.
        if ((shortValue() == 0) == pressed) setFlippedFgBg();
        else setNormalFgBg();
        if (currentDispDriver && !isErased()) display();
        return;
    }
    pressed ? highlight() : unHighlight();
}

void CompField::change(const std::function<void()>& edit) {
    StateVec* o = stateVector_;
    const Driver* d = o->driver();
    // The state is recalled before the edit so that it works on this object's values, and stored
    // after it to keep the result. If the edit raises, the store is skipped but surrenderIO still
    // runs.
    thenRaiseAgain(
        [&] {
            d->lockIO();
            o->recallState();
            edit();
            o->driver()->storeState();
        },
        [&] { d->surrenderIO(); });
    // Reached only when the edit succeeded, since an error is raised again above.
    o->postViewUpdate(component());
}

bool CompField::leftButtonDown() {
    bool pressed = false;
    do {
        const bool in = containsPt(currentEvent.position);
        // Redraws only when the pointer crosses the field's edge, not on each pass.
        if (in != pressed) showPressed(pressed = in);
    } while (Sensor::anyButtonDown());
    // The pressed look is taken back before acting, so an action that raises cannot leave it
    // behind.
    if (pressed) showPressed(false);
    // A release outside cancels the click, and the event is put back for others to handle.
    if (!containsPt(currentEvent.position)) {
        Sensor::putEventBack();
        if (currentDispDriver && !isErased()) display();
        return true;
    }
    if (currentEvent.modifiers & modifierShift) {
        showValue();
        return true;
    }
    PushedCursor cursor(waitCursor);
    thenRaiseAgain(
        [&] {
            // A non-zero action list replaces the edit of the kind; it does not run in addition to
            // it.
            if (const int click = cidI16(widgetRecord().data() + ctl::kHitList)) runClickAction(click);
            else editByKind();
        },
        [&] { stateVector_->updateViews(); });
    return true;
}

void CompField::runClickAction(int list) {
    stateVector_->setModified();
    change([&] { stateVector_->driver()->interpreter().runActions(list, component()); });
}

void CompField::editByKind() {
    StateVec* o = stateVector_;
    const int comp = component();
    switch (kind()) {
    case cid::kButton:
        o->setModified();
        highlight();
        // Keeps the highlight until no button is down.
        Sensor::waitNoButton();
        unHighlight();
        change([&] { o->setOrdRealValue(comp, 1); });
        break;
    case cid::kDiscreteSelector: chooseFromList(); break;
    case cid::kContinuousControl: editNumber(); break;
    case cid::kInputField: editText(); break;
    case cid::kDisplay:
        o->setModified();
        highlight();
        Sensor::waitNoButton();
        // A display only reads its component again. The highlight stays on during the reading and
        // is removed even if that raises.
        thenRaiseAgain([&] { change([&] { o->getOrd(comp); }); }, [&] { unHighlight(); });
        break;
    case cid::kToggle:
        o->setModified();
        // shortValue is read inside the edit, after the state was recalled, so the new value is
        // the opposite of the current one: 0 becomes 1, anything else 0.
        change([&] { o->setOrdRealValue(comp, shortValue() == 0 ? 1 : 0); });
        break;
    default: break;
    }
}

}  // namespace qel
