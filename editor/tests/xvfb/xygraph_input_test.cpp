#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <QWidget>

#include <string>
#include <vector>

#include "editor/xydisplay.h"
#include "editor/xygraphview.h"
#include "editor/xygraticule.h"
#include "editor/xymarker.h"
#include "editor/xytrace.h"
#include "kinds/tracecurve.h"
#include "toolkit/tests/xvfb/xscreenfixture.h"
#include "toolkit/tests/xvfb/xvfbdisplay.h"

extern char** environ;

namespace qel {
namespace {

// y = x² for x from 0 to 10, one point a tenth.
class Parabola : public XYTraceModel {
public:
    Parabola() {
        for (int i = 0; i <= 100; ++i) {
            x.append(i / 10.0);
            y.append(i * i / 100.0);
        }
    }
    const std::vector<TraceCurve*>& xmodelForTrace(int) override { return xs; }
    const std::vector<TraceCurve*>& ymodelForTrace(int) override { return ys; }
    TraceCurve x, y;
    std::vector<TraceCurve*> xs{&x}, ys{&y};
};

// A plot area on the main window of an X server, driven by the pointer and the wheel
// that xdotool moves as a user would.
class GraphInput : public XScreenTest {
protected:
    void SetUp() override {
        if (!xServerReachable()) GTEST_SKIP() << "no X server could be started (is Xvfb installed?)";
        ASSERT_NE(open("400x320+0+0"), nullptr);
        plot = XYDisplay::new_();
        plot->outsideOrigin({20, 20});
        plot->outsideExtent({302, 202});
        plot->addTraceWithModel(&curves);
        plot->gridType(gridLines);
        plot->autoScale();
        plot->enableMarker(0);
        driver->clientView(plot);
        plot->outsideOrigin({20, 20});
        plot->outsideExtent({302, 202});
        driver->setErased(false);
        driver->repairDamagedArea();
        driver->flush();
        ASSERT_TRUE(exposed());
    }
    void TearDown() override {
        if (driver) driver->clientView(nullptr);  // frees the plot area
        close();
    }
    // xdotool runs the words against the window, in the background.
    pid_t xdotool(std::vector<std::string> words) {
        const std::string window = std::to_string(driver->windowHandle()->winId());
        std::vector<std::string> all{"xdotool"};
        for (std::string& w : words) all.push_back(w == "W" ? window : w);
        std::vector<char*> argv;
        for (std::string& w : all) argv.push_back(w.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        EXPECT_EQ(::posix_spawnp(&pid, "xdotool", nullptr, nullptr, argv.data(), environ), 0);
        return pid;
    }
    static bool finished(pid_t pid) {
        int status = 0;
        return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    std::vector<std::string> moveTo(PackedPoint p) {
        return {"mousemove", "--window", "W", std::to_string(p.x()), std::to_string(p.y()), "sleep", "0.2"};
    }
    // A press at a, a drag through the middle to b, and the release.
    pid_t drag(PackedPoint a, PackedPoint b) {
        std::vector<std::string> words = moveTo(a);
        words.insert(words.end(), {"mousedown", "1", "sleep", "0.3"});
        for (PackedPoint p : {PackedPoint((a.x() + b.x()) / 2, (a.y() + b.y()) / 2), b}) {
            const auto m = moveTo(p);
            words.insert(words.end(), m.begin(), m.end());
        }
        words.insert(words.end(), {"mouseup", "1"});
        return xdotool(words);
    }

    Parabola curves;
    XYDisplay* plot = nullptr;
};

TEST_F(GraphInput, DraggingARectangleZoomsIntoIt) {
    XYTrace* t = plot->traceNumber(0);
    // From (2, 80) to (6, 20) in values: away from the marker, which sits near the middle.
    const PackedPoint a(t->scaleXValue(2, true), t->scaleYValue(80, true));
    const PackedPoint b(t->scaleXValue(6, true), t->scaleYValue(20, true));
    const pid_t pid = drag(a, b);
    XYGraticule* s = plot->scaleNumber(0);
    EXPECT_TRUE(runUntil([&] { return s->domainMax() < 10; }));
    EXPECT_TRUE(finished(pid));
    EXPECT_NEAR(s->domainMin(), 2, 0.1);
    EXPECT_NEAR(s->domainMax(), 6, 0.1);
    EXPECT_NEAR(s->rangeMin(), 20, 1);
    EXPECT_NEAR(s->rangeMax(), 80, 1);
}

TEST_F(GraphInput, TheWheelScrollsThePicture) {
    XYGraticule* s = plot->scaleNumber(0);
    const double before = s->rangeMin();
    const auto words = moveTo(plot->center());
    std::vector<std::string> all(words);
    all.insert(all.end(), {"click", "4"});
    const pid_t pid = xdotool(all);
    EXPECT_TRUE(runUntil([&] { return s->rangeMin() != before; }));
    EXPECT_TRUE(finished(pid));
    // A notch away from the user moves the picture down a tenth: larger values come in.
    EXPECT_GT(s->rangeMin(), before);
    EXPECT_NEAR(s->rangeMin() - before, (s->rangeMax() - s->rangeMin()) / 10, 1);
}

TEST_F(GraphInput, DraggingTheMarkerMovesItAlongTheTraceAndItsReadoutFollows) {
    XYMarker* m = plot->markerNumber(0);
    XYTrace* t = plot->traceNumber(0);
    const PackedPoint from = m->markerBitmapCenter();
    // The marker keeps to the trace: the pointer ends on the trace's point (8, 64).
    const PackedPoint to(t->scaleXValue(8, true), t->scaleYValue(64, true));
    const pid_t pid = drag(from, to);
    EXPECT_TRUE(runUntil([&] { return m->domainValue() > 7.5; }));
    EXPECT_TRUE(finished(pid));
    // The marker sits on a point of the trace: its y is that point's value.
    EXPECT_EQ(m->readout(), "x: 8   y: 64");
}

}  // namespace
}  // namespace qel
