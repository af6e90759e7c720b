// A context's properties: what the properties dialog and the program file reach through
// its property list, the pop-up panel's settings among them. The panel itself is the
// editor's; until it is made the settings are only kept, read and written.

#include "model/context.h"
#include "runtime/msgruntime.h"
#include "runtime/owned.h"
#include "runtime/propertylist.h"

namespace qel {

namespace {

constexpr PropEnumEntry trigModes[] = {
    {"rad", "Radians", 1},
    {"deg", "Degrees", 2},
    {"grad", "Gradians", 3},
    {nullptr, nullptr, 0},
};

}  // namespace

PropertyList* Context::createPropertyList() {
    Owned<PropertyList> list(NPortDevice::createPropertyList());
    list->addPropExtTypeFlagsSetGetDef("locked", "Context is secured", propBoolean, PROP_NONE, "isSecured:",
                                       "isSecured", "boolNO");
    list->addPropExtTypeFlagsSetGetDefEnumStruct("trigMode", "Trig mode", propEnum, PROP_NONE, "trigMode:", "trigMode",
                                                 nullptr, trigModes);
    list->addPropExtTypeFlagsSetGet("nextID", "", propInteger, PROP_HIDDEN, "nextIDNumber:", "nextIDNumber");
    list->addPropExtTypeFlagsSetGetDef("popupTitleText", "Popup Panel Title Text", propText, PROP_NONE,
                                       "popupTitle:", "popupTitle", "defPopupTitle");
    list->addPropExtTypeFlagsSetGetDef("showPopupTitle", "Show Popup Panel Title", propBoolean, PROP_NONE,
                                       "showPopupTitle:", "showPopupTitle", "boolYES");
    list->addPropExtTypeFlagsSetGetDef("showPopupBorder", "Show Popup Panel Border", propBoolean, PROP_NONE,
                                       "showPopupBorder:", "showPopupBorder", "boolYES");
    list->addPropExtTypeFlagsSetGetDef("popupMoveable", "Popup Moveable", propBoolean, PROP_NONE, "popupMoveable:",
                                       "popupMoveable", "defPopupMoveable");
    list->addPropExtTypeFlagsSetGetDefClassForDefault("popupTitleTextColor", "Popup Panel Title Text Color",
                                                      propColor, PROP_NONE, "popupTitleFG:", "popupTitleFG",
                                                      "defPopupTitleFG", Context::classRecord());
    list->addPropExtTypeFlagsSetGetDefClassForDefault(
        "popupTitleBackgroundColor", "Popup Panel Title Background Color", propColor, PROP_NONE, "popupTitleBG:",
        "popupTitleBG", "defPopupTitleBG", Context::classRecord());
    list->addPropExtTypeFlagsSetGetDef("popupTitleFont", "Popup Panel Title Text Font", propFont, PROP_NONE,
                                       "popupTitleFont:", "popupTitleFont", "defPopupTitleFont");
    // Every flag but PROP_NOFIND: only found by Find, never written or read.
    list->addPropExtTypeFlagsSetGetDef("panelExists", "Pop-Up Panel Exists", propBoolean, ~PROP_NOFIND, nullptr,
                                       "hasPanelView", "boolNO");
    return list.release();
}

Context* Context::isSecured(bool flag) {
    locked_ = flag;
    return this;
}

Context* Context::showPopupTitle(bool flag) {
    showPopupTitle_ = flag;
    return this;
}

Context* Context::showPopupBorder(bool flag) {
    showPopupBorder_ = flag;
    return this;
}

Context* Context::popupMoveable(bool flag) {
    popupMoveable_ = flag;
    popupLocked_ = !flag;
    return this;
}

Context* Context::popupLocked(bool flag) {
    popupLocked_ = flag;
    return this;
}

Context* Context::popupTitleFG(std::int32_t color) {
    popupTitleFG_ = color;
    return this;
}

Context* Context::popupTitleBG(std::int32_t color) {
    popupTitleBG_ = color;
    return this;
}

Context* Context::popupTitleFont(std::int32_t font) {
    popupTitleFont_ = font;
    return this;
}

bool Context::hasPanelView() const {
    return contextCarrier_ && msgRespondsTo(contextCarrier_, "hasPanelView") &&
           msgSend(contextCarrier_, "hasPanelView") != 0;
}

}  // namespace qel
