// Opening a program of 10,000 objects and 10,000 lines in the main window, to its first
// drawn frame, beside reading the same file alone with the program-file reader. Both are
// timed in the same run; the counter ratio is opening time over reading time (the goal:
// 2 or less). The reading alone is timed beside each opening.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/installlayers.h"
#include "app/readfile.h"
#include "editor/contextview.h"
#include "editor/rootcarrier.h"
#include "editor/workspaceframe.h"
#include "model/modelsession.h"
#include "model/progfile.h"
#include "model/rootcontext.h"
#include "runtime/classregistry.h"
#include "runtime/collection.h"
#include "runtime/errors.h"
#include "runtime/memstream.h"
#include "runtime/owned.h"
#include "runtime/sctext.h"
#include "toolkit/dispdriver.h"
#include "toolkit/mswindow.h"

namespace qel {

namespace {

constexpr int columns = 100;
constexpr int rows = 100;

RootContext* readProgram(const std::string& path) {
    const std::string text = readWholeFile(path);
    Owned<MemStream> in(MemStream::new_()->readFromMemory(sc_strdup(text.c_str())));
    return ProgramFile::getContextFrom(in.get(), false);
}

class ReadingApplication : public WorkspaceApplication {
public:
    void stopProgram() override {}
    void readSysPreferences() override {}
    void enterPreferredMode() override {}
    RootContext* readProgramFile(const std::string& path, std::string& chosen) override {
        chosen = path;
        return readProgram(path);
    }
};

// Formulas on a grid of 100 by 100 icons; a chain of lines runs through them row by row,
// and one sequence line makes 10,000.
struct Program {
    Program() {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        installLayers();
        driver = MSWindow::openGeometry(nullptr, "1024x768+0+0");
        currentDispDriver = driver;
        std::string text = "(saveFormat \"2.3\")\n(execMode ole)\n(device 0 ROOTCONTEXT\n (deviceList\n";
        const int n = columns * rows;
        for (int i = 0; i < n; ++i)
            text += "  (device " + std::to_string(i + 1) + " FORMULA\n   (properties (name \"F" + std::to_string(i) +
                    "\") (expr 1 \"A\"))\n   (interface (input 1 (name \"A\")) (output 1 (name \"X\"))))\n";
        text += "  (configuration\n";
        for (int i = 1; i < n; ++i) text += "   (connect D" + std::to_string(i - 1) + ":1 D" + std::to_string(i) + ":1)\n";
        text += "   (connect D0:0 D" + std::to_string(n - 1) + ":0)\n  )\n )\n (contextCarrier\n  (detail\n"
                "   (extent 900 600)\n   (anchorPt 0 0)\n   (configuration\n";
        for (int i = 0; i < n; ++i)
            text += "    (devCarrierFor " + std::to_string(i + 1) + " (active icon) (icon (extent 50 14)) (pinCenter " +
                    std::to_string(40 + 80 * (i % columns)) + " " + std::to_string(20 + 30 * (i / columns)) + "))\n";
        for (int i = 1; i < n; ++i)
            text += "    (connect D" + std::to_string(i - 1) + ":1 D" + std::to_string(i) + ":1)\n";
        text += "    (connect D0:0 D" + std::to_string(n - 1) + ":0)\n   )\n  )\n )\n)\n";
        char name[] = "/tmp/qel-programopen-XXXXXX";
        const int fd = mkstemp(name);
        path = name;
        std::FILE* f = fdopen(fd, "w");
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
        frame = WorkspaceFrame::openOn(driver, WorkspaceFrame::modeFull);
        frame->application(&application);
    }
    ~Program() { std::remove(path.c_str()); }
    MSWindow* driver = nullptr;
    WorkspaceFrame* frame = nullptr;
    ReadingApplication application;
    std::string path;
};

Program& program() {
    static Program p;
    return p;
}

void BM_ProgramOpen(benchmark::State& state) {
    Program& p = program();
    double seconds = 0, readSeconds = 0;
    for (auto _ : state) {
        const auto readStart = std::chrono::steady_clock::now();
        RootContext* read = readProgram(p.path);
        readSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - readStart).count();
        if (!read || read->numDevices() != columns * rows) state.SkipWithError("the program did not read whole");
        if (read) read->free();
        // Building the read program set the session's one modified flag, which would make
        // the opening ask whether to save the open program.
        modelSession().modified = false;
        // Each opening starts from an empty program, as in an editor just started: putting
        // the last turn's program away is not timed.
        p.frame->fileNew();
        const auto start = std::chrono::steady_clock::now();
        p.frame->getProgramFrom(p.path.c_str());
        ImageHandle image = p.driver->getImage(p.frame);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!image) state.SkipWithError("nothing was drawn");
        p.driver->freeInternalImage(image);
        auto* area = dynamic_cast<ContextView*>(p.frame->rootCarrier()->detailViewIfExists());
        if (!area || area->numDevices() != columns * rows || !area->lineList() ||
            area->lineList()->size() != columns * rows)
            state.SkipWithError("the work area did not open whole");
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["open_ms"] = seconds / n * 1000;
    state.counters["read_ms"] = readSeconds / n * 1000;
    state.counters["ratio"] = readSeconds > 0 ? seconds / readSeconds : 0;
}

BENCHMARK(BM_ProgramOpen)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace qel
