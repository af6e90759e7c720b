#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "editor/cxfield.h"
#include "editor/pindicators.h"
#include "editor/tests/fieldtyping.h"
#include "editor/tests/frametesting.h"
#include "kinds/thermometer.h"
#include "model/inputterm.h"
#include "runtime/memstream.h"
#include "runtime/errors.h"
#include "runtime/owned.h"
#include "runtime/sctext.h"
#include "runtime/testsupport/raised.h"
#include "toolkit/tests/recordingdriver.h"
#include "toolkit/ticmarks.h"
#include "values/real.h"

namespace qel {
namespace {

// The bar kinds' views on a Thermometer model (0 to 100, limits 33 and 66), attached to
// the recording driver; models first, so that the views are freed before them.
class BarViewTest : public CautionFrameTest {
protected:
    Thermometer* bar() {
        auto* m = static_cast<Thermometer*>(Thermometer::new_());
        m->addInput()->name("Data");
        m->lowSplitValue(33)->highSplitValue(66);
        made.push_back(m);
        return m;
    }
    template <class V>
    V* view(Thermometer* m, PackedPoint extent) {
        return openView<V>(m, extent);
    }
    PBarIndicator* viewOfKind(const std::string& kind, Thermometer* m, PackedPoint extent) {
        if (kind == "Thermometer") return view<PThermometer>(m, extent);
        if (kind == "Tank") return view<PTank>(m, extent);
        return view<PFillBar>(m, extent);
    }
    static void show(Thermometer* m, double v) {
        Owned<Real> value(static_cast<Real*>(Real::new_())->realValue(v));
        m->inputAt(1)->signal(value.get());
        m->execute();
        m->inputAt(1)->signal(nullptr);
    }
};

// A view made much wider than high lies down, and stands up again when made much higher
// than wide; the Fill Bar turns at twice, the Thermometer at one and a half times; the
// Tank turns only when told.
TEST_F(BarViewTest, ABarTurnsToLieAlongItsLongerSide) {
    struct Case {
        const char* kind;
        bool vertical;
        PackedPoint extent;
        bool nowVertical;
    };
    const Case cases[] = {
        {"FillBar", true, {300, 100}, false},    {"FillBar", false, {100, 300}, true},
        {"FillBar", true, {150, 100}, true},     {"FillBar", true, {201, 100}, false},
        {"Thermometer", true, {300, 100}, false}, {"Thermometer", false, {100, 300}, true},
        {"Thermometer", true, {140, 100}, true},  {"Thermometer", true, {151, 100}, false},
        {"Tank", true, {300, 100}, true},         {"Tank", false, {100, 300}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + RecordingDriver::text(c.extent));
        PBarIndicator* v = viewOfKind(c.kind, bar(), {90, 180});
        if (!c.vertical) v->makeHorizontal(), v->outsideExtent({180, 90});
        ASSERT_EQ(v->isVertical(), c.vertical);
        v->outsideExtent(c.extent);
        EXPECT_EQ(v->isVertical(), c.nowVertical);
        EXPECT_EQ(v->ticMarks()->isVertical(), c.nowVertical);
        EXPECT_EQ(v->outsideExtent(), c.extent) << "turning keeps the size";
    }
}

// Every kind, at every size, lays its bar out inside the view with an even width, the
// fields at the bar's two ends and the scale as long as the bar; a view of no size keeps
// its places.
TEST_F(BarViewTest, TheBarTheFieldsAndTheScaleShareTheView) {
    for (const char* kind : {"FillBar", "Thermometer", "Tank"})
        for (const bool vertical : {true, false})
            for (int size = 130; size <= 330; size += 23) {
                const PackedPoint extent = vertical ? PackedPoint(size / 2 + 40, size) : PackedPoint(size, size / 3 + 50);
                SCOPED_TRACE(std::string(kind) + " " + RecordingDriver::text(extent));
                PBarIndicator* v = viewOfKind(kind, bar(), {90, 180});
                if (!vertical) v->makeHorizontal();
                v->outsideExtent(extent);
                ASSERT_EQ(v->isVertical(), vertical);
                EXPECT_EQ(v->barWidth() % 2, 0);
                EXPECT_GT(v->barLength(), 0);
                EXPECT_EQ(v->ticExtent().x(), vertical ? v->ticExtent().x() : v->barLength());
                EXPECT_EQ(v->ticExtent().y(), vertical ? v->barLength() : v->ticExtent().y());
                const PackedPoint o = v->origin(), s = v->barStart();
                const PackedPoint lo = v->minField()->outsideOrigin() - o, hi = v->maxField()->outsideOrigin() - o;
                const PackedPoint loSize = v->minField()->outsideExtent(), hiSize = v->maxField()->outsideExtent();
                if (vertical) {
                    // Each field is centred on its end of the bar, left of it.
                    EXPECT_EQ(lo.y() + loSize.y() / 2, s.y());
                    EXPECT_EQ(hi.y() + hiSize.y() / 2, s.y() - v->barLength());
                    EXPECT_LT(lo.x() + loSize.x(), s.x() - v->barWidth() / 2);
                    EXPECT_GE(v->readOutOrigin().y(), s.y());
                } else {
                    // The fields stand above the bar, the minimum's left of the maximum's.
                    EXPECT_LT(lo.y() + loSize.y(), s.y() - v->barWidth() / 2);
                    EXPECT_LT(lo.x(), hi.x());
                    EXPECT_GE(v->readOutOrigin().y(), s.y() + v->barWidth() / 2);
                }
                v->outsideExtent({0, 40});
                EXPECT_EQ(v->barStart(), s);
                EXPECT_EQ(v->minField()->outsideOrigin() - o, lo);
            }
}

// Lying down, the range fields stand over the ends of the scale's label row and show the
// end labels' numbers: no label is drawn where a field would cover it or part of it, at
// any width, also where the ends read wider than the fields' room ("-100m" by the bulb).
TEST_F(BarViewTest, NoScaleLabelHidesUnderARangeField) {
    struct Range {
        double min, max;
        bool log;
    };
    const Range ranges[] = {{0, 100, false}, {-0.1, 0.1, false}, {-3, 7, false}, {1, 1e6, true}};
    for (const char* kind : {"FillBar", "Thermometer", "Tank"})
        for (const Range& range : ranges) {
            int labels = 0;
            for (int width = 150; width <= 330; width += 15) {
                SCOPED_TRACE(std::string(kind) + " " + std::to_string(range.min) + " " + std::to_string(width));
                Thermometer* m = bar();
                m->range().set(range.min, range.max);
                PBarIndicator* v = viewOfKind(kind, m, {90, 180});
                v->isLogarithmic(range.log);
                v->makeHorizontal();
                v->brief(true);
                v->outsideExtent({width, 80});
                ASSERT_FALSE(v->isVertical());
                driver->takeLog();
                v->ticMarks()->drawTicMarksAt(*driver, v->origin(), v->ticExtent(), v->ticOrigin(),
                                              v->foregroundColorIndex(), nullptr);
                const int fontH = driver->heightOf(v->font());
                const auto apart = [fontH](PackedPoint o, PackedPoint e, int x, int y, int w) {
                    return x + w <= o.x() || x >= o.x() + e.x() || y + fontH <= o.y() || y >= o.y() + e.y();
                };
                std::vector<std::pair<PackedPoint, PackedPoint>> drawn;  // each label's place and size
                for (const auto& [label, at] : RecordingDriver::textsWritten(driver->takeLog())) {
                    ++labels;
                    const int x = at.x(), y = at.y();
                    const int w = driver->widthOfStringInFont(label.c_str(), v->font());
                    for (CXField* f : {v->minField(), v->maxField()})
                        EXPECT_TRUE(apart(f->outsideOrigin(), f->outsideExtent(), x, y, w)) << "'" << label << "' at " << x << "," << y;
                    for (const auto& [o, e] : drawn)
                        EXPECT_TRUE(apart(o, {e.x(), fontH}, x, y, w)) << "'" << label << "' over another label";
                    drawn.emplace_back(PackedPoint(x, y), PackedPoint(w, fontH));
                }
            }
            EXPECT_GT(labels, 0) << kind << " from " << range.min << ": a wide enough scale is labelled";
        }
}

// The fields show the model's ends and edit them in place; the scale follows. An end fed
// by a pin is read-only and borderless until the pin goes.
TEST_F(BarViewTest, TheRangesFieldsEditTheModelsEndsUntilAPinFeedsThem) {
    Thermometer* m = bar();
    auto* v = view<PFillBar>(m, {90, 180});
    ASSERT_NE(v->maxField(), nullptr);
    EXPECT_EQ(v->minField()->model(), m->range().minValContainer());
    EXPECT_EQ(v->maxField()->model(), m->range().maxValContainer());
    typeAndAccept(v->maxField(), "2*100");
    EXPECT_DOUBLE_EQ(m->range().max(), 200);
    EXPECT_DOUBLE_EQ(v->ticMarks()->getUpperLimit(), 200);
    EXPECT_TRUE(m->isModified());

    m->addControlInputNamedAt("Max Value", 2);
    EXPECT_EQ(v->maxFieldState(), PIndicator::EndState::disabled);
    EXPECT_EQ(v->maxField()->borderWidth(), 0);
    EXPECT_FALSE(v->maxField()->canTakeFocus());
    EXPECT_TRUE(v->minField()->canTakeFocus());
    m->disconnectAndDeleteInputTagged("Max Value");
    EXPECT_EQ(v->maxFieldState(), PIndicator::EndState::enabled);
    EXPECT_EQ(v->maxField()->borderWidth(), 2);
    EXPECT_TRUE(v->maxField()->canTakeFocus());
    EXPECT_TRUE(recording->cautions.empty());
}

// A value that moves in place repaints only the piece of the bar between the fill's old
// end and its new one, falling or rising, in either orientation.
TEST_F(BarViewTest, AMovedValueRedrawsOnlyThePieceOfTheFillBetweenItsEnds) {
    struct Case {
        const char* kind;
        bool vertical;
        double from, to;
    };
    const Case cases[] = {{"FillBar", true, 80, 30},      {"FillBar", false, 30, 80}, {"Thermometer", true, 20, 90},
                          {"Thermometer", false, 90, 50}, {"Tank", true, 150, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(c.from) + " to " + std::to_string(c.to));
        Thermometer* m = bar();
        PBarIndicator* v = viewOfKind(c.kind, m, c.vertical ? PackedPoint(90, 180) : PackedPoint(220, 70));
        if (!c.vertical) v->makeHorizontal(), v->outsideExtent({220, 70});
        v->brief(true);
        show(m, c.from);
        v->display();
        const PackedPoint old = v->fillEnd();
        driver->takeLog();
        show(m, c.to);
        const std::vector<std::string> log = driver->takeLog();
        EXPECT_DOUBLE_EQ(v->drawnValue(), std::min(c.to, 100.0));
        const PackedPoint now = v->fillEnd(), s = v->barStart(), o = v->origin();
        const int h = v->barWidth() / 2;
        PackedPoint at, size;
        if (c.vertical) {
            const int top = std::min(old.y(), now.y()), bottom = std::max(old.y(), now.y());
            at = o + PackedPoint(s.x() - h, top), size = {v->barWidth(), bottom - top + 1};
        } else {
            // A horizontal fill's end lies one past its last column.
            const int left = std::min(old.x(), now.x()) - 1, right = std::max(old.x(), now.x()) - 1;
            at = o + PackedPoint(left, s.y() - h), size = {right - left + 1, v->barWidth()};
        }
        EXPECT_FALSE(log.empty());
        EXPECT_EQ(RecordingDriver::filledOutside(log, at, size), std::vector<std::string>{}) << RecordingDriver::text(at);
    }
}

// Limits moved by their pins redraw what shows the zones (the fill, the tank's base, the
// thermometer's bulb) in the new colours, without the view's background, scale or walls
// (the read-out hidden, as it draws its own background and text).
TEST_F(BarViewTest, LimitsMovedByAPinRedrawOnlyWhatShowsTheZones) {
    struct Case {
        const char* kind;
        const char* starting;  // how the zone the scale begins in is drawn, "" for nothing
    };
    for (const Case& c : {Case{"FillBar", ""}, Case{"Thermometer", "fillArc"}, Case{"Tank", "line"}}) {
        SCOPED_TRACE(c.kind);
        Thermometer* m = bar();
        m->addControlInputNamedAt("Low Limit", 2);
        PBarIndicator* v = viewOfKind(c.kind, m, {90, 180});
        v->brief(true);
        show(m, 50);
        v->display();
        driver->takeLog();
        // Below the scale's minimum: the scale now begins in the mid zone.
        Owned<Real> low(static_cast<Real*>(Real::new_())->realValue(-10));
        m->inputTagged("Low Limit")->signal(low.get());
        m->setlowSplit();
        const std::vector<std::string> log = driver->takeLog();
        const std::string mid = " c" + std::to_string(v->midColor());
        const auto drawn = [&](const std::string& what, const std::string& colour) {
            return std::count_if(log.begin(), log.end(), [&](const std::string& l) {
                return l.starts_with(what) && l.find(colour) != std::string::npos;
            });
        };
        EXPECT_EQ(drawn("fill", " c" + std::to_string(v->backgroundColorIndex())), 0);
        EXPECT_EQ(drawn("text", ""), 0);
        EXPECT_GE(drawn("fill", mid), 1) << "the fill, all in the mid zone";
        EXPECT_EQ(drawn("fill", " c" + std::to_string(v->lowColor())), 0);
        if (*c.starting) {
            EXPECT_GT(drawn(c.starting, mid), 0);
        }
        EXPECT_EQ(drawn("line", " c" + std::to_string(v->highlightColorIndex())), 0) << "no wall";
    }
}

// A second view of the object (a panel's) has fields and a scale of its own over the same
// ends, an end fed by a pin read-only there too; either view goes without the other.
TEST_F(BarViewTest, ACopiedViewHasItsOwnFieldsAndScale) {
    for (const char* kind : {"FillBar", "Thermometer", "Tank"}) {
        SCOPED_TRACE(kind);
        Thermometer* m = bar();
        m->addControlInputNamedAt("Max Value", 2);
        PBarIndicator* v = viewOfKind(kind, m, {90, 180});
        auto* twin = static_cast<PBarIndicator*>(v->copy());
        ASSERT_NE(twin->maxField(), nullptr);
        EXPECT_NE(twin->maxField(), v->maxField());
        EXPECT_NE(twin->ticMarks(), v->ticMarks());
        EXPECT_EQ(twin->maxField()->superView(), twin);
        EXPECT_EQ(twin->minField()->model(), m->range().minValContainer());
        EXPECT_EQ(twin->maxFieldState(), PIndicator::EndState::disabled);
        EXPECT_EQ(twin->minFieldState(), PIndicator::EndState::enabled);
        twin->free();
        show(m, 40);
        EXPECT_EQ(v->drawnValue(), 40);
    }
}

// A logarithmic scale makes its ends usable; a scale read as logarithmic before the view
// has its model still makes the model refuse a bound below 0.
TEST_F(BarViewTest, ALogarithmicScaleKeepsItsEndsAboveZero) {
    struct Case {
        double min, max, newMin, newMax;
    };
    const Case cases[] = {{-5, 100, 1, 100}, {-5, -1, 0.1, 10}, {0, 0, 0, 0}, {7, 7, 0.07, 7},
                          {100, -5, 100, 1}, {-1, -5, 10, 0.1}, {2, 50, 2, 50}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.min) + " " + std::to_string(c.max));
        Thermometer* m = bar();
        m->setRange(&c.min, &c.max);
        auto* v = view<PFillBar>(m, {90, 180});
        v->isLogarithmic(true);
        EXPECT_DOUBLE_EQ(m->range().min(), c.newMin);
        EXPECT_DOUBLE_EQ(m->range().max(), c.newMax);
        EXPECT_DOUBLE_EQ(v->ticMarks()->getLowerLimit(), c.newMin);
    }

    Thermometer* m = bar();
    auto* v = static_cast<PFillBar*>(PFillBar::new_());
    made.push_back(v);
    Owned<MemStream> in(MemStream::new_()->readFromMemory(sc_strdup("(logDevice)\n")));
    v->getFrom(in.get());
    v->model(m);
    EXPECT_TRUE(m->range().isLogarithmic());
    m->addControlInputNamedAt("Min Value", 2);
    Owned<Real> negative(static_cast<Real*>(Real::new_())->realValue(-1));
    m->inputTagged("Min Value")->signal(negative.get());
    EXPECT_EQ(raisedCode([&] { m->setMinValue(); }), 520);
    errorState.errorSource = nullptr;
    m->inputTagged("Min Value")->signal(nullptr);
    EXPECT_DOUBLE_EQ(m->range().min(), 0);
}

// The thermometer's bulb and the tank's base take the colour of the zone the scale
// begins in: low, mid above the low limit, high above the high limit.
TEST_F(BarViewTest, TheBulbAndTheBaseShowTheZoneTheScaleBeginsIn) {
    struct Case {
        double min;
        int zone;  // 0 high, 1 mid, 2 low
    };
    for (const Case& c : {Case{0, 2}, Case{33, 2}, Case{50, 1}, Case{66, 1}, Case{70, 0}}) {
        SCOPED_TRACE(c.min);
        const double max = 100;
        Thermometer* m = bar();
        m->setRange(&c.min, &max);
        auto* thermometer = view<PThermometer>(m, {90, 180});
        auto* tank = view<PTank>(m, {90, 180});
        const ColorIndex zones[] = {thermometer->hiColor(), thermometer->midColor(), thermometer->lowColor()};
        const std::string colour = " c" + std::to_string(zones[c.zone]);
        driver->takeLog();
        thermometer->display();
        std::vector<std::string> log = driver->takeLog();
        EXPECT_TRUE(std::any_of(log.begin(), log.end(), [&](const std::string& l) {
            return l.starts_with("fillArc") && l.ends_with(colour);
        })) << "no bulb in" << colour;
        tank->display();
        log = driver->takeLog();
        EXPECT_TRUE(std::any_of(log.begin(), log.end(), [&](const std::string& l) {
            return l.starts_with("line") && l.find(colour) != std::string::npos;
        })) << "no base in" << colour;
    }
}

}  // namespace
}  // namespace qel
