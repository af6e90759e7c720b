// ContextView: the object probe and the down-stream display. While the left button is
// held the frames reached from the object under the pointer are marked, with the lines
// between them; the marking follows the pointer and goes when the button is let go.

#include <algorithm>
#include <vector>

#include "editor/connection.h"
#include "editor/contextview.h"
#include "editor/devcarrier.h"
#include "editor/workareacursors.h"
#include "model/nportdev.h"
#include "runtime/collection.h"
#include "runtime/escapeframe.h"
#include "toolkit/dispdriver.h"
#include "toolkit/inputevent.h"
#include "toolkit/sensor.h"
#include "toolkit/toolkithost.h"

namespace qel {

namespace {

// Module-wide: the frames and lines now marked. Pin views of a context window's pin
// strips are line ends too, but never frames here.
std::vector<DevCarrier*> probedFrames;
std::vector<Connection*> probedLines;

bool probed(DevCarrier* frame) { return std::ranges::find(probedFrames, frame) != probedFrames.end(); }

void markFrame(LineEnd* end) {
    auto* frame = dynamic_cast<DevCarrier*>(end);
    if (frame && !probed(frame)) probedFrames.push_back(frame);
}

void markLine(Connection* c) {
    if (std::ranges::find(probedLines, c) == probedLines.end()) probedLines.push_back(c);
}

int outputsOf(DevCarrier* frame) {
    NPortDevice* m = frame->device();
    return m ? m->numOutputs() : 0;
}

int inputsOf(DevCarrier* frame) {
    NPortDevice* m = frame->device();
    return m ? m->numInputs() : 0;
}

}  // namespace

ContextView* ContextView::turnOnDeviceProbe(DevCarrier* frame) {
    markFrame(frame);
    for (int i = 0; i <= outputsOf(frame); ++i)
        if (Collection* lines = frame->outputConnectionsAt(static_cast<std::int16_t>(i)))
            for (int k = lines->size() - 1; k >= 0; --k) {
                auto* line = dynamic_cast<Connection*>(lines->at(k));
                if (!line) continue;
                markLine(line);
                markFrame(line->destDevice());
            }
    for (int i = 0; i <= inputsOf(frame); ++i)
        if (auto* line = dynamic_cast<Connection*>(frame->inputConnectionAt(static_cast<std::int16_t>(i)))) {
            markLine(line);
            markFrame(line->sourceDevice());
        }
    for (DevCarrier* f : probedFrames) f->showDownStreamFrom(true);
    for (Connection* line : probedLines) line->highlightWithNubs();
    return this;
}

// The sequence output is left out where the object's data already flows on: the
// objects it reaches follow theirs.
ContextView* ContextView::turnOnDownStreamDisplay(DevCarrier* frame, bool followSeqOut) {
    probedFrames.push_back(frame);
    frame->showDownStreamFrom(true);
    std::vector<Connection*> lines;
    std::vector<DevCarrier*> next;
    bool dataLines = false;
    const int outputs = outputsOf(frame);
    for (int i = outputs; i >= 0; --i) {
        if (i == 0 && !followSeqOut && outputs > 0 && dataLines) continue;
        Collection* out = frame->outputConnectionsAt(static_cast<std::int16_t>(i));
        for (int k = out ? out->size() - 1 : -1; k >= 0; --k) {
            auto* line = dynamic_cast<Connection*>(out->at(k));
            if (!line) continue;
            dataLines = true;
            lines.push_back(line);
            auto* dest = dynamic_cast<DevCarrier*>(line->destDevice());
            if (dest && !probed(dest) && std::ranges::find(next, dest) == next.end()) next.push_back(dest);
        }
    }
    // A frame reached twice in this step is entered once; one already marked not again.
    for (DevCarrier* f : next)
        if (!probed(f)) turnOnDownStreamDisplay(f, true);
    for (Connection* line : lines) {
        markLine(line);
        line->highlightWithNubs();
    }
    return this;
}

ContextView* ContextView::turnOffDownStreamDisplay() {
    for (DevCarrier* f : probedFrames) f->showDownStreamFrom(false);
    for (Connection* line : probedLines) line->unHighlightWithNubs();
    probedFrames.clear();
    probedLines.clear();
    return this;
}

bool ContextView::isProbed(const DevCarrier* frame) {
    return std::ranges::find(probedFrames, frame) != probedFrames.end();
}

ContextView* ContextView::highlightDownStreamObjects(bool probe) {
    auto mark = [&](DevCarrier* f) { probe ? turnOnDeviceProbe(f) : turnOnDownStreamDisplay(f, false); };
    auto frameAt = [&](PackedPoint p) { return dynamic_cast<DevCarrier*>(deviceContainingPt(p)); };
    DevCarrier* shown = frameAt(Sensor::origin());
    if (!shown) return this;
    mark(shown);
    bool failed = false;
    escGuard(
        [&] {
            while (Sensor::anyButtonDown()) {
                DevCarrier* under = frameAt(Sensor::origin());
                if (under == shown) continue;
                if (shown) turnOffDownStreamDisplay();
                shown = under;
                if (shown) mark(shown);
            }
        },
        [&](int) { failed = true; });
    if (shown || failed) turnOffDownStreamDisplay();
    if (failed) propagateError();
    return this;
}

ContextView* ContextView::highlightSingleObject() { return highlightDownStreamObjects(true); }
ContextView* ContextView::highlightDownStreamObjects() { return highlightDownStreamObjects(false); }

ContextView* ContextView::objectProbe() {
    DispDriver* d = currentDispDriver;
    toolkitHost().displayStatus("Select object to be probed");
    d->pushCursor(stdCursors[lineCursor]);
    d->setModalBehavior();
    bool failed = false;
    escGuard(
        [&] {
            while (!Sensor::anyButtonDown()) Sensor::readEvent();
            highlightSingleObject();
        },
        [&](int) { failed = true; });
    d->clearModalBehavior();
    d->popCursor();
    toolkitHost().displayStatusReady();
    if (failed) propagateError();
    return this;
}

}  // namespace qel
