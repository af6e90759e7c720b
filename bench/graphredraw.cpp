// Redrawing a graph of 4 traces of 1,000,000 points each beside the same graph with
// 2 x width points a trace, on the bitmap driver. Warm: what the traces drew is kept from
// the last drawing; cold: the scale changed, so the traces map their values again first
// (as after a zoom): the small plot converts its points, the large one finds its columns;
// cold caches: that, with the processor's caches emptied of the curves first (a zoom
// elsewhere reads memory the last drawing did not). Counters: milliseconds a redraw of each
// plot and their ratio (the goals: under 50 ms and at most 1.2, the cost following the
// width and not the points). The cold row with 4,000,000 points a trace sets that plot's
// time beside the other two, its ratio against the 2 x width one: a cost that follows the
// width stays level from 1M to 4M.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "bench/cachesemptied.h"
#include "editor/xydisplay.h"
#include "editor/xygraticule.h"
#include "editor/xytrace.h"
#include "kinds/tracecurve.h"
#include "runtime/classregistry.h"
#include "runtime/msgruntime.h"
#include "runtime/owned.h"
#include "toolkit/dispdriver.h"
#include "toolkit/mswindow.h"

namespace qel {

namespace {

constexpr int numTraces = 4;
constexpr int plotWidth = 600;

class Curves : public XYTraceModel {
public:
    explicit Curves(int points) {
        for (int t = 0; t < numTraces; ++t) {
            xs_.push_back({new TraceCurve});
            ys_.push_back({new TraceCurve});
            xs_.back()[0]->reserveMore(points);
            ys_.back()[0]->reserveMore(points);
            for (int i = 0; i < points; ++i) {
                const double x = static_cast<double>(i) / points;
                xs_.back()[0]->append(x);
                ys_.back()[0]->append(std::sin(40 * x * (t + 1)) + 0.3 * std::sin(i * 0.7) + 2.5 * t);
            }
        }
    }
    ~Curves() override {
        for (auto& c : xs_) delete c[0];
        for (auto& c : ys_) delete c[0];
    }
    const std::vector<TraceCurve*>& xmodelForTrace(int t) override { return xs_[static_cast<std::size_t>(t)]; }
    const std::vector<TraceCurve*>& ymodelForTrace(int t) override { return ys_[static_cast<std::size_t>(t)]; }

private:
    std::vector<std::vector<TraceCurve*>> xs_, ys_;
};

struct Plots {
    Plots() {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        registerProgramClasses();
        msgStartRuntime(0, 0);
        driver = MSWindow::openGeometry(nullptr, "800x600+0+0");
        currentDispDriver = driver;
        big = plotOf(&many);
        small = plotOf(&few);
    }
    XYDisplay* plotOf(Curves* curves) {
        XYDisplay* plot = XYDisplay::new_();
        plot->outsideOrigin({0, 0});
        plot->outsideExtent({plotWidth + 2, 402});
        for (int t = 0; t < numTraces; ++t) plot->addTraceWithModel(curves);
        plot->attachTo(driver);
        plot->autoScale();
        return plot;
    }
    // Milliseconds of one redraw of the plot into a picture.
    double redraw(XYDisplay* plot, bool cold, bool emptyCaches) {
        // A scale that changed (as a zoom changes it) makes every trace convert again.
        if (cold) plot->scaleNumber(0)->notScaled();
        if (emptyCaches) writeOverCaches();
        const auto start = std::chrono::steady_clock::now();
        ImageHandle image = driver->getImage(plot);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        driver->freeInternalImage(image);
        return ms;
    }

    // Made only when its row runs: the curves take a quarter of a gigabyte.
    XYDisplay* largest() {
        if (!most) {
            most = std::make_unique<Curves>(4000000);
            huge = plotOf(most.get());
        }
        return huge;
    }

    std::unique_ptr<Curves> most;
    XYDisplay* huge = nullptr;
    Curves many{1000000};
    Curves few{2 * plotWidth};
    MSWindow* driver = nullptr;
    XYDisplay* big = nullptr;
    XYDisplay* small = nullptr;
};

Plots& plots() {
    static Plots p;
    return p;
}

struct Times {
    double big = 0;
    double small = 0;
};

// A redraw of the large plot, then one of the small one, added to times.
void redrawPair(Plots& p, XYDisplay* big, bool cold, bool emptyCaches, Times& times) {
    times.big += p.redraw(big, cold, emptyCaches);
    times.small += p.redraw(p.small, cold, emptyCaches);
}

void redrawBoth(benchmark::State& state, bool cold, bool emptyCaches = false) {
    Plots& p = plots();
    Times times;
    for (auto _ : state) redrawPair(p, p.big, cold, emptyCaches, times);
    const auto n = static_cast<double>(state.iterations());
    state.counters["ms_1M"] = times.big / n;
    state.counters["ms_2xWidth"] = times.small / n;
    state.counters["ratio"] = times.big / times.small;
}

void BM_GraphRedrawWarm(benchmark::State& state) { redrawBoth(state, false); }
void BM_GraphRedrawCold(benchmark::State& state) { redrawBoth(state, true); }
void BM_GraphRedrawColdCaches(benchmark::State& state) { redrawBoth(state, true, true); }
// The 1M plot is redrawn as often again after the timed loop, so that each large plot
// follows its own last drawing as in the cold row, not memory the other one evicted.
void BM_GraphRedrawCold4M(benchmark::State& state) {
    Plots& p = plots();
    XYDisplay* largest = p.largest();
    Times most, many;
    for (auto _ : state) redrawPair(p, largest, true, false, most);
    for (benchmark::IterationCount k = 0; k < state.iterations(); ++k) redrawPair(p, p.big, true, false, many);
    const auto n = static_cast<double>(state.iterations());
    state.counters["ms_4M"] = most.big / n;
    state.counters["ms_1M"] = many.big / n;
    state.counters["ms_2xWidth"] = most.small / n;
    state.counters["ratio"] = most.big / most.small;
}

BENCHMARK(BM_GraphRedrawWarm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GraphRedrawCold)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GraphRedrawCold4M)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GraphRedrawColdCaches)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace qel
