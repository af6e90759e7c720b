// Fuzz target of a work area's block: the input is read as the block of the work area
// of a context with three objects in frames and two pins of each kind. Bad input may give
// cautions; it must never crash, hang or leak, and it must never make a line end at a pin
// that is not there. What the work area read must also be written and read again to the
// same block.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "editor/connection.h"
#include "editor/contextview.h"
#include "editor/devcarrier.h"
#include "editor/termview.h"
#include "editor/workareacarrier.h"
#include "fuzz/placedframes.h"
#include "fuzz/quietruntime.h"
#include "model/context.h"
#include "model/inbuffer.h"
#include "model/inputterm.h"
#include "model/outbuffer.h"
#include "model/outputterm.h"
#include "model/ipfiler.h"
#include "runtime/collection.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/memstream.h"
#include "runtime/owned.h"
#include "runtime/sctext.h"
#include "runtime/stream.h"

namespace qel {
namespace {

struct PinViews : WorkAreaCarrier {
    LineEnd* inputBufferAt(std::int16_t n) override { return n >= 1 && n <= 2 ? ins[n - 1] : nullptr; }
    LineEnd* outputBufferAt(std::int16_t n) override { return n >= 1 && n <= 2 ? outs[n - 1] : nullptr; }
    PackedPoint locationOfInput(std::int16_t n) override { return ins[n - 1]->locationOfOutput(1); }
    PackedPoint locationOfOutput(std::int16_t n) override { return outs[n - 1]->locationOfInput(1); }
    PinHit findOutputTermNearest(PackedPoint) override { return {}; }
    PinHit findInputTermNearest(PackedPoint) override { return {}; }
    TermView* ins[2] = {};
    TermView* outs[2] = {};
};

// A work area of the context, its block read from text; the caller frees it.
ContextView* readArea(Context* context, PinViews& pins, const std::string& text) {
    auto* area = ContextView::new_();
    area->model(context);
    area->carrier(&pins);
    for (TermView* v : pins.ins) v->context(area);
    for (TermView* v : pins.outs) v->context(area);
    Owned<MemStream> in(MemStream::new_()->readFromMemory(sc_strdup(text.c_str())));
    escGuard([&] { static_cast<DepObject*>(area)->getFrom(in.get()); }, [](int) { errClear(); });
    return area;
}

std::string saved(ContextView* area) {
    Owned<MemStream> out(MemStream::new_());
    area->saveToLevel(out.get(), 0);
    return out->readBuffer() ? out->readBuffer() : "";
}

// Every line of the work area ends at a pin its end has.
void checkEnds(Context* context, ContextView* area) {
    for (int i = 0; area->lineList() && i < area->lineList()->size(); ++i) {
        auto* line = static_cast<Connection*>(area->lineList()->at(i));
        NPortDevice* source = endModel(line->sourceDevice());
        NPortDevice* destination = endModel(line->destDevice());
        if (!source || !destination || line->sourcePin() > source->numOutputs() ||
            line->destPin() > destination->numInputs())
            std::abort();
    }
    (void)context;
}

void letGo(ContextView* area, PinViews& pins) {
    // The pin views are shared between the work areas read: they forget its lines.
    for (TermView* v : pins.ins) v->freeConnections();
    for (TermView* v : pins.outs) v->freeConnections();
    area->free();
}

}  // namespace
}  // namespace qel

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qel;
    startWithPlacedFrames();
    const std::string text(reinterpret_cast<const char*>(data), size);

    Owned<Context> context(Context::new_());
    for (int i = 0; i < 3; ++i) {
        auto* d = NPortDevice::new_();
        context->addDevice(d);
        for (int k = 0; k <= i; ++k) d->addInput()->name(d->nextInputName());
        for (int k = 0; k < 2; ++k) d->addOutput()->name(d->nextOutputName());
    }
    PinViews pins;
    for (int i = 0; i < 2; ++i) {
        context->addInput()->name(context->nextInputName());
        context->addOutput()->name(context->nextOutputName());
    }
    for (std::int16_t n = 1; n <= 2; ++n) {
        pins.ins[n - 1] = TermView::new_()->asInput();
        pins.ins[n - 1]->model(context->inputBufferAt(n));
        pins.outs[n - 1] = TermView::new_()->asOutput();
        pins.outs[n - 1]->model(context->outputBufferAt(n));
    }

    ContextView* first = readArea(context.get(), pins, text);
    checkEnds(context.get(), first);
    std::string written;
    escGuard([&] { written = saved(first); }, [](int) { errClear(); });
    letGo(first, pins);
    if (!written.empty()) {
        ContextView* second = readArea(context.get(), pins, written);
        if (saved(second) != written) std::abort();
        letGo(second, pins);
    }
    for (TermView* v : pins.ins) v->free();
    for (TermView* v : pins.outs) v->free();
    return 0;
}
