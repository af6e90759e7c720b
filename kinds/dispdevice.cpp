/*
 * Gives display objects a "Print" control input: a pin of that name is bound to the printObject
 * message, which passes the request on to the object's frame. Other names go on to Clearable.
 */
#include "kinds/dispdevice.h"

#include <cstring>

#include "model/inputterm.h"
#include "runtime/classrecord.h"
#include "runtime/owned.h"
#include "runtime/strarray.h"

namespace qel {

// Entered by name because the "Print" pin reaches printObject through the selector of that name;
// the two spellings must agree.
QEL_DEFINE_CLASS(DispDevice, nullptr,
                 QEL_METHOD("printObject", &DispDevice::printObject));

StrArray* DispDevice::controlInputNames() const {
    // Print comes before Clear.
    Owned<StrArray> names(NPortDevice::controlInputNames());
    names->addStr("Print");
    if (offersClearInput()) names->addStr("Clear");
    return names.release();
}

bool DispDevice::bindControlInput(const char* offered, const char* name, std::int16_t n, const char* message) {
    // Null and a name in different case both count as not offered.
    if (!name || std::strcmp(name, offered) != 0) return false;
    inputAt(n)->message(selectorFor(message));
    return true;
}

void DispDevice::configControlInputNamedAt(const char* name, std::int16_t n) {
    if (bindControlInput("Print", name, n, "printObject")) return;
    Clearable::configControlInputNamedAt(name, n);
}

// The frame that presents the object prints it; without one nothing can.
DispDevice* DispDevice::printObject() {
    Object* frame = viewIfExists();
    if (frame && frame->respondsTo("printObject")) {
        frame->perform("printObject");
        return this;
    }
    // The detail lines are added first so that they are in place when 405 is raised.
    addErrorInfo("All display views have been secured or");
    addErrorInfo("print not supported for this display.");
    errorNumberWithStrWithStrWithStr(405, "Printable view", "for display ", name());
}

}  // namespace qel
