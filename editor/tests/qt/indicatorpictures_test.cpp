#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/pindicators.h"
#include "editor/tests/qt/goldenpicture.h"
#include "kinds/coloralarm.h"
#include "kinds/meter.h"
#include "kinds/thermometer.h"
#include "model/inputterm.h"
#include "runtime/classrecord.h"
#include "runtime/collection.h"
#include "runtime/owned.h"
#include "toolkit/dispdriver.h"
#include "toolkit/tests/qt/screenfixture.h"
#include "toolkit/ticmarks.h"
#include "values/real.h"

namespace qel {

// A white board the indicators of one picture stand on, side by side or one above another.
class IndicatorBoard : public View {
    QEL_CLASS(IndicatorBoard, View)
public:
    void displayView(DispDriver& d, Region* clip) override {
        d.fillColorIndexAtSizeRuleClipBy(d.allocColorByRGB(255, 255, 255), origin(), extent(), 3, clip);
    }
};
QEL_DEFINE_CLASS(IndicatorBoard, nullptr);

namespace {

// Each indicator of a picture at a value along its scale: the scale's minimum (no fill),
// inside each zone, and beyond the maximum (drawn as the maximum).
class IndicatorPictures : public ScreenDriverTest {
protected:
    void TearDown() override {
        for (View* v : views) v->free();
        for (NPortDevice* m : models) m->free();
        ScreenDriverTest::TearDown();
    }
    // The model showing v, with its Data input.
    template <class K>
    K* model(double v) {
        auto* m = static_cast<K*>(K::new_());
        m->addInput()->name("Data");
        Owned<Real> value(static_cast<Real*>(Real::new_())->realValue(v));
        m->inputAt(1)->signal(value.get());
        m->execute();
        m->inputAt(1)->signal(nullptr);
        models.push_back(m);
        return m;
    }
    template <class V>
    V* view(NPortDevice* m) {
        auto* v = static_cast<V*>(V::new_());
        v->backgroundColorIndex(driver->allocColorByName("Object"));
        v->foregroundColorIndex(driver->allocColorByName("Black"));
        v->model(m);
        views.push_back(v);
        return v;
    }
    // The views in a row (or a column), each of the extent, on one board, against the golden.
    void expectBoard(const std::vector<PIndicator*>& row, PackedPoint extent, bool across, const char* file) {
        Owned<IndicatorBoard> board(static_cast<IndicatorBoard*>(IndicatorBoard::new_()));
        const int n = int(row.size());
        board->outsideOrigin({0, 0});
        board->outsideExtent(across ? PackedPoint((extent.x() + 4) * n, extent.y() + 8)
                                    : PackedPoint(extent.x() + 8, (extent.y() + 4) * n));
        board->attachTo(driver);
        for (int i = 0; i < n; ++i) {
            row[std::size_t(i)]->outsideOrigin(across ? PackedPoint(4 + i * (extent.x() + 4), 4)
                                                      : PackedPoint(4, 4 + i * (extent.y() + 4)));
            row[std::size_t(i)]->outsideExtent(extent);
            row[std::size_t(i)]->attachTo(board.get());
        }
        expectGoldenPictureOf(driver, board.get(), file);
        for (PIndicator* v : row) v->removeFromSuperView();
        board->removeFromSuperView();
    }
    std::vector<View*> views;
    std::vector<NPortDevice*> models;
};

// Limits 33 and 66 on 0 to 100: 0 fills nothing, 20 low, 50 low and mid, 90 all three
// zones, 150 all three to the top.
TEST_F(IndicatorPictures, BarsFillZoneByZoneInBothOrientations) {
    ASSERT_NE(driver, nullptr);
    struct Case {
        const char* kind;
        bool vertical;
        const char* file;
    };
    const Case cases[] = {{"Thermometer", true, "thermometervertical.png"}, {"Thermometer", false, "thermometerhorizontal.png"},
                          {"FillBar", true, "fillbarvertical.png"},         {"FillBar", false, "fillbarhorizontal.png"},
                          {"Tank", true, "tankvertical.png"},               {"Tank", false, "tankhorizontal.png"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::vector<PIndicator*> row;
        for (double v : {0.0, 20.0, 50.0, 90.0, 150.0}) {
            Thermometer* m = model<Thermometer>(v);
            m->lowSplitValue(33)->highSplitValue(66);
            PIndicator* view = nullptr;
            if (std::string(c.kind) == "Thermometer") view = this->view<PThermometer>(m);
            if (std::string(c.kind) == "FillBar") view = this->view<PFillBar>(m);
            if (std::string(c.kind) == "Tank") view = this->view<PTank>(m);
            if (!c.vertical) view->makeHorizontal();
            row.push_back(view);
        }
        expectBoard(row, c.vertical ? PackedPoint(90, 180) : PackedPoint(220, 70), c.vertical, c.file);
    }
}

// Where two pictures of a view at o differ, in the screen's coordinates.
std::string differingPixels(const QImage& a, const QImage& b, PackedPoint o) {
    std::string where;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) where += " (" + std::to_string(o.x() + x) + "," + std::to_string(o.y() + y) + ")";
    return where;
}

// A value moved in place, or limits moved by their pins, are drawn straight onto the
// screen over what was there: the bar must end up as a whole redraw draws it, falling or
// rising, across zones, by less than a pixel, and with the zone the scale begins in
// changed under the tank's base and the thermometer's bulb.
TEST_F(IndicatorPictures, AMovedValueOrLimitLeavesTheBarAsAWholeRedrawDrawsIt) {
    ASSERT_NE(driver, nullptr);
    struct Move {
        double from, to, low;
    };
    const Move moves[] = {{80, 30, 33}, {30.6, 80.4, 33}, {150, 0, 33}, {0, 100, 33},
                          {66.2, 65.7, 33}, {20, 20.3, 33}, {-5, 50, 33}, {50, 50, -10}, {90, 40, 50}};
    for (const char* kind : {"Thermometer", "FillBar", "Tank"})
        for (const bool vertical : {true, false})
            for (const Move& c : moves) {
                SCOPED_TRACE(std::string(kind) + (vertical ? " vertical " : " horizontal ") + std::to_string(c.from) +
                             " to " + std::to_string(c.to) + " low " + std::to_string(c.low));
                Thermometer* m = model<Thermometer>(c.from);
                m->lowSplitValue(33)->highSplitValue(66);
                m->addControlInputNamedAt("Low Limit", 2);
                PIndicator* v = nullptr;
                if (std::string(kind) == "Thermometer") v = view<PThermometer>(m);
                if (std::string(kind) == "FillBar") v = view<PFillBar>(m);
                if (std::string(kind) == "Tank") v = view<PTank>(m);
                if (!vertical) v->makeHorizontal();
                v->outsideOrigin({10, 10});
                v->outsideExtent(vertical ? PackedPoint(90, 180) : PackedPoint(220, 70));
                v->attachTo(driver);
                driver->clearErasedFlag();
                v->display();
                Owned<Real> value(static_cast<Real*>(Real::new_())->realValue(c.to));
                m->inputAt(1)->signal(value.get());
                m->execute();
                m->inputAt(1)->signal(nullptr);
                if (c.low != 33) {
                    Owned<Real> low(static_cast<Real*>(Real::new_())->realValue(c.low));
                    m->inputTagged("Low Limit")->signal(low.get());
                    m->setlowSplit();
                }
                const QRect area(v->origin().x(), v->origin().y(), v->extent().x(), v->extent().y());
                const QImage moved = screen().copy(area);
                v->display();
                EXPECT_EQ(differingPixels(moved, screen().copy(area), v->origin()), "");
                v->removeFromSuperView();
            }
}

// The template's sub-ranges nested on -1 to 1: the needle at the minimum, in the third
// (low colour), the second and the first sub-range, and past the maximum; the range's
// fields in the top corners, the read-out at the bottom.
TEST_F(IndicatorPictures, MeterNeedleOverItsBands) {
    ASSERT_NE(driver, nullptr);
    struct Case {
        bool vertical;
        const char* file;
    };
    for (const Case& c : {Case{false, "meters.png"}, Case{true, "metersvertical.png"}}) {
        SCOPED_TRACE(c.file);
        std::vector<PIndicator*> row;
        for (double v : {-1.0, 0.0, 0.65, -0.9, 3.0}) {
            Meter* m = model<Meter>(v);
            const double lo = -1, hi = 1;
            m->setRange(&lo, &hi);
            m->setSubRange(0, -1, 1)->setSubRange(1, -0.8, 0.8)->setSubRange(2, -0.5, 0.5);
            auto* view = this->view<PUmeter>(m);
            if (c.vertical) view->makeVertical();
            view->showTics(true);
            row.push_back(view);
        }
        // A horizontal meter a little larger than its default, a vertical one at its default.
        expectBoard(row, c.vertical ? row[0]->defaultExtent() : PackedPoint(160, 120), true, c.file);
    }
}

// Limits 0.33 and 0.66: each zone's lamp with its text, round and rectangular, with and
// without the read-out.
TEST_F(IndicatorPictures, ColorAlarmLampsInEachZone) {
    ASSERT_NE(driver, nullptr);
    std::vector<PIndicator*> row;
    struct Case {
        double v;
        bool round, brief;
    };
    for (const Case& c : {Case{0.1, true, false}, Case{0.5, true, false}, Case{0.7, true, true}, Case{0.7, false, false}}) {
        auto* m = model<ColorAlarm>(c.v);
        m->lowTextStr("Cold")->midTextStr("Warm")->hiTextStr("Hot");
        auto* view = this->view<PColorAlarm>(m);
        view->isRound(c.round)->brief(c.brief);
        row.push_back(view);
    }
    expectBoard(row, {75, 75}, true, "coloralarms.png");
}

}  // namespace
}  // namespace qel
