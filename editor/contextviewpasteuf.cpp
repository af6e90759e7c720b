// ContextView: a user function pasted into the program's own user functions. An imported
// function is copied there by writing it as the clipboard's program text and reading it
// back, so the copy shares nothing with the library it came from.

#include <string>

#include "editor/contextcarrier.h"
#include "editor/contextview.h"
#include "model/context.h"
#include "model/locuflib.h"
#include "model/rootcontext.h"
#include "runtime/collection.h"
#include "runtime/owned.h"
#include "toolkit/dispdriver.h"

namespace qel {

ContextView* ContextView::cloneExtUF(ContextCarrier* window) {
    Context* function = window ? window->contextModel() : nullptr;
    if (!function || !function->isUserFunction()) return this;
    Owned<Collection> none(Collection::new_());
    const std::string text = objectsText(none.get(), function);
    ContextView* from = nullptr;
    Owned<RootContext> copy(readObjectsText(text.c_str(), from));
    LocUFLib* functions = copy ? copy->localFunctions() : nullptr;
    if (!functions || functions->size() == 0) return this;
    auto* pasted = static_cast<NPortDevice*>(functions->at(0));
    copy->removeUF(pasted);
    pasteUF(pasted);
    return this;
}

// A taken name becomes the next free one on the same stem.
ContextView* ContextView::pasteUF(NPortDevice* function) {
    auto* root = dynamic_cast<RootContext*>(qel::rootContext);
    if (!function) return this;
    if (!root) {
        function->free();
        return this;
    }
    if (root->functionExists(function->name())) {
        function->name(root->uniqueUFNameWithBase(function->name()));
        if (auto* c = dynamic_cast<Context*>(function)) c->popupTitle(function->name());
    }
    function->IDNumber(-1);
    root->addLocalUFCheckForDups(function, true);
    function->uncompile();
    root->setModified();
    return this;
}

}  // namespace qel
