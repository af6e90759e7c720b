// The object base's properties: the descriptions every kind starts from.

#include "model/nportdev.h"
#include "runtime/propertylist.h"

namespace qel {

PropertyList* NPortDevice::createPropertyList() {
    auto* list = PropertyList::new_();
    list->addPropExtTypeFlagsSetGetDef("name", "Device name", 1, PROP_NODOC, "name:", "name", "defaultName");
    list->addPropExtTypeFlagsSetGetDef("breakpoint", "Breakpoint", 7, PROP_NODOC, "breakpoint:", "breakpoint",
                                       "boolNO");
    list->addPropExtTypeFlagsSetGet("helpLink", "helpLink", 1, PROP_HIDDEN, "helpLink:", "helpLink");
    list->addPropExtTypeFlagsSetGet("description2", "Description", 4, PROP_NONE, "description:", "description");
    // Every flag but PROP_NOFIND: never shown, saved or applied, only found by Find.
    list->addPropExtTypeFlagsSetGetDef("indexNumber", "Index Number", 0, ~PROP_NOFIND, nullptr, "indexNumber",
                                       "boolNO");
    return list;
}

}  // namespace qel
