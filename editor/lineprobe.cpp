// The line probe's dialog: the value that last left a line's source pin, shown read-only
// in a dialog of its own with OK only. The value stays the pin's: the dialog sees it
// through a wrapper that is detached before it is freed.

#include "editor/connection.h"
#include "editor/contview.h"
#include "editor/conviewutils.h"
#include "runtime/classrecord.h"
#include "runtime/escapeframe.h"
#include "runtime/owned.h"
#include "toolkit/dispdriver.h"
#include "toolkit/dlgbox.h"
#include "toolkit/stringview.h"
#include "values/container.h"

namespace qel {

void ConViewUtils::probeLine(Connection* line) {
    if (!line) return;
    QDC* value = line->sourcePinValue();
    Container* wrapper = value ? Container::makeContainerWrapperFor(value) : nullptr;
    bool failed = false;
    escGuard(
        [&] {
            Owned<DlgBox> dialog(DlgBox::new_());
            dialog->title("Line Value");
            if (wrapper) {
                ContView* view = ContView::new_();
                view->model(wrapper);
                view->autoEnableIndicesOnArray(true);
                dialog->addField(view);
            } else {
                // A line that never carried data.
                dialog->addField(StringView::new_()->str("nil"));
            }
            dialog->addOKButton();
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
