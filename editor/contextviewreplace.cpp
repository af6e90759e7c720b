// ContextView: replacing an object that has lines by an unwired one of the same work
// area. The replacement takes the old object's lines pin for pin; a line whose pin the
// replacement lacks (or whose input is taken) is dropped. The old object is cut with its
// remaining lines, and the user places the replacement; put down on another work area it
// goes there without the lines.

#include <vector>

#include "editor/connection.h"
#include "editor/contextview.h"
#include "editor/conviewutils.h"
#include "editor/devcarrier.h"
#include "editor/workareacursors.h"
#include "model/nportdev.h"
#include "runtime/collection.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/owned.h"
#include "toolkit/dispdriver.h"
#include "toolkit/sensor.h"
#include "toolkit/statusbar.h"
#include "toolkit/toolkithost.h"

namespace qel {

namespace {

void statusMessages(bool on) {
    if (StatusBar* bar = StatusBar::mainBar()) bar->messageDisplayEnabled(on);
}

// The lines at the frame's pins that lead to other objects, inputs then outputs.
std::vector<Connection*> outsideLines(DevCarrier* f) {
    std::vector<Connection*> lines;
    NPortDevice* m = f->device();
    for (int i = m ? m->numInputs() : -1; i >= 0; --i)
        if (auto* line = static_cast<Connection*>(f->inputConnectionAt(static_cast<std::int16_t>(i)));
            line && line->sourceDevice() != f)
            lines.push_back(line);
    for (int i = m ? m->numOutputs() : -1; i >= 0; --i) {
        const Collection* list = f->outputConnectionsAt(static_cast<std::int16_t>(i));
        for (int k = list ? list->size() - 1 : -1; k >= 0; --k)
            if (auto* line = static_cast<Connection*>(list->at(k)); line->destDevice() != f) lines.push_back(line);
    }
    return lines;
}

bool hasPin(DevCarrier* f, bool input, std::int16_t n) {
    NPortDevice* m = f->device();
    if (!m || n < 0) return false;
    if (input) return n <= m->numInputs() && (n > 0 || m->sequenceInput()) && !f->inputConnectionAt(n);
    return n <= m->numOutputs() && (n > 0 || m->sequenceOutput());
}

}  // namespace

ContextView* ContextView::doReplaceObject(DevCarrier* old) {
    DispDriver* d = currentDispDriver;
    toolkitHost().displayStatus("Click on the Replacement Object");
    statusMessages(false);
    selectDevice(old);
    d->pushCursor(stdCursors[replaceCursor]);
    d->setModalBehavior();
    View* candidate = nullptr;
    escGuard(
        [&] {
            Sensor::waitButton();
            Sensor::waitNoButton();
            candidate = deviceContainingPt(Sensor::origin());
        },
        [&](int) { errClear(); });
    d->clearModalBehavior();
    d->popCursor();
    statusMessages(true);
    auto* replacement = dynamic_cast<DevCarrier*>(candidate);
    const Collection* list = selectList();
    if (!replacement || replacement->context() != this || !list || list->size() != 1 || hasConn(replacement)) {
        d->beep();
    } else {
        replacement->toggleSelect();
        replaceObject();
    }
    toolkitHost().displayStatusReady();
    return this;
}

ContextView* ContextView::replaceObject() {
    const Collection* list = selectList();
    if (!list || list->size() != 2) return this;
    auto* a = static_cast<DevCarrier*>(list->at(0));
    auto* b = static_cast<DevCarrier*>(list->at(1));
    DevCarrier* replacement = hasConn(a) && !hasConn(b) ? b : a;
    swapDevices(replacement == b ? a : b, replacement, false);
    return placeReplacement(replacement);
}

ContextView* ContextView::placeReplacement(DevCarrier* replacement) {
    const PackedPoint size = replacement->visualExtent();
    // Drawn at the old object's place, it would seem put down before the user chose.
    replacement->erase();
    Owned<Collection> lines(Collection::new_());
    collectLinesAt(replacement, lines.get());
    removeLinesIn(lines.get());
    display();
    PackedPoint at;
    ContextView* target = placeOutline(rootContext(), {{PackedPoint(), size}}, size, at);
    for (int i = 0; i < lines->size(); ++i) addLine(static_cast<Connection*>(lines->at(i)));
    if (!target) {
        Owned<Collection> list(Collection::new_());
        list->add(replacement);
        deleteObjects(list.get());
        display();
        return this;
    }
    if (target != this) return moveReplacementTo(target, replacement, at);
    replacement->erase();
    replacement->outsideOrigin(at);
    replacement->snapToGrid();
    replacement->updateLines(true);
    replacement->show();
    computeBounds();
    display();
    return this;
}

// Its lines lead to objects of this work area, so they stay behind: the replacement
// goes over alone.
ContextView* ContextView::moveReplacementTo(ContextView* target, DevCarrier* replacement, PackedPoint at) {
    Owned<Collection> lines(Collection::new_());
    collectLinesAt(replacement, lines.get());
    for (int i = lines->size() - 1; i >= 0; --i) ConViewUtils::deleteLine(static_cast<Connection*>(lines->at(i)));
    unSelectDevice(replacement);
    replacement->erase();
    removeDevice(replacement);
    replacement->forgetRelativeOrigin();
    replacement->outsideOrigin(at);
    target->addDevice(replacement);
    replacement->snapToGrid();
    replacement->show();
    target->computeBounds();
    target->displayAtSize(replacement->outsideOrigin(), replacement->outsideExtent());
    computeBounds();
    display();
    return setModified();
}

ContextView* ContextView::swapDevices(DevCarrier* old, DevCarrier* replacement, bool shown) {
    if (!notRunning()) errNumber(900);
    if (old == replacement || old->context() != this || replacement->context() != this) return this;
    if (NPortDevice* m = old->device()) m->stopProgram();
    replacement->erase();
    replacement->outsideOrigin(old->outsideOrigin());
    replacement->snapToGrid();
    Owned<Collection> moved(Collection::new_());
    for (Connection* line : outsideLines(old)) {
        const bool input = line->destDevice() == old;
        const std::int16_t pin = input ? line->destPin() : line->sourcePin();
        if (!hasPin(replacement, input, pin)) continue;
        line->disconnectDevices();
        if (input)
            line->destDeviceAndPin(replacement, pin);
        else
            line->sourceDeviceAndPin(replacement, pin);
        // A join the model refuses (the types no longer fit) drops the line.
        if (!line->connectDevices()) {
            removeLine(line);
            line->free();
            continue;
        }
        moved->add(line);
    }
    deleteDevice(old);
    if (shown) replacement->show();
    for (int i = 0; i < moved->size(); ++i) static_cast<Connection*>(moved->at(i))->updatePosition();
    if (autoRoute()) routeLinesUpdateStatusBar(moved.get(), false);
    selectDevice(replacement);
    if (shown) display();
    return setModified();
}

}  // namespace qel
