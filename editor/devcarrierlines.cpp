// DevCarrier: the line records kept in step with the object's pins. The model announces
// a pin change (4 or 5 added, 30 or 31 about to go, 6 or 7 gone) and the frame shifts its
// records, its strips and its lines; the lists always hold one slot per pin.

#include <vector>

#include "editor/connection.h"
#include "editor/contextview.h"
#include "editor/devcarrier.h"
#include "editor/iopanel.h"
#include "editor/termview.h"
#include "model/nportdev.h"
#include "runtime/collection.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/idlist.h"
#include "runtime/owned.h"
#include "toolkit/region.h"

namespace qel {

namespace {

// The lines of the frame, inputs then outputs, each list from its last entry down.
std::vector<Connection*> linesOf(DevCarrier* f, IdList* ins, IdList* outs) {
    std::vector<Connection*> lines;
    for (int i = ins ? ins->capacity() - 1 : -1; i >= 0; --i)
        if (Object* line = ins->at(i)) lines.push_back(static_cast<Connection*>(line));
    for (int i = outs ? outs->capacity() - 1 : -1; i >= 0; --i) {
        const Collection* list = f->outputConnectionsAt(static_cast<std::int16_t>(i));
        for (int k = list ? list->size() - 1 : -1; k >= 0; --k) lines.push_back(static_cast<Connection*>(list->at(k)));
    }
    return lines;
}

// Takes the line off its work area and frees it, repainting where it lay.
void dropLine(Connection* line, FrameHost* host) {
    const PackedPoint o = line->origin(), c = line->corner();
    if (ContextView* area = line->context()) area->removeLine(line);
    else if (host) host->removeLine(line);
    if (host) host->hostView()->displayAtSize(o, c - o + PackedPoint(1, 1));
    line->free();
}

}  // namespace

DevCarrier* DevCarrier::freeConnections() {
    Owned<Region> damaged(Region::new_());
    bool any = false;
    for (Connection* line : linesOf(this, inputConnections_, outputConnections_)) {
        damaged->add(line->origin(), line->corner());
        any = true;
        line->disconnectDevices();
        if (context_) context_->removeLine(line);
        line->free();
    }
    if (inputConnections_) inputConnections_ = static_cast<IdList*>(inputConnections_->free());
    if (outputConnections_) {
        outputConnections_->freeContents();
        outputConnections_ = static_cast<IdList*>(outputConnections_->free());
    }
    if (any && context_) context_->hostView()->repaintRegion(damaged.get());
    return this;
}

// Makes room at n for a pin the model has just added; the lines above it move up one.
DevCarrier* DevCarrier::addInputAt(std::int16_t n) {
    NPortDevice* m = device();
    const int count = m ? m->numInputs() : 0;
    if (!inputConnections_) inputConnections_ = IdList::new_(0);
    inputConnections_->capacity(count + 1);
    for (int i = count; i > n; --i) {
        auto* line = static_cast<Connection*>(inputConnections_->at(i - 1));
        inputConnections_->atPut(i, line);
        if (line) line->destDeviceAndPin(this, static_cast<std::int16_t>(i));
    }
    inputConnections_->atPut(n, nullptr);
    if (n <= 0) return this;
    if (inputPanel_) inputPanel_->atInsertViewOf(n, inputAt(n));
    return setModified();
}

DevCarrier* DevCarrier::addOutputAt(std::int16_t n) {
    NPortDevice* m = device();
    const int count = m ? m->numOutputs() : 0;
    if (!outputConnections_) outputConnections_ = IdList::new_(0);
    outputConnections_->capacity(count + 1);
    for (int i = count; i > n; --i) {
        auto* lines = static_cast<Collection*>(outputConnections_->at(i - 1));
        outputConnections_->atPut(i, lines);
        for (int k = lines ? lines->size() - 1 : -1; k >= 0; --k)
            static_cast<Connection*>(lines->at(k))->sourceDeviceAndPin(this, static_cast<std::int16_t>(i));
    }
    outputConnections_->atPut(n, nullptr);
    if (n <= 0) return this;
    if (outputPanel_) outputPanel_->atInsertViewOf(n, outputAt(n));
    return setModified();
}

// Before the pin goes: its lines and its pin view's lines, silently.
DevCarrier* DevCarrier::inputGoingAt(std::int16_t n) {
    if (auto* line = static_cast<Connection*>(inputConnectionAt(n))) {
        line->disconnectDevices();
        inputConnections_->atPut(n, nullptr);
        dropLine(line, context_);
    }
    if (TermView* v = inputPanel_ ? inputPanel_->terminalAt(n) : nullptr) {
        v->freeConnections();
        inputPanel_->atPut(n, nullptr);
    }
    return this;
}

DevCarrier* DevCarrier::outputGoingAt(std::int16_t n) {
    if (Collection* lines = outputConnectionsAt(n)) {
        // Each line lets go of the list as it unjoins the pins.
        while (lines->size() > 0) {
            auto* line = static_cast<Connection*>(lines->at(lines->size() - 1));
            line->disconnectDevices();
            if (lines->size() > 0 && lines->at(lines->size() - 1) == line) lines->removeAt(lines->size() - 1);
            dropLine(line, context_);
        }
        outputConnections_->atPut(n, nullptr);
        lines->free();
    }
    if (TermView* v = outputPanel_ ? outputPanel_->terminalAt(n) : nullptr) {
        v->freeConnections();
        outputPanel_->atPut(n, nullptr);
    }
    return this;
}

// After the pin went: a line still there was not announced and is dropped with a
// caution; the lines above move down one.
DevCarrier* DevCarrier::inputGoneAt(std::int16_t n) {
    const int cap = inputConnections_ ? inputConnections_->capacity() : 0;
    if (auto* line = static_cast<Connection*>(inputConnectionAt(n))) {
        inputConnections_->atPut(n, nullptr);
        escGuard([&] { caution("Delete of connected input"); }, [](int) { errClear(); });
        dropLine(line, context_);
    }
    for (int i = n; i < cap - 1; ++i) {
        auto* line = static_cast<Connection*>(inputConnections_->at(i + 1));
        inputConnections_->atPut(i, line);
        if (line) line->destDeviceAndPin(this, static_cast<std::int16_t>(i));
    }
    if (cap > 0) inputConnections_->capacity(cap - 1);
    if (inputPanel_) inputPanel_->deleteViewAt(n);
    resizeForIOChange();
    if (!erased()) updateLines(false);
    return this;
}

DevCarrier* DevCarrier::outputGoneAt(std::int16_t n) {
    const int cap = outputConnections_ ? outputConnections_->capacity() : 0;
    if (Collection* lines = outputConnectionsAt(n)) {
        outputConnections_->atPut(n, nullptr);
        for (int k = lines->size() - 1; k >= 0; --k) {
            auto* line = static_cast<Connection*>(lines->at(k));
            lines->removeAt(k);
            if (k == lines->size()) escGuard([&] { caution("Delete of connected output"); }, [](int) { errClear(); });
            dropLine(line, context_);
        }
        lines->free();
    }
    for (int i = n; i < cap - 1; ++i) {
        auto* lines = static_cast<Collection*>(outputConnections_->at(i + 1));
        outputConnections_->atPut(i, lines);
        for (int k = lines ? lines->size() - 1 : -1; k >= 0; --k)
            static_cast<Connection*>(lines->at(k))->sourceDeviceAndPin(this, static_cast<std::int16_t>(i));
    }
    if (cap > 0) outputConnections_->capacity(cap - 1);
    if (outputPanel_) outputPanel_->deleteViewAt(n);
    resizeForIOChange();
    if (!erased()) updateLines(false);
    return this;
}

bool DevCarrier::pinChangedAt(Change change, std::int16_t n) {
    switch (change) {
    case Change::inputAdded: addInputAt(n); break;
    case Change::outputAdded: addOutputAt(n); break;
    case Change::inputDeleting: inputGoingAt(n); return true;
    case Change::outputDeleting: outputGoingAt(n); return true;
    case Change::inputDeleted: inputGoneAt(n); return true;
    case Change::outputDeleted: outputGoneAt(n); return true;
    // A pin's name changed its width in the strip; index 0 is the object's own name.
    case Change::title:
        if (n <= 0) return false;
        break;
    default: return false;
    }
    resizeForIOChange();
    if (!erased()) updateLines(false);
    return true;
}

// Lines that did not move are not repainted.
DevCarrier* DevCarrier::updateLines(bool reroute) {
    Owned<Region> damaged(Region::new_());
    Owned<Collection> moved(Collection::new_());
    for (Connection* line : linesOf(this, inputConnections_, outputConnections_)) {
        const PackedPoint o = line->origin(), c = line->corner();
        if (!line->updatePosition()) continue;
        damaged->add(o, c);
        moved->addIfAbsent(line);
    }
    if (moved->size() == 0) return this;
    ContextView* area = workArea();
    if (reroute && area)
        area->routeLinesUpdateStatusBar(moved.get(), false);
    for (int i = 0; i < moved->size(); ++i) {
        auto* line = static_cast<Connection*>(moved->at(i));
        damaged->add(line->origin(), line->corner());
    }
    if (area) area->repaintRegion(damaged.get());
    return this;
}

}  // namespace qel
