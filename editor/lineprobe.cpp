// The line probe's dialog: the value that last left a line's source pin, shown read-only
// in the pin information dialog without a pin, with OK only. The value stays the pin's:
// the dialog sees it through a wrapper that is detached after the dialog is freed.

#include "editor/connection.h"
#include "editor/conviewutils.h"
#include "editor/termattred.h"
#include "runtime/classrecord.h"
#include "runtime/escapeframe.h"
#include "runtime/owned.h"
#include "toolkit/dispdriver.h"
#include "values/container.h"

namespace qel {

void ConViewUtils::probeLine(Connection* line) {
    if (!line) return;
    QDC* value = line->sourcePinValue();
    Container* wrapper = value ? Container::makeContainerWrapperFor(value) : nullptr;
    bool failed = false;
    escGuard(
        [&] {
            Owned<TermAttrEd> dialog(TermAttrEd::new_());
            dialog->container(wrapper);
            dialog->createFields();
            dialog->removeButton("Cancel");
            dialog->setDefaultExtent();
            if (currentDispDriver) dialog->centerWithin(currentDispDriver);
            dialog->edit();
        },
        [&](int) { failed = true; });
    if (wrapper) {
        wrapper->qdp(nullptr);
        wrapper->free();
    }
    if (failed) classRecord()->propagateError();
}

}  // namespace qel
