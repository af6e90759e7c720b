#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <numbers>
#include <vector>

#include "editor/tests/qt/goldenpicture.h"
#include "editor/xydisplay.h"
#include "editor/xygraphview.h"
#include "editor/xygraticule.h"
#include "editor/xymarker.h"
#include "editor/xytrace.h"
#include "kinds/xymondev.h"
#include "model/inputterm.h"
#include "runtime/escapeframe.h"
#include "runtime/owned.h"
#include "runtime/qdc.h"
#include "toolkit/menuitem.h"
#include "toolkit/menuview.h"
#include "toolkit/msprint.h"
#include "toolkit/tests/qt/screenfixture.h"
#include "values/container.h"

namespace qel {
namespace {

Container* realArrayOf(const std::vector<double>& v) {
    return Container::makeContainerWrapperFor(
        qdcCreateDouble1DArray(static_cast<std::int32_t>(v.size()), v.data()));
}

// The open view of a Y Plot with two traces, fed arrays as a run would feed them.
class GraphView : public ScreenDriverTest {
protected:
    void SetUp() override {
        ScreenDriverTest::SetUp();
        ASSERT_NE(driver, nullptr);
        graph.reset(static_cast<XYMonDev*>(XYMonDev::new_()));
        graph->changeGraphModeTo(rectangularMode, "Graph");
        graph->addDataInputAt(graph->nextInputName(), 1);
        graph->addDataInputAt(graph->nextInputName(), 2);
        graph->autoAutoScaleX(true)->autoAutoScaleY(true);
        view.reset(static_cast<XYGraphView*>(XYGraphView::new_()));
        view->model(graph.get());
        view->backgroundColorIndex(driver->allocColorByName("White"));
        view->outsideOrigin({0, 0});
        view->outsideExtent({320, 240});
        view->attachTo(driver);
    }
    void TearDown() override {
        view.reset();
        graph.reset();
        held.clear();
        ScreenDriverTest::TearDown();
    }
    // A sine and a half cosine, two markers near their crests and the delta marker.
    void runSinesWithMarkers() {
        std::vector<double> a, b;
        for (int i = 0; i <= 40; ++i) {
            a.push_back(std::sin(i * std::numbers::pi / 20));
            b.push_back(0.5 * std::cos(i * std::numbers::pi / 10));
        }
        run(a, b);
        view->showMarkers(3);
        XYDisplay* plot = view->xyDisplay();
        XYTrace* t = plot->traceNumber(0);
        plot->markerNumber(0)->moveToNearest({t->scaleXValue(5, true), t->scaleYValue(0.7, true)}, false);
        plot->markerNumber(1)->moveToNearest({t->scaleXValue(35, true), t->scaleYValue(-0.7, true)}, false);
    }
    // Both traces get a new array and the graph runs.
    void run(const std::vector<double>& a, const std::vector<double>& b) {
        held.emplace_back(realArrayOf(a));
        held.emplace_back(realArrayOf(b));
        graph->inputAt(1)->signal(held[held.size() - 2].get());
        graph->inputAt(2)->signal(held.back().get());
        int raised = 0;
        escGuard([&] { graph->execute(); }, [&](int code) { raised = code; });
        ASSERT_EQ(raised, 0);
        graph->inputAt(1)->signal(nullptr);
        graph->inputAt(2)->signal(nullptr);
    }

    Owned<XYMonDev> graph;
    Owned<XYGraphView> view;
    std::vector<Owned<Container>> held;
};

TEST_F(GraphView, FollowsItsGraphsTracesAndRescalesToNewData) {
    EXPECT_EQ(view->xyDisplay()->numTraces(), 2);
    std::vector<double> a, b;
    for (int i = 0; i < 50; ++i) {
        a.push_back(20 * std::sin(i * 0.2));
        b.push_back(i * 0.5 - 10);
    }
    run(a, b);
    XYGraticule* s = view->xyDisplay()->scaleNumber(0);
    EXPECT_EQ(s->domainMin(), 0);
    EXPECT_EQ(s->domainMax(), 50);
    EXPECT_LE(s->rangeMin(), -20);
    EXPECT_GE(s->rangeMax(), 20);
    EXPECT_EQ(view->xyDisplay()->traceNumber(1)->numPoints(), 50);
}

TEST_F(GraphView, ShowsTicLabelsALegendTwoMarkersAndTheirDelta) {
    runSinesWithMarkers();
    EXPECT_EQ(view->markerReadout(0), "x: 5   y: 0.7071");
    EXPECT_EQ(view->markerReadout(1), "x: 35   y: -0.7071");
    EXPECT_EQ(view->markerReadout(2), "x: -30   y: 1.414");
    view->display();
    auto* image = static_cast<QImage*>(driver->getImage(view.get()));
    const QImage picture = image->convertToFormat(QImage::Format_RGB32);
    driver->freeInternalImage(image);
    expectGoldenPicture(picture, {}, "xygraphview.png");
}

// A copy (a panel's) draws what the original draws: scales, traces, legend, markers and
// their readouts, each part its own.
TEST_F(GraphView, ACopyDrawsWhatTheOriginalDraws) {
    runSinesWithMarkers();
    const auto picture = [&](XYGraphView* v) {
        v->display();
        auto* image = static_cast<QImage*>(driver->getImage(v));
        const QImage shown = image->convertToFormat(QImage::Format_RGB32);
        driver->freeInternalImage(image);
        return shown;
    };
    const QImage original = picture(view.get());
    Owned<XYGraphView> twin(static_cast<XYGraphView*>(view->copy()));
    view->removeFromSuperView();
    view.reset();
    twin->attachTo(driver);
    EXPECT_EQ(twin->markerReadout(2), "x: -30   y: 1.414");
    EXPECT_TRUE(picture(twin.get()) == original);
    run({1, 2, 3}, {4, 5, 6});
    EXPECT_EQ(twin->xyDisplay()->traceNumber(0)->numPoints(), 3) << "the copy follows the graph's new data";
}

// The menu's commands reach the view: every entry names a command the view answers,
// and the partial auto-scales and the marker centring show only where they apply.
TEST_F(GraphView, ItsMenuOffersWhatAppliesToTheGraph) {
    Owned<MenuView> menu(view->defaultMenu());
    MenuView* autoScale = menu->subMenuViewAt(0);
    ASSERT_NE(autoScale, nullptr);
    EXPECT_TRUE(autoScale->itemAt(1)->isVisible());
    MenuItem* center = menu->itemAt(3);
    ASSERT_NE(center, nullptr);
    EXPECT_FALSE(center->isVisible());
    view->showMarkers(1);
    EXPECT_TRUE(center->isVisible());
    view->xyDisplay()->graphType(polarGraph);
    EXPECT_FALSE(autoScale->itemAt(1)->isVisible());
    EXPECT_FALSE(autoScale->itemAt(2)->isVisible());
    for (const char* command : {"autoScale", "zoomOut2", "zoomOut100", "clear", "nextTrace", "homeMarkers"})
        EXPECT_TRUE(view->respondsTo(command)) << command;
}

// A right-hand scale draws a strip of its own beside the plot, as tall as the plot: its
// frame side with the end stubs, its tic marks, and in a cartesian graph its tic labels
// right of the strip, inside the view; a polar graph draws the strip too.
TEST_F(GraphView, ARightHandScaleDrawsItsOwnStripBesideThePlot) {
    const auto shown = [&] {
        view->display();
        auto* image = static_cast<QImage*>(driver->getImage(view.get()));
        const QImage picture = image->convertToFormat(QImage::Format_RGB32);
        driver->freeInternalImage(image);
        return picture;
    };
    const auto ink = [](const QImage& p, int x, int y) { return qGray(p.pixel(x, y)) < 128; };
    for (const bool polar : {false, true}) {
        SCOPED_TRACE(polar ? "polar" : "cartesian");
        // The scale's parts take the form of the graph type it is added in.
        if (polar) {
            view->removeFromSuperView();
            view.reset(static_cast<XYGraphView*>(XYGraphView::new_()));
            view->model(graph.get());
            view->backgroundColorIndex(driver->allocColorByName("White"));
            view->xyDisplay()->graphType(polarGraph);
            view->outsideOrigin({0, 0});
            view->outsideExtent({320, 240});
            view->attachTo(driver);
        }
        view->addScale();
        view->displayMode(63);
        XYDisplay* plot = view->xyDisplay();
        XYGraticule* s = plot->scaleNumber(1);
        const PackedPoint p = plot->outsideOrigin(), pe = plot->outsideExtent();
        EXPECT_EQ(s->origin(), PackedPoint(p.x() + pe.x() + 2, p.y()));
        EXPECT_EQ(s->extent(), PackedPoint(XYGraticule::defaultExtent().x(), pe.y()));
        const QImage picture = shown();
        // The driver leaves out a line's end pixel: the bottom-right corner stays blank.
        const PackedPoint o = s->origin(), c = o + s->extent() - PackedPoint(1, 1);
        for (int y = o.y(); y < c.y(); ++y) ASSERT_TRUE(ink(picture, c.x(), y)) << "frame side, row " << y;
        for (int x = c.x() - s->majorTicSize() + 1; x < c.x(); ++x) {
            EXPECT_TRUE(ink(picture, x, o.y())) << "top stub, column " << x;
            EXPECT_TRUE(ink(picture, x, c.y())) << "bottom stub, column " << x;
        }
        int marks = 0;
        for (int y = o.y() + 1; y < c.y(); ++y) marks += ink(picture, c.x() - 2, y);
        EXPECT_GT(marks, 2) << "tic marks run inward from the frame side";
        if (polar) continue;
        // The labels stand right of the strip and end before the view's border.
        int labelRight = 0;
        for (int y = o.y(); y <= c.y(); ++y)
            for (int x = c.x() + 1; x < picture.width() - 2; ++x)
                if (ink(picture, x, y)) labelRight = std::max(labelRight, x);
        EXPECT_GT(labelRight, c.x() + 1);
        EXPECT_LT(labelRight, picture.width() - 2 - 1) << "the widest label is cut by the view's edge";
    }
}

TEST_F(GraphView, PrintsToAPdfPageAndComesBackToTheScreen) {
    TempFolder out;
    MSPrint::printerChoice.outputFile = out.file("graph.pdf");
    std::vector<double> a, b;
    for (int i = 0; i <= 40; ++i) {
        a.push_back(std::sin(i * std::numbers::pi / 20));
        b.push_back(0.5 * std::cos(i * std::numbers::pi / 10));
    }
    run(a, b);
    view->plotObject();
    MSPrint::printerChoice = {};
    EXPECT_EQ(currentDispDriver, driver);
    EXPECT_EQ(view->superView(), driver);
    EXPECT_EQ(view->outsideOrigin(), PackedPoint(0, 0));
    EXPECT_EQ(view->outsideExtent(), PackedPoint(320, 240));
    std::ifstream in(out.file("graph.pdf"), std::ios::binary);
    const std::string pdf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(pdf.size(), 1000u);
    EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
}

}  // namespace
}  // namespace qel
