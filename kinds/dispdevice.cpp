#include "kinds/dispdevice.h"

#include <cstring>

#include "model/inputterm.h"
#include "runtime/classrecord.h"
#include "runtime/owned.h"
#include "runtime/propertylist.h"
#include "runtime/strarray.h"

namespace qel {

QEL_DEFINE_CLASS(DispDevice, "#@**@@@iiiiCssss@@@CCCCCCCCCCCC@@CC",
                 QEL_METHOD("clearAtPrerun", static_cast<bool (DispDevice::*)() const>(&DispDevice::clearAtPrerun)),
                 QEL_METHOD("clearAtPrerun:", static_cast<DispDevice* (DispDevice::*)(bool)>(&DispDevice::clearAtPrerun)),
                 QEL_METHOD("clearAtActivate",
                            static_cast<bool (DispDevice::*)() const>(&DispDevice::clearAtActivate)),
                 QEL_METHOD("clearAtActivate:",
                            static_cast<DispDevice* (DispDevice::*)(bool)>(&DispDevice::clearAtActivate)),
                 QEL_METHOD("clear", &DispDevice::clear), QEL_METHOD("printObject", &DispDevice::printObject));

PropertyList* DispDevice::createPropertyList() {
    Owned<PropertyList> list(NPortDevice::createPropertyList());
    list->addPropExtTypeFlagsSetGetDef("clearAtPrerun", "Clear At Prerun", propBoolean, PROP_NONE, "clearAtPrerun:",
                                       "clearAtPrerun", "boolYES");
    list->addPropExtTypeFlagsSetGetDef("clearAtActivate", "Clear at Activate", propBoolean, PROP_NONE,
                                       "clearAtActivate:", "clearAtActivate", "boolYES");
    return list.release();
}

DispDevice* DispDevice::clearAtPrerun(bool flag) {
    clearAtPrerun_ = flag;
    return this;
}

DispDevice* DispDevice::clearAtActivate(bool flag) {
    clearAtActivate_ = flag;
    return this;
}

NPortDevice* DispDevice::preRun() {
    NPortDevice::preRun();
    if (clearAtPrerun_) clear();
    return this;
}

bool DispDevice::contextEntry() {
    const bool answer = NPortDevice::contextEntry();
    if (clearAtActivate_) clear();
    return answer;
}

StrArray* DispDevice::controlInputNames() const {
    Owned<StrArray> names(NPortDevice::controlInputNames());
    names->addStr("Print");
    if (offersClearInput()) names->addStr("Clear");
    return names.release();
}

bool DispDevice::bindControlInput(const char* offered, const char* name, std::int16_t n, const char* message) {
    if (!name || std::strcmp(name, offered) != 0) return false;
    inputAt(n)->message(selectorFor(message));
    return true;
}

void DispDevice::configControlInputNamedAt(const char* name, std::int16_t n) {
    if (bindControlInput("Print", name, n, "printObject")) return;
    if (offersClearInput() && bindControlInput("Clear", name, n, "clear")) return;
    NPortDevice::configControlInputNamedAt(name, n);
}

DispDevice* DispDevice::printObject() {
    addErrorInfo("All display views have been secured or");
    addErrorInfo("print not supported for this display.");
    errorNumberWithStrWithStrWithStr(405, "Printable view", "for display ", name());
}

}  // namespace qel
