// Pasting 5,000 objects with their 5,000 lines from the clipboard's program text into
// an empty work area, beside reading the same text alone with the program-file reader.
// Both are timed in the same run; the counter ratio is pasting time over reading time
// (the goal: 2 or less). The first paste of the process runs cold, the later ones warm.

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
#include "runtime/collection.h"
#include "runtime/memstream.h"
#include "runtime/owned.h"
#include "runtime/sctext.h"
#include "toolkit/mswindow.h"

namespace qel {

namespace {

constexpr int columns = 50;
constexpr int rows = 100;
constexpr int objects = columns * rows;

class ReadingApplication : public WorkspaceApplication {
public:
    void stopProgram() override {}
    void readSysPreferences() override {}
    void enterPreferredMode() override {}
    RootContext* readProgramFile(const std::string& path, std::string& chosen) override {
        chosen = path;
        Owned<MemStream> in(MemStream::new_()->readFromMemory(sc_strdup(readWholeFile(path).c_str())));
        return ProgramFile::getContextFrom(in.get(), false);
    }
};

// Formulas on a grid of icons, a chain of lines through them and one sequence line; the
// text is what Copy puts on the clipboard for all of them.
struct Clipboard {
    Clipboard() {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        installLayers();
        driver = MSWindow::openGeometry(nullptr, "1024x768+0+0");
        currentDispDriver = driver;
        frame = WorkspaceFrame::openOn(driver, WorkspaceFrame::modeFull);
        frame->application(&application);
        std::string text = "(saveFormat \"2.3\")\n(execMode ole)\n(device 0 ROOTCONTEXT\n (deviceList\n";
        for (int i = 0; i < objects; ++i)
            text += "  (device " + std::to_string(i + 1) + " FORMULA\n   (properties (name \"F" + std::to_string(i) +
                    "\") (expr 1 \"A\"))\n   (interface (input 1 (name \"A\")) (output 1 (name \"X\"))))\n";
        text += "  (configuration\n";
        for (int i = 1; i < objects; ++i)
            text += "   (connect D" + std::to_string(i - 1) + ":1 D" + std::to_string(i) + ":1)\n";
        text += "   (connect D0:0 D" + std::to_string(objects - 1) + ":0)\n  )\n )\n (contextCarrier\n  (detail\n"
                "   (extent 900 600)\n   (anchorPt 0 0)\n   (configuration\n";
        for (int i = 0; i < objects; ++i)
            text += "    (devCarrierFor " + std::to_string(i + 1) + " (active icon) (icon (extent 50 14)) (pinCenter " +
                    std::to_string(40 + 80 * (i % columns)) + " " + std::to_string(20 + 30 * (i / columns)) + "))\n";
        for (int i = 1; i < objects; ++i)
            text += "    (connect D" + std::to_string(i - 1) + ":1 D" + std::to_string(i) + ":1)\n";
        text += "    (connect D0:0 D" + std::to_string(objects - 1) + ":0)\n   )\n  )\n )\n)\n";
        // The copy is made from the program as opened in the main window.
        char name[] = "/tmp/qel-paste-XXXXXX";
        const int fd = mkstemp(name);
        FILE* f = fdopen(fd, "w");
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
        frame->getProgramFrom(name);
        std::remove(name);
        ContextView* area = frame->rootCarrier()->detailView();
        area->selectAllObjects();
        copied = area->objectsText(ContextView::selectList());
        modelSession().modified = false;
    }
    MSWindow* driver = nullptr;
    WorkspaceFrame* frame = nullptr;
    ReadingApplication application;
    std::string copied;
};

Clipboard& clipboard() {
    static Clipboard c;
    return c;
}

void BM_Paste(benchmark::State& state) {
    Clipboard& c = clipboard();
    double seconds = 0, readSeconds = 0;
    for (auto _ : state) {
        // Each paste goes into an empty program; putting the last one away is not timed.
        modelSession().modified = false;
        c.frame->fileNew();
        ContextView* area = c.frame->rootCarrier()->detailView();
        const auto start = std::chrono::steady_clock::now();
        const int pasted = area->pasteTextAt(c.copied.c_str(), area->origin() + PackedPoint(20, 20));
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (pasted != objects || !area->lineList() || area->lineList()->size() != objects)
            state.SkipWithError("the paste was not whole");

        const auto readStart = std::chrono::steady_clock::now();
        Owned<MemStream> in(MemStream::new_()->readFromMemory(sc_strdup(c.copied.c_str())));
        Owned<RootContext> read(ProgramFile::getContextFrom(in.get(), true));
        readSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - readStart).count();
        if (!read || read->numDevices() != objects) state.SkipWithError("the text did not read whole");
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["paste_ms"] = seconds / n * 1000;
    state.counters["read_ms"] = readSeconds / n * 1000;
    state.counters["ratio"] = readSeconds > 0 ? seconds / readSeconds : 0;
}

// The first paste of the process: nothing of the paths it takes is warm yet.
BENCHMARK(BM_Paste)->Name("BM_Paste/cold")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Paste)->Name("BM_Paste/warm")->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace qel
