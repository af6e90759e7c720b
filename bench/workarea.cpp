// Drawing a work area of 10,000 objects in frames and 10,000 lines into the bitmap
// driver, beside reading the same work area from its block of a program file. Both are
// timed in the same run; the counter ratio is drawings per second over readings per
// second (the goal: 1 or more, drawing no slower than reading).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "editor/contextview.h"
#include "editor/devcarrier.h"
#include "model/context.h"
#include "model/inputterm.h"
#include "model/ipfiler.h"
#include "model/outputterm.h"
#include "runtime/classregistry.h"
#include "runtime/collection.h"
#include "runtime/errors.h"
#include "runtime/memstream.h"
#include "runtime/msgruntime.h"
#include "runtime/owned.h"
#include "runtime/sctext.h"
#include "runtime/stream.h"
#include "toolkit/dispdriver.h"
#include "toolkit/mswindow.h"

namespace qel {

namespace {

// The literal extent and the end point of the last line in Program are worked out for 100 by 100,
// so they must change along with these two constants.
constexpr int columns = 100;
constexpr int rows = 100;

// Writes a frame's position relative to the given origin, as an "origin" block of two numbers, the
// form in which Program's text places its frames.
void saveOrigin(DevCarrier* frame, Stream* writer, int level, PackedPoint origin) {
    const PackedPoint o = frame->outsideOrigin() - origin;
    writer->atPutName(static_cast<std::int16_t>(level), "origin")->putShort(o.x())->putShort(o.y())->closeBlock();
}

// The objects stand on a grid of 100 by 100 small frames; a chain of lines runs through
// them row by row.
struct Program {
    // Prepares the driver, the hooks and the context before any area is read, then writes the
    // area's block as text. A platform already set in the environment stays, as setenv is told not
    // to overwrite.
    Program() {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        registerProgramClasses();
        msgStartRuntime(0, 0);
        IPFiler::bindClasses(IPFiler::runtimeClassNamed);
        driver = MSWindow::openGeometry(nullptr, "640x480+0+0");
        currentDispDriver = driver;
        // The text gives each frame just an origin, so its size comes from here. At 16 by 12 on a
        // pitch of 20 by 15, neighbours stand 4 apart across and 3 down; the line coordinates
        // below depend on this size.
        ContextView::frameMaker = [](NPortDevice* d) -> DevCarrier* {
            auto* frame = DevCarrier::new_();
            frame->model(d);
            frame->outsideExtent({16, 12});
            return frame;
        };
        ContextView::frameSaver = &saveOrigin;
        context = Context::new_();
        for (int i = 0; i < columns * rows; ++i) {
            auto* d = NPortDevice::new_();
            context->addDevice(d);
            d->addInput()->name("A");
            d->addOutput()->name("X");
        }
        text = "(extent 2010 1510)\n(anchorPt 0 0)\n(configuration\n";
        // Frames are matched to devices by IDNumber(), whereas the connect entries below use the
        // position i in the context.
        for (int i = 0; i < columns * rows; ++i)
            text += " (devCarrierFor " + std::to_string(context->deviceAt(i)->IDNumber()) + " (origin " +
                    std::to_string(5 + 20 * (i % columns)) + " " + std::to_string(5 + 15 * (i / columns)) + "))\n";
        // Line i runs from the right edge of object i-1 to the left edge of object i, which makes
        // 9,999 lines.
        for (int i = 1; i < columns * rows; ++i) {
            const int x0 = 21 + 20 * ((i - 1) % columns), y0 = 10 + 15 * ((i - 1) / columns);
            const int x1 = 5 + 20 * (i % columns), y1 = 10 + 15 * (i / columns);
            // Within a row the bend lies halfway: for i = 1, x0 = 21 and x1 = 25 give 23. At a row
            // change x1 lies to the left, so for i = 100 the line leaves 2001, steps out to 2003,
            // drops from y 10 to 25 and runs back to 5.
            const int middle = x1 > x0 ? (x0 + x1) / 2 : x0 + 2;
            text += " (connect D" + std::to_string(i - 1) + ":1 D" + std::to_string(i) + ":1 (points 4 " +
                    std::to_string(x0) + " " + std::to_string(y0) + " " + std::to_string(middle) + " " +
                    std::to_string(y0) + " " + std::to_string(middle) + " " + std::to_string(y1) + " " +
                    std::to_string(x1) + " " + std::to_string(y1) + "))\n";
        }
        // The 10,000th line: the first object's sequence output to the last's input.
        text += " (connect D0:0 D" + std::to_string(columns * rows - 1) + ":0 (points 2 13 17 1993 1490)))\n";
    }
    // Answers a new area that the caller frees; all areas share the one context. The model is set
    // before reading because the text refers to its devices. The stream gets its own copy of the
    // text, so the time of a reading includes that copy.
    ContextView* read() const {
        auto* area = ContextView::new_();
        area->model(context);
        Owned<MemStream> in(MemStream::new_()->readFromMemory(sc_strdup(text.c_str())));
        static_cast<DepObject*>(area)->getFrom(in.get());
        return area;
    }
    MSWindow* driver = nullptr;
    Context* context = nullptr;
    std::string text;
};

Program& program() {
    static Program p;
    return p;
}

// Carries the reading rate from BM_WorkAreaRead to BM_WorkAreaDraw. It holds the latest run's
// figure, and stays 0 when the reading benchmark was filtered out, which makes the ratio 0.
double readsPerSecond = 0;

void BM_WorkAreaRead(benchmark::State& state) {
    // Builds the program before the clock starts, so the first reading does not pay for it.
    program();
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        ContextView* area = program().read();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Freed after the time is taken, so reads_s covers reading alone.
        area->free();
    }
    readsPerSecond = static_cast<double>(state.iterations()) / seconds;
    state.counters["reads_s"] = readsPerSecond;
}

void BM_WorkAreaDraw(benchmark::State& state) {
    ContextView* area = program().read();
    // An area missing lines or frames would draw faster and flatter the ratio, so the counts are
    // checked first.
    if (!area->lineList() || area->lineList()->size() != columns * rows || area->numDevices() != columns * rows)
        state.SkipWithError("the work area did not read whole");
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        ImageHandle image = program().driver->getImage(area);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!image) state.SkipWithError("the bitmap driver drew nothing");
        // Each drawing makes a new image; it is released outside the measured time.
        program().driver->freeInternalImage(image);
    }
    area->free();
    const double perSecond = static_cast<double>(state.iterations()) / seconds;
    state.counters["draws_s"] = perSecond;
    state.counters["reads_s"] = readsPerSecond;
    state.counters["ratio"] = readsPerSecond > 0 ? perSecond / readsPerSecond : 0;
}

// Reading must be registered first, as the drawing benchmark divides by the rate it leaves behind.
BENCHMARK(BM_WorkAreaRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorkAreaDraw)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qel
