// WorkspaceFrame: the Device menu's new user function, which opens in a window of its
// own, and the Edit menu's choice of a user function to edit. The chooser opens where
// it was left, on the function last chosen.

#include <algorithm>

#include "editor/contextcarrier.h"
#include "editor/listbox.h"
#include "editor/workspaceframe.h"
#include "model/context.h"
#include "model/keptviews.h"
#include "model/rootcontext.h"
#include "runtime/errors.h"
#include "runtime/namederrors.h"
#include "runtime/owned.h"
#include "runtime/strarray.h"
#include "toolkit/dispdriver.h"

namespace qel {

namespace {

// Where the chooser was left and the line chosen last, while the process runs.
struct ChooserPlace {
    bool placed = false;
    PackedPoint origin, extent;
    int chosen = 0;
} chooser;

}  // namespace

WorkspaceFrame* WorkspaceFrame::createUserFunction(const char* text) {
    if (!text || !*text || !rootContext_) return this;
    Owned<NPortDevice> made(objectFromMenuTextWaiting(text));
    auto* function = dynamic_cast<Context*>(made.get());
    if (!function) return this;
    // Its window holds the views from now on.
    forgetViewBlocks(function);
    rootContext_->addNewLocalUF(made.release());
    ContextCarrier* window = ContextCarrier::forContext(function);
    window->outsideExtent(newWindowExtent());
    window->open();
    return this;
}

NPortDevice* WorkspaceFrame::chooseLocalUF(const char* title) {
    if (!rootContext_) return nullptr;
    Owned<StrArray> names(rootContext_->localUFNames());
    if (!names || names->size() == 0) return nullptr;
    Owned<ListBox> box(static_cast<ListBox*>(ListBox::new_()));
    box->title(title);
    box->allowUserResize(true);
    box->kbdFindEnabled(true);
    for (int i = 0; i < names->size(); ++i) box->addStr(names->strAt(i));
    if (chooser.placed) {
        box->outsideOrigin(chooser.origin);
        box->outsideExtent({std::max<int>(chooser.extent.x(), 150), std::max<int>(chooser.extent.y(), 130)});
    } else {
        box->outsideExtent({200, 300});
        if (currentDispDriver) box->centerWithin(currentDispDriver);
    }
    box->str(names->strAt(std::clamp(chooser.chosen, 0, names->size() - 1)));
    NPortDevice* function = nullptr;
    if (box->edit()) {
        function = rootContext_->localOrExternalUserFuncNamed(box->str());
        if (!function) {
            const std::string typed = box->str();
            box.reset();
            errNumberWithStr(517, typed.c_str());
        }
        chooser.chosen = std::max(box->selectedStrOffset(), 0);
    }
    chooser = {true, box->outsideOrigin(), box->outsideExtent(), chooser.chosen};
    return function;
}

WorkspaceFrame* WorkspaceFrame::editLocalUF() {
    NPortDevice* function = chooseLocalUF("Edit UserFunction");
    if (!function) return this;
    ContextCarrier* window = ContextCarrier::forContext(dynamic_cast<Context*>(function));
    if (!window) errNamed(NamedError::noEditableView, function->name());
    window->open();
    return this;
}

}  // namespace qel
