/*
 * Works across all work areas on behalf of the whole class: it marks one found device, lets the
 * user pick a line to delete or probe, and remembers which area holds the selection. Picking runs
 * from pickWithStatus through findLineWillModify and lineNearWillModify to the window search,
 * which decides what work area lies under the pointer. The flag willModify travels along that path
 * and rules out imported areas. The found device and the selected area are file-level pointers
 * shared by all callers.
 */
#include "editor/conviewutils.h"

#include <string>

#include "editor/connection.h"
#include "editor/contextview.h"
#include "editor/devcarrier.h"
#include "editor/workareacursors.h"
#include "model/context.h"
#include "model/nportdev.h"
#include "model/runcontrol.h"
#include "runtime/classrecord.h"
#include "runtime/collection.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "toolkit/dispdriver.h"
#include "toolkit/inputevent.h"
#include "toolkit/sensor.h"
#include "toolkit/toolkithost.h"
#include "toolkit/tooltip.h"

namespace qel {

QEL_DEFINE_CLASS(ConViewUtils, nullptr, QEL_CLASS_METHOD("freeModel:", &ConViewUtils::freeModel),
                 QEL_CLASS_METHOD("deleteLine", static_cast<Connection* (*)()>(&ConViewUtils::deleteLine)));

namespace {

// Class-wide: the object last found, and the work area whose objects were last
// announced as selected.
NPortDevice* lastFound = nullptr;
ContextView* selectedContext = nullptr;

// The pointer may be this far from a line that it picks.
constexpr int pickDistance = 5;

bool rectContains(View* v, PackedPoint p) {
    const PackedPoint o = v->visualOrigin(), e = v->visualExtent();
    // The far edges are excluded: a view at 0 with extent 10 holds 0 to 9, so adjoining views
    // never both claim a point.
    return o.x() <= p.x() && p.x() < o.x() + e.x() && o.y() <= p.y() && p.y() < o.y() + e.y();
}

void announceCount(Collection* selection) {
    const std::string text = std::to_string(selection->size()) + " objects selected";
    toolkitHost().displayStatus(text.c_str());
}

// Runs the pick with the status bar showing what to pick.
Connection* pickWithStatus(const char* prompt, bool willModify) {
    toolkitHost().displayStatus(prompt);
    Connection* line = nullptr;
    bool failed = false;
    // The handler only notes the failure, so the status bar returns to ready before the error is
    // passed on.
    escGuard([&] { line = ConViewUtils::findLineWillModify(willModify); }, [&](int) { failed = true; });
    toolkitHost().displayStatusReady();
    if (failed) ConViewUtils::classRecord()->propagateError();
    return line;
}

}  // namespace

// Found objects

void ConViewUtils::highlightObject(NPortDevice* model) {
    // The old mark goes first, even for a null model, so highlightObject(nullptr) simply clears
    // the highlight.
    unHighlightLastFoundObject();
    if (!model) return;
    if (auto* frame = dynamic_cast<DevCarrier*>(model->viewIfExists())) {
        frame->toFront();
        frame->isFound(true);
        frame->repaintBorder();
    } else if (Object* view = model->viewIfExists(); view && view->respondsTo("open")) {
        view->perform("open");
    }
    lastFound = model;
    // Asks for freeModel when the device is freed, so that lastFound does not keep pointing at it.
    // The selector must match the name in QEL_DEFINE_CLASS.
    model->notifyOnFree(classRecord(), "freeModel:");
}

void ConViewUtils::unHighlightLastFoundObject() {
    if (!lastFound) return;
    lastFound->cancelNotifyOnFree(classRecord());
    // Only the mark on a frame is undone; a view that highlightObject opened stays open.
    if (auto* frame = dynamic_cast<DevCarrier*>(lastFound->viewIfExists())) {
        frame->isFound(false);
        frame->repaintBorder();
    }
    lastFound = nullptr;
}

void ConViewUtils::freeModel(NPortDevice* model) {
    // A notice about a device other than the current one must leave the current mark alone.
    if (model == lastFound) lastFound = nullptr;
}

NPortDevice* ConViewUtils::lastFoundObject() { return lastFound; }

// Lines chosen by pointing

Connection* ConViewUtils::findLineWillModify(bool willModify) {
    DispDriver* d = currentDispDriver;
    d->pushCursor(stdCursors[willModify ? deleteLineCursor : lineCursor]);
    d->setModalBehavior();
    Connection* shown = nullptr;
    // Moves the highlight to the line near the pointer. A line at distance 5 is still taken, one
    // at 6 counts as none, and an unchanged line is not painted again.
    auto follow = [&] {
        const PackedPoint p = Sensor::origin();
        Connection* line = lineNearWillModify(p, willModify);
        if (line && line->distanceFrom(p) > pickDistance) line = nullptr;
        if (line == shown) return;
        if (shown) shown->unHighlightWithNubs();
        if (line) line->highlightWithNubs();
        shown = line;
    };
    bool failed = false;
    escGuard(
        [&] {
            // Follows the pointer until a button goes down; the loop after it keeps following
            // while a button is held, so the choice can still change until the release.
            do {
                Sensor::readEvent();
                follow();
            } while (!(currentEvent.leftDown || currentEvent.middleDown || currentEvent.rightDown));
            PackedPoint last = Sensor::origin();
            while (Sensor::anyButtonDown()) {
                // A pointer at rest needs no new search.
                if (Sensor::origin() == last) continue;
                last = Sensor::origin();
                follow();
            }
            // The release itself may be the move that leaves the line.
            follow();
        },
        [&](int) { failed = true; });
    // Reached after success and failure alike, so the cursor, the modal state and the highlight
    // are restored before an error is passed on.
    d->clearModalBehavior();
    d->popCursor();
    if (shown) shown->unHighlightWithNubs();
    if (failed) classRecord()->propagateError();
    return shown;
}

Connection* ConViewUtils::deleteLine() {
    // Tested before the prompt, so that no pick starts during a run.
    if (isRunning()) classRecord()->errorNumber(notWhileRunning);
    Connection* line = pickWithStatus("Select line to be deleted", true);
    deleteLine(line);
    return line;
}

Connection* ConViewUtils::lineProbe() {
    Connection* line = pickWithStatus("Select line to be probed", false);
    probeLine(line);
    return line;
}

void ConViewUtils::deleteLine(Connection* line) {
    if (!line) return;
    // The area and its context are fetched first, because both are still needed after the line has
    // been freed.
    ContextView* area = line->context();
    Context* context = area ? area->contextModel() : nullptr;
    if (context) context->stopProgram();
    line->disconnectDevices();
    if (area) {
        area->removeLine(line);
        // The repaint reads the line's bounds, so it has to come before free(); removing the line
        // from the area first keeps it out of the new picture.
        area->displayAtSize(line->origin(), line->extent());
    }
    line->free();
    if (context) context->uncompile();
}

// Selection announcements

void ConViewUtils::selectObjectsContext(Collection* selection, ContextView* area) {
    if (selection && selection->size() > 0) {
        selectedContext = area;
        announceCount(selection);
    }
}

void ConViewUtils::deselectObjectsContext(Collection* selection, ContextView*) {
    // While objects remain selected only the count is renewed, and the remembered area stays.
    if (selection && selection->size() > 0) {
        announceCount(selection);
        return;
    }
    selectedContext = nullptr;
    toolkitHost().displayStatusReady();
}

bool ConViewUtils::areObjectsSelected() { return selectedContext != nullptr; }

ContextView* ConViewUtils::getSelectedObjectsContext() { return selectedContext; }

// Searches across windows

ContextView* ConViewUtils::contextContainingSizeWillModify(PackedPoint o, PackedPoint s, bool willModify) {
    // The last point inside the rectangle. For a single point the extent is onePoint, so far
    // equals o.
    const PackedPoint far = o + s - onePoint;
    auto holds = [&](View* v) { return rectContains(v, o) && rectContains(v, far); };
    View* client = toolkitHost().mdiClientView();
    if (!client) return nullptr;
    DispDriver* d = currentDispDriver;
    Collection* tops = d ? d->subViews() : nullptr;
    for (int i = tops ? tops->size() - 1 : -1; i >= 0; --i) {
        auto* top = static_cast<View*>(tops->at(i));
        // Tips never take the pointer.
        if (client->isDescendentOf(top) || dynamic_cast<ToolTip*>(top)) continue;
        // Another top-level window over both corners hides the work areas, so the search ends. One
        // that covers a single corner does not block it.
        if (holds(top)) return nullptr;
    }
    Collection* windows = client->subViews();
    // Windows are tried from the end of the list, and the first that holds both corners decides;
    // those before it are not consulted.
    for (int i = windows ? windows->size() - 1 : -1; i >= 0; --i) {
        auto* window = static_cast<View*>(windows->at(i));
        if (!holds(window)) continue;
        // A window that shows its panel holds no work area, its title bar and strips are
        // none of it, and an imported one takes no edit.
        auto* area = dynamic_cast<ContextView*>(window->clientView());
        if (!area || !holds(area) || (willModify && !area->notImported())) return nullptr;
        return area->contextContainingSizeWillModify(o, s, willModify);
    }
    return nullptr;
}

ContextView* ConViewUtils::contextContainingPtWillModify(PackedPoint p, bool willModify) {
    return contextContainingSizeWillModify(p, onePoint, willModify);
}

Connection* ConViewUtils::lineNearWillModify(PackedPoint p, bool willModify) {
    // No distance limit applies here; findLineWillModify checks pickDistance itself.
    ContextView* area = contextContainingPtWillModify(p, willModify);
    return area ? area->lineNearWillModify(p, willModify) : nullptr;
}

}  // namespace qel
