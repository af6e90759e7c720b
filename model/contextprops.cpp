// A context's properties: what the properties dialog and the program file reach through
// its property list, the pop-up panel's settings among them. The panel itself is the
// editor's; until it is made the settings are only kept, read and written.

#include "model/context.h"
#include "model/modelsession.h"
#include "runtime/msgruntime.h"
#include "runtime/owned.h"
#include "runtime/propertylist.h"
#include "runtime/typedprops.h"

namespace qel {

namespace {

// The numbers are the values trigMode() takes and returns; the row of nulls ends the table and
// must stay last.
constexpr PropEnumEntry trigModes[] = {
    {"rad", "Radians", 1},
    {"deg", "Degrees", 2},
    {"grad", "Gradians", 3},
    {nullptr, nullptr, 0},
};

}  // namespace

// Extends the base's list. Each entry names its getter, its setter and, for most, a default that
// is either a constant or a method asked at the time, so a default can depend on the context. The
// string keys are what saved programs are read back by: changing one orphans the values already
// stored under it. The caller owns the result.
PropertyList* Context::createPropertyList() {
    Owned<PropertyList> list(NPortDevice::createPropertyList());
    TypedProps<Context>(list.get())
        .add<propBoolean, &Context::isSecured, &Context::isSecured, false>("locked", "Context is secured")
        .enumeration<&Context::trigMode, &Context::trigMode>("trigMode", "Trig mode", trigModes)
        .add<propInteger, &Context::nextIDNumber, &Context::nextIDNumber>("nextID", "", PROP_HIDDEN)
        .add<propText, &Context::popupTitle, &Context::popupTitle, &Context::defPopupTitle>("popupTitleText",
                                                                                          "Popup Panel Title Text")
        .add<propBoolean, &Context::showPopupTitle, &Context::showPopupTitle, true>("showPopupTitle",
                                                                                    "Show Popup Panel Title")
        .add<propBoolean, &Context::showPopupBorder, &Context::showPopupBorder, true>("showPopupBorder",
                                                                                      "Show Popup Panel Border")
        .add<propBoolean, &Context::popupMoveable, &Context::popupMoveable, &Context::defPopupMoveable>(
            "popupMoveable", "Popup Moveable")
        .add<propColor, &Context::popupTitleFG, &Context::popupTitleFG, &Context::defPopupTitleFG>(
            "popupTitleTextColor", "Popup Panel Title Text Color", PROP_NONE, Context::classRecord())
        .add<propColor, &Context::popupTitleBG, &Context::popupTitleBG, &Context::defPopupTitleBG>(
            "popupTitleBackgroundColor", "Popup Panel Title Background Color", PROP_NONE, Context::classRecord())
        .add<propFont, &Context::popupTitleFont, &Context::popupTitleFont, &Context::defPopupTitleFont>(
            "popupTitleFont", "Popup Panel Title Text Font")
        // Every flag but PROP_NOFIND: only found by Find, never written or read.
        .readOnly<propBoolean, &Context::hasPanelView, false>("panelExists", "Pop-Up Panel Exists", ~PROP_NOFIND);
    return list.release();
}

// Not just the stored flag: while the session saves secured, each context reports true, so the
// file says locked although locked_ may be false. Passing this result back to the setter at such a
// time would make the lock permanent.
bool Context::isSecured() const { return locked_ || modelSession().securedSaving; }

// Sets only this context's own flag; the session's securedSaving is untouched and still wins in
// the getter.
Context* Context::isSecured(bool flag) {
    locked_ = flag;
    return this;
}

// Like the setters below, this only stores the value and returns the context for chaining. An open
// panel is not told from here.
Context* Context::showPopupTitle(bool flag) {
    showPopupTitle_ = flag;
    return this;
}

Context* Context::showPopupBorder(bool flag) {
    showPopupBorder_ = flag;
    return this;
}

// Sets both flags, so a panel that may not move starts out locked and one that may starts out
// unlocked. It therefore also overrides an earlier lockPopupPanel() or unlockPopupPanel().
Context* Context::popupMoveable(bool flag) {
    popupMoveable_ = flag;
    popupLocked_ = !flag;
    return this;
}

// Leaves popupMoveable_ alone, so locking a panel during a run does not alter the property that is
// saved with the program.
Context* Context::popupLocked(bool flag) {
    popupLocked_ = flag;
    return this;
}

// No check of the number here; the property's default comes from defPopupTitleFG(), not from this
// field's setter.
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

// Asks the carrier by message, since it need not be of a kind that knows panels: no carrier, or
// one without the method, counts as having no panel view.
bool Context::hasPanelView() const {
    return contextCarrier_ && msgRespondsTo(contextCarrier_, "hasPanelView") &&
           msgSend(contextCarrier_, "hasPanelView") != 0;
}

}  // namespace qel
