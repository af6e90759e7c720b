// ContextView: unpacking a user object. Its objects come out onto the work area of the
// context that holds it, keeping their places relative to each other, and each join
// that ran through one of its pins is made anew between the objects at the two ends:
// an outer source feeds every inner object its input fed, an inner object feeds every
// outer object its output fed. Joins that end at the user object on both sides (through
// it back into itself) and its sequence pins' joins go with it.

#include <vector>

#include "editor/connection.h"
#include "editor/contextcarrier.h"
#include "editor/contextview.h"
#include "editor/conviewutils.h"
#include "editor/devcarrier.h"
#include "model/context.h"
#include "model/inbuffer.h"
#include "model/inputterm.h"
#include "model/outbuffer.h"
#include "model/outputterm.h"
#include "runtime/collection.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "toolkit/statusbar.h"

namespace qel {

namespace {

struct Join {
    NPortDevice* source;
    std::int16_t sourcePin;
    NPortDevice* destination;
    std::int16_t destinationPin;
};

// Where a value inside comes from once the user object is gone: an inner object's pin
// as it is, an input of the user object as that input's outer source; nil for an input
// fed by nothing or by the user object itself.
bool outerSource(const Context* object, NPortDevice*& source, std::int16_t& pin) {
    if (!source) return false;
    const int n = object->offsetOfInputBuffer(source);
    if (n <= 0) return true;
    const InputTerm* input = object->inputAt(static_cast<std::int16_t>(n));
    source = input->sourceDevice();
    pin = input->sourcePin();
    return source && source != object;
}

// The joins that replace those through the user object's pins.
std::vector<Join> joinsThrough(const Context* object) {
    std::vector<Join> joins;
    for (int i = 0; i < object->numDevices(); ++i) {
        NPortDevice* d = object->deviceAt(i);
        for (std::int16_t n = 0; n <= d->numInputs(); ++n) {
            NPortDevice* source = d->inputAt(n)->sourceDevice();
            std::int16_t pin = d->inputAt(n)->sourcePin();
            if (object->offsetOfInputBuffer(source) > 0 && outerSource(object, source, pin))
                joins.push_back({source, pin, d, n});
        }
    }
    for (std::int16_t k = 1; k <= object->numOutputs(); ++k) {
        const InputTerm* fed = object->outputBufferAt(k)->inputAt(1);
        NPortDevice* source = fed->sourceDevice();
        std::int16_t pin = fed->sourcePin();
        if (!outerSource(object, source, pin)) continue;
        const OutputTerm* out = object->outputAt(k);
        for (int i = 0; i < out->numConnections(); ++i)
            if (out->destDeviceAt(i) != object) joins.push_back({source, pin, out->destDeviceAt(i), out->destPinAt(i)});
    }
    return joins;
}

// Every join at the user object's pins, outside and inside, taken apart.
void cutAtPins(Context* object) {
    for (std::int16_t n = 0; n <= object->numInputs(); ++n)
        if (object->inputAt(n)->sourceDevice()) object->disconnectInput(n);
    for (std::int16_t n = 0; n <= object->numOutputs(); ++n) {
        const OutputTerm* out = object->outputAt(n);
        while (out->numConnections() > 0) {
            const int last = out->numConnections() - 1;
            out->destDeviceAt(last)->disconnectInput(out->destPinAt(last));
        }
    }
    for (int i = 0; i < object->numDevices(); ++i) {
        NPortDevice* d = object->deviceAt(i);
        for (std::int16_t n = 0; n <= d->numInputs(); ++n)
            if (object->offsetOfInputBuffer(d->inputAt(n)->sourceDevice()) > 0) d->disconnectInput(n);
    }
    for (std::int16_t k = 1; k <= object->numOutputs(); ++k)
        if (object->outputBufferAt(k)->inputAt(1)->sourceDevice()) object->outputBufferAt(k)->disconnectInput(1);
}

}  // namespace

ContextView* ContextView::unpackUserObject(ContextCarrier* window) {
    Context* object = window ? window->contextModel() : nullptr;
    if (!object) return this;
    if (!notRunning()) errNumber(900);
    ContextView* inner = window->detailView();
    if (!inner) return this;
    PackedPoint extent, at;
    const auto rects = inner->frameOutline(extent);
    if (rects.empty()) return unpackUserObjectAt(object, origin());
    ContextView* target = placeOutline(rootContext(), rects, extent, at,
                                       "Place unpacked objects (Press Esc to cancel)",
                                       "Unpacked objects cannot be placed here (Press Esc to cancel)");
    if (!target) return this;
    if (target != this) {
        StatusBar::displayImportantStr("Unpacked objects cannot be placed here (Press Esc to cancel)");
        return this;
    }
    return unpackUserObjectAt(object, at);
}

ContextView* ContextView::unpackUserObjectAt(Context* object, PackedPoint p) {
    if (!notRunning()) errNumber(900);
    Context* ctx = contextModel();
    if (!ctx || !object || object->context() != ctx || object->isUserFunction()) return this;
    ContextCarrier* window = ContextCarrier::forContext(object);
    ContextView* inner = window ? window->detailView() : nullptr;
    if (!inner) return this;
    ctx->stopProgram();
    window->deletePanel();
    StatusBar::displayStr("Unpacking UserObject");
    escGuard(
        [&] {
            const std::vector<Join> joins = joinsThrough(object);
            // Lines at the user object's pins, inside and out, go with the joins they show.
            std::vector<Connection*> atPins;
            for (int i = 0; inner->lineList() && i < inner->lineList()->size(); ++i) {
                auto* line = static_cast<Connection*>(inner->lineList()->at(i));
                if (line->sourceType() != LineEndKind::device || line->destType() != LineEndKind::device)
                    atPins.push_back(line);
            }
            for (Connection* line : atPins) ConViewUtils::deleteLine(line);
            unSelectAll();
            DevCarrier* frame = presentationViewFor(object);
            if (frame) frame->freeConnections();
            cutAtPins(object);

            std::vector<DevCarrier*> frames;
            PackedPoint low(32767, 32767);
            for (int i = 0; i < inner->numDevices(); ++i)
                if (auto* f = dynamic_cast<DevCarrier*>(inner->deviceAt(i))) {
                    frames.push_back(f);
                    low = PackedPoint::min(low, f->outsideOrigin());
                }
            std::vector<Connection*> lines;
            for (int i = 0; inner->lineList() && i < inner->lineList()->size(); ++i)
                lines.push_back(static_cast<Connection*>(inner->lineList()->at(i)));
            if (inner->lineList()) inner->lineList()->clear();
            object->unSub();
            for (const Join& j : joins) j.destination->connectInputTo(j.destinationPin, j.source, j.sourcePin);

            for (auto it = frames.rbegin(); it != frames.rend(); ++it) {
                inner->detachDevice(*it);
                (*it)->forgetRelativeOrigin();
            }
            auto shift = [&](PackedPoint d) {
                for (DevCarrier* f : frames) f->moveBy(d);
                for (Connection* line : lines) line->moveBy(d);
            };
            if (!frames.empty()) shift(p - low);
            for (DevCarrier* f : frames) attachFrame(f);
            for (Connection* line : lines) addLine(line);
            // The backmost lands on the grid, the others keep their distances from it.
            if (!frames.empty())
                shift(frames.front()->snapDeltaForSize(frames.front()->outsideOrigin(), frames.front()->outsideExtent()));
            if (frame) {
                removeDevice(frame);
                frame->free();
            } else {
                ctx->removeDevice(object);
            }
            object->free();
            for (DevCarrier* f : frames) addSelection(f);
            drawUnshownLines(framesByModel());
            ctx->uncompile();
            for (Connection* line : lines) line->updateLineColor();
        },
        [](int code) {
            StatusBar::displayErrorStr("Error Unpacking UserObject");
            escRaise(code);
        });
    computeBounds();
    display();
    setModified();
    StatusBar::displayReady();
    return this;
}

}  // namespace qel
