/*
 * Empties a Collector or Shift Register from its view: both `clear()` methods pass the view to
 * `clearModelOf()`, and the class records register them by name.
 */
#include "editor/pcollector.h"

#include "editor/clearmenu.h"
#include "kinds/collector.h"
#include "runtime/classrecord.h"

namespace qel {

QEL_DEFINE_CLASS(PCollector, nullptr, QEL_METHOD("clear", &PCollector::clear));
QEL_DEFINE_CLASS(PShiftReg, nullptr, QEL_METHOD("clear", &PShiftReg::clear));

// Null when the model is not a Collector, so callers have to allow for that.
Enum* PCollector::choice() {
    auto* m = dynamic_cast<Collector*>(device());
    return m ? m->oneDArrayEnum() : nullptr;
}

MenuView* PCollector::defaultMenu() { return clearMenu(this, "Clears the contents of the Collector", true); }

PCollector* PCollector::clear() {
    clearModelOf(this);
    return this;
}

MenuView* PShiftReg::defaultMenu() { return clearMenu(this, "Clears the contents of the Shift Register", false); }

PShiftReg* PShiftReg::clear() {
    clearModelOf(this);
    return this;
}

}  // namespace qel
