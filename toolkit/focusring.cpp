/*
 * Maps keys to dialog actions and finds the view the focus moves to, walking two lists as one ring
 * whose ends join.
 */
#include "toolkit/focusring.h"

#include "runtime/collection.h"
#include "toolkit/inputevent.h"
#include "toolkit/view.h"

namespace qel {

DialogKey dialogKeyOf(const InputEvent& e) {
    if (e.keyTextLength == 0) {
        if (e.keyCode == keyTab) return DialogKey::next;
        if (e.keyCode == keyBackTab) return DialogKey::previous;
        return DialogKey::none;
    }
    if (e.keyTextLength != 1) return DialogKey::none;
    switch (e.keyText[0]) {
    case 3:
    case 27: return DialogKey::cancel;
    case 9:
    case 14: return DialogKey::next;
    case 16: return DialogKey::previous;
    case 13: return DialogKey::enter;
    default: return DialogKey::none;
    }
}

View* stepFocusRing(Collection* fields, Collection* buttons, int fieldAt, int buttonAt, int step) {
    Collection* lists[2] = {fields, buttons};
    const int counts[2] = {fields ? fields->size() : 0, buttons ? buttons->size() : 0};
    int list = buttonAt < 0 && counts[0] > 0 ? 0 : 1;
    int i = list == 0 ? fieldAt : buttonAt;
    // With no focus yet, stepping back starts one past the last field, so the first step lands on
    // it.
    if (step < 0 && list == 0 && i < 0) i = counts[0];
    // One full round at most, ending on the view that has the focus; nullptr means that none can
    // take it. With two fields and one button, stepping on from field 1 tries the button, then
    // field 0.
    for (int n = 0; n < counts[0] + counts[1]; ++n) {
        i += step;
        if (i < 0 || i >= counts[list]) {
            if (counts[1 - list] > 0) list = 1 - list;
            i = step > 0 ? 0 : counts[list] - 1;
        }
        auto* v = static_cast<View*>(lists[list]->at(i));
        if (v->canTakeFocus()) return v;
    }
    return nullptr;
}

}  // namespace qel
