// ContextCarrier: the window's answers for its context as an object: deleting, cloning
// and copying it, and which view shows a model.

#include "editor/contextcarrier.h"
#include "editor/contextview.h"
#include "editor/devcarrier.h"
#include "model/nportdev.h"
#include "editor/popuppanel.h"
#include "model/context.h"
#include "runtime/collection.h"
#include "runtime/errors.h"
#include "runtime/msgruntime.h"
#include "runtime/owned.h"
#include "toolkit/dispdriver.h"
#include "toolkit/mdiframe.h"

namespace qel {

namespace {

// A user object's frame on the work area of the context that holds it.
DevCarrier* frameOf(const Context* m) {
    return m && m->isUserObject() && !m->isRootContext() ? dynamic_cast<DevCarrier*>(m->viewIfExists()) : nullptr;
}

// The work area of the main program's window.
ContextView* mainWorkAreaOf(const ContextMessages* m) {
    auto* window = ContextCarrier::forContext(dynamic_cast<Context*>(m->rootContext()));
    return window ? window->detailView() : nullptr;
}

}  // namespace

bool ContextCarrier::deleteAllowed() const {
    const Context* m = contextModel();
    auto* panel = m ? dynamic_cast<PopUpPanel*>(m->popupPanel()) : nullptr;
    if ((panel && panel->isShowing()) || !notRunning()) return false;
    return notImported();
}

// The window goes with its context: nothing of it may be used afterwards.
ContextCarrier* ContextCarrier::deleteContext() {
    if (!notRunning()) errorNumber(900);
    Context* m = contextModel();
    if (!m) return this;
    m->stopProgram();
    if (DevCarrier* frame = frameOf(m)) {
        frame->cut();
        return nullptr;
    }
    if (!m->isUserFunction()) return this;
    if (!erased()) erase();
    m->removeUF(m);
    m->deleteLocalUF(m);
    return nullptr;
}

// A user function's copy is made by the main program's work area, which opens it.
ContextCarrier* ContextCarrier::clone() {
    if (currentDispDriver) currentDispDriver->setFocus(static_cast<View*>(nullptr));
    Context* m = contextModel();
    if (DevCarrier* frame = frameOf(m)) {
        frame->clone();
    } else if (ContextView* main = m && m->isUserFunction() ? mainWorkAreaOf(m) : nullptr) {
        Owned<Collection> list(Collection::new_());
        list->add(this);
        main->cloneDevicesIn(list.get());
    }
    return this;
}

// A user object goes as its frame, a user function as the program's function; the main
// program gives its picture alone.
ContextCarrier* ContextCarrier::copyToClipboard() {
    DispDriver* d = currentDispDriver;
    if (!d) return this;
    std::string text;
    Context* m = contextModel();
    Owned<Collection> list(Collection::new_());
    if (DevCarrier* frame = frameOf(m); frame && frame->workArea()) {
        list->add(frame);
        text = frame->workArea()->objectsText(list.get());
    } else if (ContextView* main = m && m->isUserFunction() ? mainWorkAreaOf(m) : nullptr) {
        text = main->objectsText(list.get(), m);
    }
    ImageHandle picture = d->getImage(this);
    d->setClipboardObjectsLengthImage(text.c_str(), static_cast<int>(text.size()), picture);
    if (picture) d->freeInternalImage(picture);
    return this;
}

View* ContextCarrier::presentationViewFor(Object* m) {
    if (m == model()) return this;
    if (panelView_ && panelView_->respondsTo("presentationViewFor:"))
        if (auto* shown = reinterpret_cast<View*>(msgSend(panelView_, "presentationViewFor:", reinterpret_cast<Word>(m))))
            return shown;
    auto* object = dynamic_cast<NPortDevice*>(m);
    return detailView_ && object ? detailView_->presentationViewFor(object) : nullptr;
}

}  // namespace qel
