// ContextView: showing objects that the program file placed nowhere. A program written by
// hand or by another tool has no work-area block, or one that leaves objects out: each
// such object gets a frame, in the context's order, on rows from left to right and top to
// bottom below what is already placed, and each join of the model that no line shows
// gets a line.

#include <algorithm>

#include "editor/connection.h"
#include "editor/contextview.h"
#include "editor/devcarrier.h"
#include "editor/workareacarrier.h"
#include "model/context.h"
#include "model/inputterm.h"
#include "model/outbuffer.h"
#include "runtime/collection.h"
#include "runtime/memstream.h"
#include "runtime/owned.h"
#include "runtime/sctext.h"

namespace qel {

namespace {

// Room around and between frames, in grid units: enough for a line to turn between two
// neighbours and for the snap to the grid never to make frames touch.
constexpr int margin = 2;
constexpr int columnGap = 4;
constexpr int rowGap = 3;

// A line between two pins: out of a side pin sideways, out of a sequence pin downwards,
// with one bend half-way.
void drawStraight(Connection* line, PackedPoint from, PackedPoint to, bool sideways) {
    line->atInsertPoint(0, from);
    if (sideways) {
        const int x = (from.x() + to.x()) / 2;
        line->atInsertPoint(1, {x, from.y()});
        line->atInsertPoint(2, {x, to.y()});
    } else {
        const int y = (from.y() + to.y()) / 2;
        line->atInsertPoint(1, {from.x(), y});
        line->atInsertPoint(2, {to.x(), y});
    }
    line->atInsertPoint(3, to);
    line->resetBounds();
}

}  // namespace

ContextView* ContextView::placeUnplacedObjects(EmptyArea empty) {
    Context* context = contextModel();
    if (!context) return this;
    const bool wasEmpty = numDevices() == 0;
    auto frames = framesByModel();
    const int unit = gridUnit;
    const int right = std::max(extent().x() - margin * unit, margin * unit);
    int x = margin * unit;
    int y = wasEmpty ? margin * unit : dataBottom_ + rowGap * unit;
    int rowHeight = 0;
    bool placed = false;
    for (int i = 0; i < context->numDevices(); ++i) {
        NPortDevice* object = context->deviceAt(i);
        if (frames.count(object)) continue;
        Owned<DevCarrier> frame(frameMaker ? frameMaker(object) : nullptr);
        if (!frame) continue;
        // Shown as its icon, at the size the icon asks for.
        Owned<MemStream> iconOnly(MemStream::new_()->readFromMemory(sc_strdup("(active icon)\n(icon)\n")));
        static_cast<DepObject*>(frame.get())->getFrom(iconOnly.get());
        frame->awake();
        const PackedPoint size = frame->outsideExtent();
        if (x > margin * unit && x + size.x() > right) {
            x = margin * unit;
            y += rowHeight + rowGap * unit;
            rowHeight = 0;
        }
        frame->outsideOrigin(origin() + PackedPoint(x, y));
        frame->snapToGrid();
        x += size.x() + columnGap * unit;
        rowHeight = std::max(rowHeight, static_cast<int>(size.y()));
        frames[object] = frame.get();
        attachFrame(frame.release());
        placed = true;
    }
    if (!placed) return this;
    drawUnshownLines(frames);
    computeBounds();
    keepAnchor();
    if (wasEmpty && empty == EmptyArea::fit) {
        // As large as what it holds, never larger than a new work area.
        const PackedPoint fit = defaultExtent(), most = outsideExtent();
        outsideExtent({std::min(fit.x(), most.x()), std::min(fit.y(), most.y())});
    }
    return this;
}

void ContextView::drawUnshownLines(const std::unordered_map<const NPortDevice*, DevCarrier*>& frames) {
    Context* context = contextModel();
    Owned<Collection> drawn(Collection::new_());
    // The line end that shows a pin's source: a frame, or a pin view of the context window.
    auto sourceEnd = [&](const NPortDevice* source, LineEndKind& kind) -> LineEnd* {
        if (const auto found = frames.find(source); found != frames.end()) {
            kind = LineEndKind::device;
            return found->second;
        }
        const int n = source ? context->offsetOfInputBuffer(source) : -1;
        kind = LineEndKind::contextInput;
        return carrier_ && n > 0 ? carrier_->inputBufferAt(static_cast<std::int16_t>(n)) : nullptr;
    };
    auto draw = [&](const InputTerm* input, LineEnd* destination, LineEndKind destinationKind, std::int16_t pin) {
        if (!input || !destination || destination->inputConnectionAt(pin)) return;
        LineEndKind sourceKind = LineEndKind::none;
        LineEnd* source = sourceEnd(input->sourceDevice(), sourceKind);
        if (!source) return;
        Owned<Connection> line(Connection::new_());
        line->sourceType(sourceKind)->sourceDeviceAndPin(source, input->sourcePin());
        line->destType(destinationKind)->destDeviceAndPin(destination, pin);
        if (!destination->atInputAttach(pin, line.get())) return;
        source->atOutputAttach(input->sourcePin(), line.get());
        drawStraight(line.get(), source->locationOfOutput(input->sourcePin()), destination->locationOfInput(pin),
                     pin > 0);
        Connection* added = line.release();
        addLine(added);
        added->updateLineColor();
        drawn->add(added);
    };
    for (int i = 0; i < context->numDevices(); ++i) {
        const NPortDevice* object = context->deviceAt(i);
        const auto frame = frames.find(object);
        if (frame == frames.end()) continue;
        for (std::int16_t pin = 0; pin <= object->numInputs(); ++pin)
            draw(object->inputAt(pin), frame->second, LineEndKind::device, pin);
    }
    for (std::int16_t n = 1; carrier_ && n <= context->numOutputs(); ++n)
        if (const OutBuffer* buffer = context->outputBufferAt(n))
            draw(buffer->inputTerminal(), carrier_->outputBufferAt(n), LineEndKind::contextOutput, 1);
    lastLineExtent_ = extent();
    routeLinesUpdateStatusBar(drawn.get(), false);
}

}  // namespace qel
