// ContextCarrier: the edit commands the window answers for its work area, and the few it
// answers itself.

#include "editor/contextcarrier.h"
#include "editor/contextview.h"
#include "model/context.h"
#include "runtime/msgruntime.h"

namespace qel {

Word ContextCarrier::forwardToWorkArea(Object* receiver, SelectorId selector, Word a1, Word a2, Word a3) {
    ContextView* area = static_cast<ContextCarrier*>(receiver)->detailView();
    return area ? msgSend(area, selector, a1, a2, a3) : 0;
}

// These two ask the work area only when there is one: they must not build it.
bool ContextCarrier::createSubAllowed() const { return detailView_ && detailView_->createSubAllowed(); }

bool ContextCarrier::contextObjectsSelected() const { return detailView_ && detailView_->contextObjectsSelected(); }

bool ContextCarrier::hasLocalOrExtUF() const {
    const Context* m = contextModel();
    return m && m->hasLocalOrExtUF();
}

}  // namespace qel
