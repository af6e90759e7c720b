// ContextView: drawing lines from a pin with the mouse. Until lines are drawn by hand
// a press on a pin draws none.

#include "editor/contextview.h"

namespace qel {

bool ContextView::drawLineFromIsOutputIsTerm(PinHit, bool, bool) { return false; }

ContextView* ContextView::multiDrawLineFromIsOutputIsTerm(PinHit pin, bool isOutput, bool isTerm) {
    while (drawLineFromIsOutputIsTerm(pin, isOutput, isTerm)) pin.location = pin.end->locationOfOutput(pin.pin);
    return this;
}

}  // namespace qel
