// DevCarrier: an object's page of a printout, and the object printed alone.

#include <string>

#include "editor/contextcarrier.h"
#include "editor/contextview.h"
#include "editor/devcarrier.h"
#include "editor/ppconfig.h"
#include "editor/ptabvg.h"
#include "kinds/note.h"
#include "model/context.h"
#include "model/nportdev.h"
#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/owned.h"
#include "runtime/strarray.h"
#include "toolkit/dispdriver.h"
#include "toolkit/printlayout.h"
#include "toolkit/stdcursors.h"

namespace qel {

namespace {

// Frames keep their sizes while copies are made; the switch is back also after an error.
// After runs when body is done, also when body failed; the first error is passed on.
template <class Body, class After>
void withoutSnapping(Body&& body, After&& after) {
    const bool snap = DevCarrier::snapToGridEnabled();
    DevCarrier::snapToGridEnabled(false);
    int failed = 0;
    escGuard(body, [&](int code) { failed = code; });
    escGuard(after, [&](int code) { failed = failed ? failed : code; });
    DevCarrier::snapToGridEnabled(snap);
    if (failed) escRaise(failed);
}

}  // namespace

DevCarrier* DevCarrier::printAllUsingDriver(const char* title, PPConfig* options, PrintLayout* layout) {
    return printObjectPageUsingDriver(title, options, layout);
}

// A copy of the frame showing what the page shows of it: a user object as it is, an
// object without an open view as its shown icon, any other its open view (a note's at
// its default size).
DevCarrier* DevCarrier::printPicture() {
    NPortDevice* m = device();
    const bool userObject = m && m->isUserObject();
    if (!userObject && !openView() && !(iconViewIfExists() && clientType_ == clientIcon)) return nullptr;
    auto* c = static_cast<DevCarrier*>(copy());
    c->hideSelectHighlight();
    if (userObject || !openView()) return c;
    const PackedPoint e = openView()->outsideExtent();
    c->setClientView(clientOpen);
    // A note's page shows its whole text, whatever part of it the work area shows.
    const bool note = m && m->isKindOf(Note::classRecord());
    if (note || e.x() <= 0 || e.y() <= 0)
        c->setDefaultExtent();
    else
        c->clientViewExtent(e);
    return c;
}

DevCarrier* DevCarrier::printObjectPageUsingDriver(const char* title, PPConfig* options, PrintLayout* layout) {
    withoutSnapping([&] {
        NPortDevice* m = device();
        std::string label = title ? title : "";
        if (m && m->IDNumber() >= 0) {
            OwnedBlock<char> id(m->IDNumberStr());
            label = "(" + std::string(id.get()) + ")";
        }
        if (m && m->isUserObject() && options->shouldPrintSubs()) {
            ContextCarrier* window = ContextCarrier::forContext(static_cast<Context*>(m));
            if (!window) return;
            window->printObjectPageUsingDriver(title, options, layout);
            if (ContextView* w = window->detailView()) w->printSubObjectsUsingDriver(title, options, layout);
            return;
        }
        if (!options->shouldPrintObjects()) return;
        const bool started = !layout->betweenStartEnd();
        if (started) layout->startGroup();
        StrArray* description = m ? m->description() : nullptr;
        const int n = description ? description->size() : 0;
        if (DevCarrier* picture = printPicture()) {
            if (n > 0)
                layout->addViewToBottomWithString(picture, label.c_str());
            else
                layout->addViewToSideWithString(picture, label.c_str());
        }
        if (n > 0) {
            layout->addTextToBottom("Description:");
            for (int i = 0; i < n; ++i)
                layout->addTextNoSpacing(("     " + std::string(description->strAt(i) ? description->strAt(i) : "")).c_str());
            layout->resetPageToLeftWithSpacing(20);
        }
        if (started) layout->endGroup();
    }, [&] {
        if (options->shouldPrintObjects()) printExtendedObjectUsing(layout);
    });
    return this;
}

DevCarrier* DevCarrier::printExtendedObjectUsing(PrintLayout* layout) {
    if (auto* view = dynamic_cast<PTabVG*>(openView())) view->printObjSpecificStuffUsing(layout);
    return this;
}

DevCarrier* DevCarrier::printObject() {
    const bool wasSelected = isSelected();
    if (wasSelected) unSelect();
    DispDriver* d = currentDispDriver;
    if (d) d->pushCursor(stdCursors[waitCursor]);
    int failed = 0;
    escGuard(
        [&] {
            auto* c = static_cast<DevCarrier*>(copy());
            Owned<DevCarrier> picture(c);
            if (clientType_ != clientOpen) c->setClientView(openView() ? clientOpen : clientIcon);
            View* client = c->clientView();
            const PackedPoint e = client ? client->outsideExtent() : PackedPoint();
            if (e.x() < 1 || e.y() < 1)
                c->setDefaultExtent();
            else
                c->clientViewExtent(e);
            Owned<PrintLayout> layout(PrintLayout::new_());
            layout->startGroup();
            layout->addViewToBottom(picture.release());
            layout->endGroup();
        },
        [&](int code) { failed = code; });
    if (wasSelected) toggleSelect();
    if (d) d->popCursor();
    if (failed) escRaise(failed);
    return this;
}

// The open view plots when it can, else the icon view; 313 when neither can.
DevCarrier* DevCarrier::plotObject() {
    for (View* v : {openView(), iconView()}) {
        if (!v || !v->respondsTo("plotObject")) continue;
        v->perform("plotObject");
        return this;
    }
    NPortDevice* m = device();
    errorNumberWithStrWithStrWithStr(313, "Plot", "to device ", m ? m->class_()->name() : "");
}

}  // namespace qel
