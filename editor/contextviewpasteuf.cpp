// ContextView: user functions on the clipboard. A text that holds a user function and no
// objects pastes as a new function of the program, opened for the user; an imported
// function is copied into the program's own the same way, by writing it as program text
// and reading it back, so the copy shares nothing with the library it came from.

#include <string>

#include "editor/contextcarrier.h"
#include "editor/contextview.h"
#include "model/context.h"
#include "model/locuflib.h"
#include "model/rootcontext.h"
#include "runtime/collection.h"
#include "runtime/owned.h"
#include "toolkit/dispdriver.h"
#include "toolkit/mdiframe.h"

namespace qel {

ContextView* ContextView::cloneExtUF(ContextCarrier* window) {
    Context* function = window ? window->contextModel() : nullptr;
    if (!function || !function->isUserFunction()) return this;
    Owned<Collection> none(Collection::new_());
    const std::string text = objectsText(none.get(), function);
    ContextView* from = nullptr;
    Owned<RootContext> copy(readObjectsText(text.c_str(), from));
    pasteFunctionOf(copy.get());
    return this;
}

bool ContextView::pasteFunctionOf(RootContext* program) {
    LocUFLib* functions = program ? program->localFunctions() : nullptr;
    if (!functions || functions->size() == 0 || program->numDevices() > 0) return false;
    auto* pasted = static_cast<NPortDevice*>(functions->at(0));
    program->removeUF(pasted);
    pasteUFDisplayCarrier(pasted, true);
    return true;
}

// A taken name becomes the next free one on the same stem.
ContextView* ContextView::pasteUFDisplayCarrier(NPortDevice* function, bool open) {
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
    if (open)
        if (ContextCarrier* window = ContextCarrier::forContext(dynamic_cast<Context*>(function))) window->open();
    return this;
}

}  // namespace qel
