#pragma once

// Work areas under fuzzing keep only the places of their frames: the frames' own keys
// have a fuzz target of their own.

#include <cstdint>

#include "editor/contextview.h"
#include "editor/devcarrier.h"
#include "fuzz/quietruntime.h"
#include "model/ipfiler.h"
#include "model/nportdev.h"
#include "runtime/stream.h"

namespace qel {

// Starts the runtime for a work-area target: runtime classes bound, frames placed only.
inline void startWithPlacedFrames() {
    startQuietRuntime();
    if (!IPFiler::classesBound()) IPFiler::bindClasses(IPFiler::runtimeClassNamed);
    ContextView::frameMaker = [](NPortDevice* d) -> DevCarrier* {
        auto* frame = DevCarrier::new_();
        frame->model(d);
        return frame;
    };
    ContextView::frameSaver = [](DevCarrier* frame, Stream* writer, int level, PackedPoint origin) {
        const PackedPoint o = frame->outsideOrigin() - origin;
        writer->atPutName(static_cast<std::int16_t>(level), "origin")->putShort(o.x())->putShort(o.y())->closeBlock();
    };
}

}  // namespace qel
