// ContextView: Cut and Clone. A cut remembers, by identifier, the objects left behind
// that its objects were joined to; a paste back into the same work area joins them again.

#include <string>
#include <vector>

#include "editor/contextcarrier.h"
#include "editor/contextview.h"
#include "editor/devcarrier.h"
#include "model/context.h"
#include "model/inbuffer.h"
#include "model/inputterm.h"
#include "model/nportdev.h"
#include "model/outbuffer.h"
#include "model/outputterm.h"
#include "model/rootcontext.h"
#include "runtime/collection.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/owned.h"
#include "toolkit/dispdriver.h"

namespace qel {

namespace {

// A join of the cut object at position `object` (in the text's order) with an object
// left behind, a context input (-n) as its source or a context output (-n) as its
// destination.
struct CutJoin {
    int object;
    std::int16_t pin;
    std::int32_t other;
    std::int16_t otherPin;
    bool otherIsSource;
};

const ContextView* cutContext = nullptr;
std::vector<CutJoin> cutJoins;

bool among(const std::vector<DevCarrier*>& frames, const NPortDevice* d) {
    for (const DevCarrier* f : frames)
        if (f->device() == d) return true;
    return false;
}

// The object left behind by its identifier, or the context pin object it stood for.
NPortDevice* otherEnd(Context* context, const CutJoin& j) {
    if (j.other >= 0) return context->deviceWithIDNumber(j.other);
    const auto n = static_cast<std::int16_t>(-j.other);
    if (j.otherIsSource) return n <= context->numInputs() ? context->inputBufferAt(n) : nullptr;
    return n <= context->numOutputs() ? context->outputBufferAt(n) : nullptr;
}

std::vector<CutJoin> joinsLeftBehind(const Context* context, const std::vector<DevCarrier*>& frames) {
    std::vector<CutJoin> joins;
    auto idOf = [context](const NPortDevice* d, bool source) {
        const int n = source ? context->offsetOfInputBuffer(d) : context->offsetOfOutputBuffer(d);
        return n > 0 ? -n : d->IDNumber();
    };
    for (int i = 0; i < static_cast<int>(frames.size()); ++i) {
        const NPortDevice* d = frames[i]->device();
        for (std::int16_t n = 0; n <= d->numInputs(); ++n)
            if (const NPortDevice* s = d->inputAt(n)->sourceDevice(); s && !among(frames, s))
                joins.push_back({i, n, idOf(s, true), d->inputAt(n)->sourcePin(), true});
        for (std::int16_t n = 0; n <= d->numOutputs(); ++n) {
            const OutputTerm* out = d->outputAt(n);
            for (int k = 0; k < out->numConnections(); ++k)
                if (!among(frames, out->destDeviceAt(k)))
                    joins.push_back({i, n, idOf(out->destDeviceAt(k), false), out->destPinAt(k), false});
        }
    }
    return joins;
}

}  // namespace

void ContextView::forgetCutOf(const ContextView* area) {
    if (cutContext != area) return;
    cutContext = nullptr;
    cutJoins.clear();
}

ContextView* ContextView::cutObjectsIn(Collection* list) {
    if (!notRunning()) errNumber(900);
    const Context* context = contextModel();
    const std::vector<DevCarrier*> frames = framesInContextOrder(list);
    if (!context || frames.empty()) return this;
    Owned<Collection> ordered(Collection::new_());
    for (DevCarrier* f : frames) ordered->add(f);
    // Objects that cannot be written are cut all the same, after a caution.
    std::string text;
    escGuard([&] { text = objectsText(ordered.get()); },
             [&](int) {
                 errAppendLine(errorState.cautionInfo, "");
                 errAppendLine(errorState.cautionInfo, errorState.errorMessageBuffer);
                 errAppendLine(errorState.cautionInfo, "");
                 errClear();
                 caution("Save Error Occurred.  Continue with delete?");
             });
    std::vector<CutJoin> joins = joinsLeftBehind(context, frames);
    deleteObjects(ordered.get());
    cutContext = this;
    cutJoins = std::move(joins);
    if (currentDispDriver && !text.empty())
        currentDispDriver->setClipboardObjectsLength(text.c_str(), static_cast<int>(text.size()));
    return this;
}

ContextView* ContextView::rejoinCutLines(const std::vector<NPortDevice*>& pasted) {
    Context* context = contextModel();
    if (cutContext != this || !context) return this;
    for (const CutJoin& j : cutJoins) {
        if (j.object >= static_cast<int>(pasted.size())) continue;
        NPortDevice* mine = pasted[j.object];
        NPortDevice* other = otherEnd(context, j);
        if (!other || other == mine) continue;
        NPortDevice* source = j.otherIsSource ? other : mine;
        NPortDevice* destination = j.otherIsSource ? mine : other;
        const std::int16_t out = j.otherIsSource ? j.otherPin : j.pin;
        const std::int16_t in = j.otherIsSource ? j.pin : j.otherPin;
        if (out > source->numOutputs() || in > destination->numInputs()) continue;
        if (!source->outputAt(out) || !destination->inputAt(in) || destination->inputAt(in)->sourceDevice()) continue;
        destination->connectInputTo(in, source, out);
    }
    forgetCutOf(this);
    drawUnshownLines(framesByModel());
    return this;
}

// A list whose first entry is a user function's window clones that function: the copy
// joins the program's functions and opens.
ContextView* ContextView::cloneDevicesIn(Collection* list) {
    if (!notRunning()) errNumber(900);
    auto* window = list && !list->isEmpty() ? dynamic_cast<ContextCarrier*>(list->at(0)) : nullptr;
    Context* function = window ? window->contextModel() : nullptr;
    if (function && !function->isUserFunction()) function = nullptr;
    Owned<Collection> none(Collection::new_());
    const std::string text = function ? objectsText(none.get(), function) : objectsText(list);
    if (text.empty() || (!function && framesInContextOrder(list).empty())) return this;
    ContextView* from = nullptr;
    Owned<RootContext> program(readObjectsText(text.c_str(), from));
    if (!pasteFunctionOf(program.get())) placeObjectsOf(program.get(), from);
    if (currentDispDriver) currentDispDriver->setClipboardObjectsLength(text.c_str(), static_cast<int>(text.size()));
    return this;
}

}  // namespace qel
