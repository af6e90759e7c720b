#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "editor/tests/qt/goldenpicture.h"
#include "editor/xydisplay.h"
#include "editor/xygraticule.h"
#include "editor/xymarker.h"
#include "editor/xytrace.h"
#include "kinds/tracecurve.h"
#include "runtime/owned.h"
#include "toolkit/tests/qt/screenfixture.h"
#include "values/formatter.h"

namespace qel {
namespace {

constexpr double pi = std::numbers::pi;

// Curves a test fills: one X and one Y curve per trace.
class Curves : public XYTraceModel {
public:
    ~Curves() override {
        for (auto& t : xs_) delete t[0];
        for (auto& t : ys_) delete t[0];
    }
    int add(const std::vector<double>& x, const std::vector<double>& y) {
        xs_.push_back({new TraceCurve});
        ys_.push_back({new TraceCurve});
        for (double v : x) xs_.back()[0]->append(v);
        for (double v : y) ys_.back()[0]->append(v);
        return static_cast<int>(xs_.size()) - 1;
    }
    const std::vector<TraceCurve*>& xmodelForTrace(int t) override { return xs_.at(static_cast<std::size_t>(t)); }
    const std::vector<TraceCurve*>& ymodelForTrace(int t) override { return ys_.at(static_cast<std::size_t>(t)); }

private:
    std::vector<std::vector<TraceCurve*>> xs_, ys_;
};

std::vector<double> sampled(int n, double (*f)(double), double from, double to) {
    std::vector<double> v(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) v[static_cast<std::size_t>(i)] = f(from + (to - from) * i / (n - 1));
    return v;
}

class GraphPictures : public ScreenDriverTest {
protected:
    void SetUp() override {
        ScreenDriverTest::SetUp();
        ASSERT_NE(driver, nullptr);
        plot.reset(XYDisplay::new_());
        plot->outsideOrigin({0, 0});
        plot->outsideExtent({240, 180});
        plot->attachTo(driver);
    }
    void TearDown() override {
        plot.reset();
        ScreenDriverTest::TearDown();
    }
    QImage picture() {
        auto* image = static_cast<QImage*>(driver->getImage(plot.get()));
        QImage copy = image->convertToFormat(QImage::Format_RGB32);
        driver->freeInternalImage(image);
        return copy;
    }
    void expectPicture(const char* file) { expectGoldenPicture(picture(), {}, file); }

    Owned<XYDisplay> plot;
    Curves curves;
};

TEST_F(GraphPictures, AYPlotOfASineOnAGrid) {
    std::vector<double> x = sampled(200, [](double v) { return v; }, 0, 1);
    plot->addTraceWithModel(&curves);
    curves.add(x, sampled(200, [](double v) { return std::sin(2 * pi * 2 * v); }, 0, 1));
    plot->gridType(gridLines);
    plot->autoScale();
    EXPECT_EQ(plot->scaleNumber(0)->rangeMin(), -1);
    EXPECT_EQ(plot->scaleNumber(0)->rangeMax(), 1);
    plot->display();
    expectPicture("xysine.png");
}

TEST_F(GraphPictures, AnXVsYLissajousFigure) {
    plot->addTraceWithModel(&curves);
    curves.add(sampled(400, [](double t) { return std::sin(3 * t); }, 0, 2 * pi),
               sampled(400, [](double t) { return std::sin(2 * t); }, 0, 2 * pi));
    plot->gridType(gridAxis);
    plot->autoScale();
    plot->display();
    expectPicture("xylissajous.png");
}

TEST_F(GraphPictures, ASpectrumOnALogarithmicFrequencyAxis) {
    plot->addTraceWithModel(&curves);
    // A first-order low pass from 10 Hz to 100 kHz, corner at 1 kHz, in dB.
    std::vector<double> f, db;
    for (int i = 0; i <= 400; ++i) {
        f.push_back(std::pow(10.0, 1 + 4.0 * i / 400));
        db.push_back(-10 * std::log10(1 + std::pow(f.back() / 1000, 2)));
    }
    curves.add(f, db);
    plot->gridType(gridLines);
    XYGraticule* s = plot->scaleNumber(0);
    s->mapDomain(10, 100000, 4, logMap);
    s->mapRange(-45, 5);
    EXPECT_EQ(s->domain().map, logMap);
    plot->display();
    expectPicture("xylowpass.png");
}

TEST_F(GraphPictures, APolarPlotWithRingsAndSpokes) {
    plot->graphType(polarGraph);
    plot->gridType(gridLines);
    plot->addTraceWithModel(&curves);
    // A three-leaved rose r = cos 3t.
    std::vector<double> x, y;
    for (int i = 0; i <= 360; ++i) {
        const double t = pi * i / 360, r = std::cos(3 * t);
        x.push_back(r * std::cos(t));
        y.push_back(r * std::sin(t));
    }
    curves.add(x, y);
    plot->autoScale();
    plot->display();
    expectPicture("xypolar.png");
}

TEST_F(GraphPictures, ASmithChartWithAnImpedanceSweep) {
    plot->graphType(polarGraph);
    plot->gridType(gridSmith);
    plot->scaleNumber(0)->polarAutoScaleRadius(1);
    plot->addTraceWithModel(&curves);
    // Reflection of a series R-L from 0 to 3 ohms of reactance on 1 ohm: Γ = (z-1)/(z+1).
    std::vector<double> x, y;
    for (int i = 0; i <= 100; ++i) {
        const double r = 0.5, xi = 3.0 * i / 100;
        const double den = (r + 1) * (r + 1) + xi * xi;
        x.push_back((r * r - 1 + xi * xi) / den);
        y.push_back(2 * xi / den);
    }
    curves.add(x, y);
    plot->display();
    expectPicture("xysmith.png");
    // The matched point of the chart reads as the reference impedance.
    EXPECT_DOUBLE_EQ(plot->scaleNumber(0)->userRealFromXY(0, 0), 1);
    EXPECT_DOUBLE_EQ(plot->scaleNumber(0)->userImaginaryFromXY(0, 0.5), 0.8);
}

TEST_F(GraphPictures, TwoMarkersAndTheirDeltaReadout) {
    plot->addTraceWithModel(&curves);
    curves.add(sampled(101, [](double v) { return v; }, 0, 10), sampled(101, [](double v) { return v * v; }, 0, 10));
    plot->gridType(gridLines);
    plot->autoScale();
    plot->enableMarker(0);
    plot->enableMarker(1);
    XYMarker* m0 = plot->markerNumber(0);
    XYMarker* m1 = plot->markerNumber(1);
    XYTrace* t = plot->traceNumber(0);
    m0->moveToNearest({t->scaleXValue(8, true), t->scaleYValue(64, true)}, false);
    m1->moveToNearest({t->scaleXValue(3, true), t->scaleYValue(9, true)}, false);
    EXPECT_DOUBLE_EQ(m0->domainValue(), 8);
    EXPECT_DOUBLE_EQ(m1->rangeValue(), 9);
    XYMarker* delta = plot->markerNumber(2);
    EXPECT_DOUBLE_EQ(delta->domainValue(), 5);
    EXPECT_DOUBLE_EQ(delta->rangeValue(), 55);
    EXPECT_EQ(delta->readout(), "x: 5   y: 55");
    plot->display();
    expectPicture("xymarkers.png");
}

// Time stamps an hour and a half apart read as a delta time, but only when both
// markers' scales show time stamps; a scale that shows numbers keeps the plain difference.
TEST_F(GraphPictures, TheDeltaOfTwoTimeStampsReadsAsADeltaTime) {
    plot->addTraceWithModel(&curves);
    plot->addTraceWithModel(&curves);
    const double t0 = 3.5e9;
    curves.add({t0, t0 + 5400}, {1, 2});
    curves.add({t0, t0 + 5400}, {4, 8});
    plot->forTraceUseScaleNumber(1, plot->addScaleNumber());
    Formatter* stamps = Formatter::new_();
    stamps->realNotation(Formatter::timeStamp);
    plot->scaleNumber(0)->domainFormatter(stamps);
    plot->autoScale();
    plot->enableMarker(0);
    plot->enableMarker(1);
    XYMarker* m0 = plot->markerNumber(0);
    XYMarker* m1 = plot->markerNumber(1);
    XYMarker* delta = plot->markerNumber(2);
    const auto placeOn = [&](int trace) {
        plot->forMarkerUseTraceNumber(0, 0);
        plot->forMarkerUseTraceNumber(1, trace);
        plot->updateMarkerFormatters();
        XYTrace* t = plot->traceNumber(0);
        m0->moveToNearest({t->scaleXValue(t0 + 5400, true), t->scaleYValue(2, true)}, false);
        m1->moveToNearest({t->scaleXValue(t0, true), t->scaleYValue(1, true)}, false);
    };
    placeOn(0);
    EXPECT_DOUBLE_EQ(delta->domainValue(), 5400);
    EXPECT_EQ(delta->readout(), "x: 1:30:00   y: 1");
    placeOn(1);
    EXPECT_EQ(delta->readout(), "x: 5400   y: -2") << "marker 1's scale shows numbers";
}

// A curve of many points per column shape by shape. Drawn through its columns it must
// colour the pixels that joining every point colours, after a zoom too (the columns found
// again at another scale) and after more points arrived. Qt's rasteriser settles a few
// pixels at the ends of links by the links' order and direction, so a handful may differ
// among thousands; a missing join or a wrong span differs by far more.
struct ManyPoints {
    const char* name;
    double (*x)(int i, int n);
    double (*y)(int i, int n);
};

double lcg(int i) { return static_cast<double>((static_cast<unsigned>(i) * 1103515245u + 12345u) >> 8 & 0xffff) / 65536; }

const ManyPoints manyPoints[] = {
    {"damped sine", [](int i, int n) { return double(i) / n; },
     [](int i, int n) { return std::sin(i * 0.37) * std::exp(-3.0 * i / n); }},
    {"noise in a band", [](int i, int n) { return double(i) / n; }, [](int i, int) { return lcg(i); }},
    // Steps: a column's span and the next one's do not meet, so the joins are drawn.
    {"square wave", [](int i, int n) { return double(i) / n; }, [](int i, int) { return (i / 1500) % 2 + 0.01 * lcg(i); }},
    // Clusters of points with empty columns between them.
    {"clusters", [](int i, int) { return (i / 1000) * 0.05 + 0.0001 * lcg(i); }, [](int i, int) { return lcg(i); }},
    // X going back and forth: runs on a column are not one stretch of the curve.
    {"back and forth", [](int i, int n) { return std::abs(std::fmod(8.0 * i / n, 2.0) - 1); },
     [](int i, int n) { return std::sin(20.0 * i / n) + 0.2 * lcg(i); }},
    {"gaps of NaN", [](int i, int n) { return i % 4001 == 7 ? std::nan("") : double(i) / n; },
     [](int i, int n) { return i % 2999 == 5 ? std::nan("") : std::cos(9.0 * i / n); }},
};

TEST_F(GraphPictures, ATraceWithManyPointsPerColumnDrawsAsEveryPoint) {
    const int n = 60000;
    // The trace drawn on the screen as the plot draws it, then every point joined by the
    // driver in one polyline on a clean screen: the pixels that differ, and the ink.
    const auto differFromEveryPoint = [&](XYDisplay* graph, int* ink) {
        XYTrace* t = graph->traceNumber(0);
        const auto clean = [&] { driver->fillColorIndexAtSizeRule(graph->backgroundColorIndex(), {0, 0}, {320, 240}, 3); };
        clean();
        t->displayClipBy(*driver, nullptr);
        const QImage columns = screen().copy();
        clean();
        const std::vector<PackedPoint> points = t->segments()[0];
        driver->lockSize(t->origin(), t->extent());
        driver->drawTraceCountColorIndexLineTypeRule(points.data(), static_cast<int>(points.size()), t->colorIndex(), 1, 3);
        driver->unlock();
        const QImage& every = screen();
        int differ = 0;
        *ink = 0;
        for (int y = 0; y < every.height(); ++y)
            for (int x = 0; x < every.width(); ++x) {
                differ += columns.pixel(x, y) != every.pixel(x, y);
                *ink += every.pixel(x, y) != every.pixel(0, 239);
            }
        return differ;
    };
    for (const ManyPoints& shape : manyPoints) {
        SCOPED_TRACE(shape.name);
        Curves data;
        Owned<XYDisplay> graph(XYDisplay::new_());
        graph->outsideOrigin({0, 0});
        graph->outsideExtent({240, 180});
        graph->attachTo(driver);
        plot.reset(graph.release());
        std::vector<double> x(static_cast<std::size_t>(n)), y(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) x[static_cast<std::size_t>(i)] = shape.x(i, n), y[static_cast<std::size_t>(i)] = shape.y(i, n);
        // The first two thirds, then the rest as more data arrive.
        const std::vector<double> x0(x.begin(), x.begin() + 2 * n / 3), y0(y.begin(), y.begin() + 2 * n / 3);
        plot->addTraceWithModel(&data);
        data.add(x0, y0);
        plot->autoScale();
        plot->display();
        TraceCurve* xs = data.xmodelForTrace(0)[0];
        TraceCurve* ys = data.ymodelForTrace(0)[0];
        for (int i = 2 * n / 3; i < n; ++i) xs->append(x[static_cast<std::size_t>(i)]), ys->append(y[static_cast<std::size_t>(i)]);
        plot->updateTraces(false);
        plot->autoScale();
        int ink = 0;
        EXPECT_LE(differFromEveryPoint(plot.get(), &ink), 8);
        EXPECT_GT(ink, 1000);
        plot->mapDomain(0.3, 0.55);
        EXPECT_LE(differFromEveryPoint(plot.get(), &ink), 8) << "zoomed in";
        EXPECT_GT(ink, 300) << "zoomed in";
        plot.reset();
    }
}

}  // namespace
}  // namespace qel
