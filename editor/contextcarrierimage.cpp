// ContextCarrier: pictures of the window showing its panel or its work area, taken of a
// copy so that the window on the screen stays as it is.

#include "editor/contextcarrier.h"
#include "editor/panelpicture.h"
#include "model/context.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/owned.h"

namespace qel {

ContextCarrier* ContextCarrier::createDelayedViewsNoError() {
    auto* reporter = errorState.errorReporter;
    errorState.errorReporter = nullptr;
    escGuard([&] { prepareToOpen(); }, [](int) { errClear(); });
    errorState.errorReporter = reporter;
    return this;
}

ImageHandle pictureOfContextWindow(ContextCarrier* window, bool panel) {
    if (!window) return nullptr;
    // A window never opened has no size of its own yet: its copy takes its view's.
    const bool sized = window->superView() != nullptr;
    window->createDelayedViewsNoError();
    Owned<ContextCarrier> twin(static_cast<ContextCarrier*>(window->copy()));
    bool shown = false;
    escGuard(
        [&] {
            if (twin->isMinimized()) twin->restoreNoRepaint();
            panel ? twin->toPanel() : twin->toDetail();
            if (View* client = twin->clientView(); client && !sized) twin->clientViewExtent(client->outsideExtent());
            shown = twin->clientView() != nullptr;
        },
        [](int) { errClear(); });
    return shown ? pictureOfDetachedCopy(twin.get()) : nullptr;
}

ContextCarrier* ContextCarrier::savePanelImageNumColors(const char* name, int numColors) {
    if (!hasPanelView()) {
        const Context* m = contextModel();
        errorNumberWithStr(318, m && m->name() ? m->name() : "");
    }
    savePictureTo(pictureOfContextWindow(this, true), name, numColors);
    return this;
}

}  // namespace qel
