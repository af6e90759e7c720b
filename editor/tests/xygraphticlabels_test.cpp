#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/tests/graphviewtesting.h"
#include "editor/xydisplay.h"
#include "editor/xygraticule.h"
#include "toolkit/tests/recordingdriver.h"

namespace qel {
namespace {

// The tic labels beside the plot, as the driver was asked to write them.
class GraphTicLabels : public GraphViewTest {
protected:
    enum Axis { xAxis, yAxis, rightAxis };
    using Written = RecordingDriver::Written;

    // The labels of one axis in the order drawn: below the plot, left of it or right of it.
    std::vector<Written> labelsOf(XYGraphView* v, Axis axis) {
        driver->takeLog();
        v->display();
        const PackedPoint o = v->xyDisplay()->outsideOrigin(), c = o + v->xyDisplay()->outsideExtent();
        std::vector<Written> labels;
        for (const Written& w : RecordingDriver::textsWritten(driver->takeLog())) {
            const bool below = w.at.y() >= c.y(), left = w.at.x() < o.x(), right = w.at.x() >= c.x();
            if (axis == xAxis ? below : axis == yAxis ? left && !below : right && !below) labels.push_back(w);
        }
        return labels;
    }
    // A graph of kind mode with two scales, one axis of them set to min..max, showing only
    // its tic labels.
    XYGraphView* shownView(GraphMode mode, Axis axis, double min, double max, bool log) {
        XYGraphView* v = view(mode, 2);
        v->attachTo(driver);
        XYGraticule* s = v->xyDisplay()->scaleNumber(axis == rightAxis ? 1 : 0);
        const std::int16_t map = log ? logMap : linearMap;
        // Six decades, so that the switch to logarithmic keeps the minimum.
        if (axis == xAxis)
            s->domainLogCycles(6)->mapDomain(min, max, 6, map);
        else
            s->rangeLogCycles(6)->mapRange(min, max, 6, map);
        v->displayMode(XYGraphView::showTicLabels);
        return v;
    }
    static std::vector<std::string> textsOf(const std::vector<Written>& labels) {
        std::vector<std::string> texts;
        for (const Written& w : labels) texts.push_back(w.text);
        return texts;
    }
    // The recording driver's text: 8 pixels a byte, lines 13 high of which the last 2 are
    // leading, which a label may share with the next.
    static bool overlap(const Written& a, const Written& b) {
        const auto width = [](const Written& w) { return 8 * static_cast<int>(w.text.size()); };
        return a.at.x() < b.at.x() + width(b) && b.at.x() < a.at.x() + width(a) && a.at.y() < b.at.y() + 11 &&
               b.at.y() < a.at.y() + 11;
    }
};

// Every scale without a format of its own labels its tics as the shared number format
// writes them ("0.2n", "-20m", "12k", not "2e-10" or "12000"), on every kind of graph.
TEST_F(GraphTicLabels, ScalesLabelInTheSharedFormat) {
    struct Case {
        Axis axis;
        double min, max;
        bool log;
        std::vector<std::string> labels;
    };
    const Case cases[] = {
        {xAxis, 0, 1e-9, false, {"0", "1n", "0.2n", "0.6n"}},
        {xAxis, -0.1, 0.1, false, {"-100m", "100m", "-20m", "20m"}},
        // Either side of zero alike: -0.1 is not a step sum a hair under it.
        {xAxis, -0.5, 0.5, false, {"-0.5", "0.5", "-100m", "0.3"}},
        {yAxis, -0.5, 0.5, false, {"-0.5", "0.5", "-0.4", "-0.3", "-0.2", "-100m", "0", "100m", "0.2", "0.3", "0.4"}},
        {xAxis, 0, 20000, false, {"0", "20k", "4000", "12k", "16k"}},
        {xAxis, 1, 1e6, true, {"1", "1M", "100", "10k"}},
        {yAxis, 0, 1e-9, false, {"0", "1n", "100p", "0.2n", "0.3n", "0.4n", "0.5n", "0.6n", "0.7n", "0.8n", "0.9n"}},
        {yAxis, -0.1, 0.1, false, {"-100m", "100m", "-80m", "-60m", "-40m", "-20m", "0", "20m", "40m", "60m", "80m"}},
        {yAxis, 1, 1e6, true, {"1", "1M", "10", "100", "1000", "10k", "100k"}},
        {rightAxis, 0, 20000, false, {"0", "20k", "2000", "4000", "6000", "8000", "10k", "12k", "14k", "16k", "18k"}},
    };
    for (GraphMode mode : {rectangularMode, timeMode, freqMagMode, stripMode})
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << " axis " << c.axis << " " << c.min << ".." << c.max);
            XYGraphView* v = shownView(mode, c.axis, c.min, c.max, c.log);
            EXPECT_EQ(textsOf(labelsOf(v, c.axis)), c.labels);
        }
}

// However narrow or short the graph, and however much wider the negative labels are than
// the positive ones, no tic label runs into another, on an axis either way round.
TEST_F(GraphTicLabels, LabelsStayClearOfEachOtherAtEverySize) {
    struct Case {
        Axis axis;
        double min, max;
        bool log;
    };
    const Case cases[] = {
        {xAxis, -0.5, 0.5, false}, {xAxis, 0.5, -0.5, false}, {xAxis, 0, 1e-9, false},
        {xAxis, 0, 20000, false},  {xAxis, 1, 1e6, true},     {yAxis, -1, 0.5, false},
        {yAxis, 0.5, -0.5, false}, {yAxis, 1, 1e6, true},     {rightAxis, -0.5, 0.5, false},
    };
    for (const Case& c : cases) {
        XYGraphView* v = shownView(rectangularMode, c.axis, c.min, c.max, c.log);
        for (int w = 200; w <= 520; w += 4) {
            SCOPED_TRACE(testing::Message() << "axis " << c.axis << " " << c.min << ".." << c.max << " width " << w);
            v->outsideExtent({w, w * 3 / 4});
            v->displayMode(XYGraphView::showTicLabels);
            const std::vector<Written> labels = labelsOf(v, c.axis);
            // Both ends are labelled once the plot has room for the two labels side by side;
            // on a narrower one the minimum's label alone stands.
            const PackedPoint plot = v->xyDisplay()->outsideExtent();
            EXPECT_GE(labels.size(), (c.axis == xAxis ? plot.x() : plot.y()) >= 64 ? 2u : 1u);
            for (std::size_t i = 0; i < labels.size(); ++i)
                for (std::size_t k = i + 1; k < labels.size(); ++k)
                    EXPECT_FALSE(overlap(labels[i], labels[k])) << labels[i].text << " " << labels[k].text;
        }
    }
}

}  // namespace
}  // namespace qel
