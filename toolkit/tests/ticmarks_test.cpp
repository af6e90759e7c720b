#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "toolkit/tests/widgetfixture.h"
#include "toolkit/ticmarks.h"
#include "toolkit/ticspacing.h"

namespace qel {
namespace {

using Strings = std::vector<std::string>;

TEST(TicSpacing, SnapsLimitsToMultiplesOfAOneTwoFiveStep) {
    struct Case {
        double min, max;
        double snapMin, snapMax, major, step;
    };
    const Case cases[] = {
        {0, 10, 0, 10, 1, 10},          {0, 8, 0, 8, 1, 10},       {0, 4, 0, 4, 0.5, 5},
        {0, 2, 0, 2, 0.2, 2},           {0, 3, 0, 3, 0.5, 5},      {-10.3, -2.3, -11, 0, 1, 10},
        {-3, 7, -3, 7, 1, 10},          {0.2, 0.9, 0.2, 0.9, 0.1, 10},
        {0, 1e-9, 0, 1e-9, 1e-10, 10},
        {5, 5, 4.7, 5.25, 0.05, 5},     // 4.75 by a binary 0.05 leaves just under 0.05
        {0, 0, -1, 1, 0.2, 2},          {-0.0, 0.0, -1, 1, 0.2, 2},
        {10, 0, 10, 0, -1, -10},  // high to low stays so, spacing negated
    };
    for (const Case& c : cases) {
        double min = c.min, max = c.max, major = 0, step = 0;
        snapAxis(min, max, major, step);
        const double tolerance = std::fabs(c.major) * 1e-9;
        EXPECT_NEAR(min, c.snapMin, tolerance) << c.min << ".." << c.max;
        EXPECT_NEAR(max, c.snapMax, tolerance) << c.min << ".." << c.max;
        EXPECT_NEAR(major, c.major, tolerance) << c.min << ".." << c.max;
        EXPECT_EQ(step, c.step) << c.min << ".." << c.max;
    }
}

TEST(TicSpacing, MinorTicksNeedMoreThanTenPixels) {
    struct Case {
        double major, step, scale, minor;
    };
    const Case cases[] = {
        {0.1, 10, 199, 0},    // a quarter is 5 pixels and a half 9.95: none
        {1, 5, 100, 0.2},     // fifths of a five-step
        {1, 5, 40, 0.5},      // fifths only 8 pixels: halves
        {1, 2, 50, 0.25},     // quarters of the others
        {1, 10, 21, 0.5},     // quarters 5.25 pixels
        {-1, -10, 100, -0.25},
        {1, 10, 20, 0},       // a half of exactly 10 pixels is not enough
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(minorFromMajor(c.major, c.step, c.scale), c.minor) << c.major << " at " << c.scale;
}

// The recording driver's text is 8 pixels a byte and 13 high. A drawn scale is summed
// up as its tick lengths in drawing order (11 end, 8 major, 4 minor: "E", "M", "m")
// and its labels in drawing order.
class TicMarksTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        tics = TicMarks::new_();
    }
    void TearDown() override {
        tics->free();
        WidgetTest::TearDown();
    }

    struct Drawn {
        std::string ticks;
        Strings labels;
        Strings lines;  // "x1,y1 x2,y2" of every line
        Strings placed; // "text@x,y" of every label
    };
    // Chords of an arc round centre (both ends as far from it) are left out.
    Drawn summary(PackedPoint centre = {-1000, -1000}) {
        Drawn d;
        for (const std::string& entry : driver->takeLog()) {
            std::istringstream in(entry);
            std::string kind;
            in >> kind;
            if (kind == "line") {
                std::string a, b;
                in >> a >> b;
                int x1, y1, x2, y2;
                std::sscanf(a.c_str(), "%d,%d", &x1, &y1);
                std::sscanf(b.c_str(), "%d,%d", &x2, &y2);
                const double length = std::hypot(x2 - x1, y2 - y1);
                const double r1 = std::hypot(x1 - centre.x(), y1 - centre.y()), r2 = std::hypot(x2 - centre.x(), y2 - centre.y());
                if (std::fabs(r1 - r2) < 2) continue;
                d.ticks += length > 10.5 && length < 11.5 ? "E" : length > 7 && length < 9 ? "M" : length > 3 && length < 5 ? "m" : "-";
                d.lines.push_back(a + " " + b);
            } else if (kind == "text") {
                const std::size_t open = entry.find('\''), close = entry.find('\'', open + 1);
                const std::string text = entry.substr(open + 1, close - open - 1);
                std::istringstream rest(entry.substr(close + 1));
                std::string at;
                rest >> at;
                d.labels.push_back(text);
                d.placed.push_back(text + "@" + at);
            }
        }
        return d;
    }
    Drawn straight(PackedPoint size) {
        driver->takeLog();
        tics->drawTicMarksAt(*driver, {100, 50}, size, {0, 0}, 5, nullptr);
        return summary();
    }

    TicMarks* tics = nullptr;
};

TEST_F(TicMarksTest, StartsAsALabelledVerticalLinearScaleFromZeroToOne) {
    EXPECT_EQ(tics->getLowerLimit(), 0);
    EXPECT_EQ(tics->getUpperLimit(), 1);
    EXPECT_TRUE(tics->isVertical());
    EXPECT_EQ(tics->justification(), 1);
    EXPECT_TRUE(tics->drawingTicMarks());
    EXPECT_TRUE(tics->drawingTicLabels());
    EXPECT_TRUE(tics->labelsMax());
    EXPECT_TRUE(tics->labelsMin());
    EXPECT_TRUE(tics->computesMajorMinor());
    EXPECT_FALSE(tics->minMaxReversed());
    EXPECT_FALSE(tics->doingLogTicMarks());
    EXPECT_DOUBLE_EQ(tics->ticSweep(), std::numbers::pi);
}

TEST_F(TicMarksTest, LimitsKeepTheReversedFlag) {
    tics->setLowerLimit(10)->setUpperLimit(0);
    EXPECT_TRUE(tics->minMaxReversed());
    tics->setUpperLimit(10);
    EXPECT_TRUE(tics->minMaxReversed());  // equal limits count as reversed
    tics->setUpperLimit(11);
    EXPECT_FALSE(tics->minMaxReversed());
}

TEST_F(TicMarksTest, EitherDrawFlagOffClearsBoth) {
    tics->drawTicMarks(true)->drawTicLabels(false);
    EXPECT_FALSE(tics->drawingTicMarks());
    EXPECT_FALSE(tics->drawingTicLabels());
    EXPECT_TRUE(straight({60, 200}).ticks.empty());
    tics->drawTicMarks(true);
    EXPECT_TRUE(tics->drawingTicMarks());
    EXPECT_FALSE(tics->drawingTicLabels());
}

TEST_F(TicMarksTest, LabelModesListInTheirOrder) {
    const auto texts = [](bool maxMin, bool off) {
        Strings out;
        for (const auto& m : TicMarks::labelModes(maxMin, off)) out.push_back(std::to_string(m.value) + " " + m.text);
        return out;
    };
    EXPECT_EQ(texts(true, true), (Strings{"0 No Scale Labels", "1 Every Major Tic", "2 Every Other Tic",
                                          "3 Every Third Tic", "4 Every Fourth Tic", "5 Every Fifth Tic",
                                          "10000 Only Max & Min"}));
    EXPECT_EQ(texts(false, false).size(), 5u);
    EXPECT_EQ(texts(false, false).front(), "1 Every Major Tic");
}

TEST_F(TicMarksTest, FieldWidthTakesTheWidestLabelAndAMinusSign) {
    tics->setLowerLimit(-3)->setUpperLimit(1000);
    // "1000" is 32 pixels, "-3" 16, a third of the span "334.333" 56.
    EXPECT_EQ(tics->computeFieldWidth(), 56 + 12 + 8);
    EXPECT_EQ(tics->fieldExtent(), PackedPoint(2 * 68, 13 + 2));
    EXPECT_EQ(tics->computeFieldWidthPT(), PackedPoint(76, 15));
}

TEST_F(TicMarksTest, TheOwnersFormatLabelsButACopyFormatsPlainly) {
    const auto volts = [](double v, bool, void* unit) { return std::to_string(int(v)) + static_cast<const char*>(unit); };
    char unit[] = " V";
    tics->labelFormat(volts, unit)->setLowerLimit(0)->setUpperLimit(3)->doIntTics(true);
    EXPECT_EQ(tics->formatValue(2), "2 V");
    EXPECT_EQ(tics->widthOfValue(2), 3 * 8);
    auto* twin = static_cast<TicMarks*>(tics->copy());
    EXPECT_EQ(twin->formatValue(2), "2");
    EXPECT_EQ(twin->getUpperLimit(), 3);
    EXPECT_TRUE(twin->doIntTics());
    twin->free();
    EXPECT_EQ(straight({60, 100}).labels, (Strings{"0 V", "3 V", "1 V", "2 V"}));
}

TEST_F(TicMarksTest, IntegerTicsLabelWholeNumbers) {
    tics->doIntTics(true);
    EXPECT_EQ(tics->formatValue(2.6), "3");
    EXPECT_EQ(tics->formatValue(-0.4), "0");
    tics->doIntTics(false);
    EXPECT_EQ(tics->formatValue(2.5), "2.5");
}

// Ticks and labels of straight axes at awkward ranges. Ends come first (lower, upper),
// then the ticks from the smaller limit up.
TEST_F(TicMarksTest, StraightAxesTickAndLabelRoundValues) {
    struct Case {
        const char* name;
        double lower, upper;
        PackedPoint size;
        bool vertical, integer, log;
        std::int16_t mode;
        std::string ticks;
        Strings labels;
    };
    const std::string eleven(11, 'M');
    const Case cases[] = {
        {"0..1 on 200 pixels", 0, 1, {60, 200}, true, false, false, 0, "EE" + eleven,
         {"0", "1", "0.1", "0.2", "0.3", "0.4", "0.5", "0.6", "0.7", "0.8", "0.9"}},
        // Snapped a second time the span comes out a hair over 1e-9: majors of 2e-10.
        {"a nanovolt span", 0, 1e-9, {60, 200}, true, false, false, 0, "EEMmMmMmMmMmM",
         {"0", "1e-09", "2e-10", "4e-10", "6e-10", "8e-10"}},
        {"crossing zero", -3, 7, {300, 40}, false, false, false, 0, "EEMmMmMmMmMmMmMmMmMmMmM",
         {"-3", "7", "-2", "-1", "0", "1", "2", "3", "4", "5", "6"}},
        // -11..0 snapped again gives a major step of 2 from -12; -10 would touch -10.3.
        {"negative", -10.3, -2.3, {60, 100}, true, false, false, 0, "EEMmMmMmMm",
         {"-10.3", "-2.3", "-8", "-6", "-4"}},
        {"thinned to every other label", 0, 1, {60, 100}, true, false, false, 0, "EE" + eleven,
         {"0", "1", "0.2", "0.4", "0.6", "0.8"}},
        {"every third by the caller", 0, 1, {60, 200}, true, false, false, 3, "EE" + eleven,
         {"0", "1", "0.3", "0.6", "0.9"}},
        {"only the ends", 0, 10, {60, 200}, true, false, false, TicMarks::onlyMaxMin, "EE", {"0", "10"}},
        {"integer tics", 0, 3, {60, 100}, true, true, false, 0, "EEMMMM", {"0", "3", "1", "2"}},
        {"three decades", 1, 1000, {60, 300}, true, false, true, 0, "EEMmmmmmmmmMmmmmmmmmMmmmmmmmmM",
         {"1", "1000", "10", "100"}},
        {"part decades", 3, 50, {300, 40}, false, false, true, 0, "EEmmmmmmmMmmmm", {"3", "50", "10"}},
        {"log with a zero limit", 0, 1000, {60, 300}, true, false, true, 0, "", {}},
        {"equal limits", 5, 5, {60, 200}, true, false, false, 0, "", {}},
        {"no width", 0, 1, {0, 200}, true, false, false, 0, "", {}},
    };
    for (const Case& c : cases) {
        tics->setLowerLimit(c.lower)->setUpperLimit(c.upper);
        tics->doVerticalTics(c.vertical)->doIntTics(c.integer)->doLogTicMarks(c.log);
        tics->setUserLabelSpacing(c.mode);
        const Drawn d = straight(c.size);
        EXPECT_EQ(d.ticks, c.ticks) << c.name;
        EXPECT_EQ(d.labels, c.labels) << c.name;
    }
}

// Each tick's value is the decimal it stands for, not a sum of steps that drifts off it
// (-0.5 + 4 x 0.1 is -0.09999999999999998, which a format with a threshold at 0.1 writes
// differently from 0.1). Labels here are the shortest fixed-point text that reads back as
// the value.
TEST_F(TicMarksTest, TickValuesAreTheDecimalsTheyStandFor) {
    const auto exact = [](double v, bool, void*) {
        char text[32];
        const auto end = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed).ptr;
        return std::string(text, end);
    };
    struct Case {
        const char* name;
        double lower, upper, major;  // major 0: the automatic spacing
        PackedPoint size;
        Strings labels;
    };
    const Case cases[] = {
        {"across zero", -0.5, 0.5, 0, {60, 200},
         {"-0.5", "0.5", "-0.4", "-0.3", "-0.2", "-0.1", "0", "0.1", "0.2", "0.3", "0.4"}},
        {"tenths by the caller", 0, 0.3, 0.1, {60, 200}, {"0", "0.3", "0.1", "0.2"}},
        {"hundredths", 0, 0.1, 0, {60, 200}, {"0", "0.1", "0.02", "0.04", "0.06", "0.08"}},
        {"a millivolt either way", -1e-3, 1e-3, 0, {60, 200},
         {"-0.001", "0.001", "-0.0008", "-0.0006", "-0.0004", "-0.0002", "0", "0.0002", "0.0004", "0.0006",
          "0.0008"}},
        {"from above zero", 0.7, 1.3, 0, {60, 200},
         {"0.7", "1.3", "0.8", "0.9", "1", "1.1", "1.2"}},
        {"reversed", 0.5, -0.5, 0, {60, 200},
         {"0.5", "-0.5", "-0.4", "-0.3", "-0.2", "-0.1", "0", "0.1", "0.2", "0.3", "0.4"}},
    };
    tics->labelFormat(exact, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tics->setLowerLimit(c.lower)->setUpperLimit(c.upper);
        if (c.major != 0) tics->useMyMajorMinor(c.major, c.major);
        else tics->computeMajorMinor(true);
        EXPECT_EQ(straight(c.size).labels, c.labels);
    }
}

TEST_F(TicMarksTest, TheLowerLimitSitsAtTheBottomEvenWhenItIsTheLarger) {
    tics->setLowerLimit(10)->setUpperLimit(0);
    const Drawn d = straight({60, 100});
    // Right-justified labels end 2 pixels before the end ticks at x 149..160.
    ASSERT_GE(d.placed.size(), 3u);
    EXPECT_EQ(d.placed[0], "10@131,144");  // bottom: 150 - 13 / 2
    EXPECT_EQ(d.placed[1], "0@139,44");    // top: 50 - 13 / 2
    EXPECT_EQ(d.lines[0], "149,150 160,150");
    EXPECT_EQ(d.lines[1], "149,50 160,50");
    // Ten intervals on 100 pixels label every other: 2 two tenths down from the top.
    ASSERT_GE(d.placed.size(), 4u);
    EXPECT_EQ(d.placed[2], "2@139,64");
    EXPECT_EQ(d.placed[3], "4@139,84");
}

TEST_F(TicMarksTest, HorizontalEndLabelsLeanInwardsAndMiddleOnesCentre) {
    tics->doVerticalTics(false)->setLowerLimit(-3)->setUpperLimit(7);
    const Drawn d = straight({300, 40});
    ASSERT_GE(d.placed.size(), 3u);
    // Labels stand 11 + 13 pixels above the bottom edge at 90.
    EXPECT_EQ(d.placed[0], "-3@95,66");   // 100 - 16 / 3
    EXPECT_EQ(d.placed[1], "7@395,66");   // 400 - 2 * 8 / 3
    EXPECT_EQ(d.placed[2], "-2@122,66");  // 130 - 16 / 2
    EXPECT_EQ(d.lines[0], "100,79 100,90");
}

TEST_F(TicMarksTest, LabelsBetweenTheEndsKeepClearOfThem) {
    // On 30 pixels a label one tenth from an end would overlap the end labels.
    tics->setLowerLimit(0)->setUpperLimit(10);
    const Drawn d = straight({60, 30});
    for (const std::string& l : d.labels) EXPECT_TRUE(l != "1" && l != "9") << l;
}

// A caller's fixed spacing on a short axis would stack labels on each other: a label that
// would run into the one drawn before it is left out, on either orientation, either way round.
TEST_F(TicMarksTest, LabelsBetweenTheEndsKeepClearOfEachOther) {
    struct Case {
        const char* name;
        double lower, upper;
        PackedPoint size;
        bool vertical;
        Strings labels;
    };
    const Case cases[] = {
        // Ticks 8 pixels apart under labels 13 high: every other one.
        {"vertical", 0, 1, {60, 80}, true, {"0", "1", "0.2", "0.4", "0.6", "0.8"}},
        {"vertical reversed", 1, 0, {60, 80}, true, {"1", "0", "0.2", "0.4", "0.6", "0.8"}},
        // Ticks 20 pixels apart under labels 8 to 32 wide.
        {"horizontal", -0.5, 0.5, {200, 40}, false, {"-0.5", "0.5", "-0.3", "-0.1", "0", "0.1", "0.3"}},
        {"horizontal reversed", 0.5, -0.5, {200, 40}, false, {"0.5", "-0.5", "-0.3", "-0.1", "0", "0.1", "0.3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tics->setLowerLimit(c.lower)->setUpperLimit(c.upper)->doVerticalTics(c.vertical);
        tics->useMyMajorMinor(0.1, 0.1);
        tics->setUserLabelSpacing(1);
        const Drawn d = straight(c.size);
        EXPECT_EQ(d.labels, c.labels);
        std::vector<std::pair<int, int>> spans;  // along the axis
        for (const std::string& p : d.placed) {
            const std::size_t at = p.rfind('@');
            int x = 0, y = 0;
            std::sscanf(p.c_str() + at + 1, "%d,%d", &x, &y);
            const int w = 8 * static_cast<int>(at);
            spans.push_back(c.vertical ? std::pair{y, y + 11} : std::pair{x, x + w});
        }
        for (std::size_t i = 0; i < spans.size(); ++i)
            for (std::size_t k = i + 1; k < spans.size(); ++k)
                EXPECT_TRUE(spans[i].second <= spans[k].first || spans[k].second <= spans[i].first)
                    << d.placed[i] << " " << d.placed[k];
    }
}

TEST_F(TicMarksTest, RememberRecordsWhereTheLabelsGo) {
    driver->takeLog();
    tics->drawTicMarksAt(*driver, {100, 50}, {60, 200}, {10, 5}, 5, nullptr, true);
    EXPECT_EQ(tics->origin(), PackedPoint(110, 55 - 6));
    EXPECT_EQ(tics->extent(), PackedPoint(60, 213));
}

TEST_F(TicMarksTest, TinyAxesAndHugeCallerCountsStillEnd) {
    tics->setLowerLimit(0)->setUpperLimit(10);
    const Drawn tiny = straight({60, 5});
    EXPECT_EQ(tiny.labels, (Strings{"0", "10"}));
    tics->useMyMajorMinor(1e-6, 1e-7);
    const Drawn crowded = straight({60, 200});
    EXPECT_LT(crowded.ticks.size(), 40000u);
    EXPECT_FALSE(tics->computesMajorMinor());
}

TEST(TicMarksGeometry, LabelsSitBeyondTheOuterEndOfATick) {
    struct Case {
        PackedPoint inner, outer;
        PackedPoint at;
    };
    // Labels 20 wide and 10 high.
    const Case cases[] = {
        {{100, 100}, {103, 50}, {93, 38}},    // up: above
        {{100, 100}, {100, 150}, {90, 152}},  // down: below
        {{100, 100}, {150, 104}, {152, 99}},  // right: beside
        {{100, 100}, {50, 100}, {28, 95}},    // left
        {{100, 100}, {140, 60}, {142, 50}},   // up right
        {{100, 100}, {60, 140}, {40, 140}},   // down left
    };
    for (const Case& c : cases) EXPECT_EQ(TicMarks::fontLocPos(c.inner, c.outer, 10, 20), c.at);
}

TEST(TicMarksGeometry, AnglesRunCounterClockwiseWithYDown) {
    const PackedPoint c{100, 100};
    EXPECT_EQ(TicMarks::lineEndFromRadianPos(0, c, 50), PackedPoint(150, 100));
    EXPECT_EQ(TicMarks::lineEndFromRadianPos(std::numbers::pi / 2, c, 50), PackedPoint(100, 50));
    EXPECT_EQ(TicMarks::lineEndFromRadianPos(std::numbers::pi, c, 50), PackedPoint(50, 100));
    EXPECT_EQ(TicMarks::lineEndFromRadianPos(std::numbers::pi / 4, c, 5), PackedPoint(104, 96));  // 3.54 rounds to 4
}

TEST(TicMarksGeometry, ALabelTouchingAnEndLabelClobbersIt) {
    const PackedPoint minLoc{0, 0}, maxLoc{100, 0}, size{20, 12};
    // The label's own height is taken three quarters high: 12 becomes 9.
    EXPECT_FALSE(TicMarks::gonnaClobberMinMax(minLoc, size, maxLoc, size, {50, 0}, 12, 20));
    EXPECT_TRUE(TicMarks::gonnaClobberMinMax(minLoc, size, maxLoc, size, {19, 0}, 12, 20));
    EXPECT_TRUE(TicMarks::gonnaClobberMinMax(minLoc, size, maxLoc, size, {81, 5}, 12, 20));
    EXPECT_FALSE(TicMarks::gonnaClobberMinMax(minLoc, size, maxLoc, size, {0, 20}, 12, 20));
}

TEST_F(TicMarksTest, FractionsRunFromTheSmallerLimit) {
    struct Case {
        double lower, upper;
        bool log;
        double v, fraction;
    };
    const Case cases[] = {
        {0, 100, false, 25, 0.25}, {100, 0, false, 25, 0.25}, {0, 100, false, -5, 0}, {0, 100, false, 500, 1},
        {5, 5, false, 5, 0},       {1, 1000, true, 10, 1.0 / 3}, {1, 1000, true, 0, 0},  {1, 1000, true, -1, 0},
    };
    for (const Case& c : cases) {
        tics->setLowerLimit(c.lower)->setUpperLimit(c.upper)->doLogTicMarks(c.log);
        EXPECT_NEAR(tics->fractionFromValue(c.v), c.fraction, 1e-12) << c.lower << ".." << c.upper << " " << c.v;
    }
}

TEST_F(TicMarksTest, CircularScalesPutTheSmallerLimitAtTheStart) {
    tics->setLowerLimit(100)->setUpperLimit(0);
    driver->takeLog();
    tics->drawCircularTicMarks(*driver, 0, std::numbers::pi, {200, 200}, 60, 5, nullptr);
    const Drawn d = summary();
    // The arc at 64, then the larger limit's tick at the left end, the smaller's at the
    // right, each reaching 72 from the centre.
    ASSERT_GE(d.placed.size(), 2u);
    EXPECT_EQ(d.placed[0], "100@102,194");  // "100" left of the end at 128,200
    EXPECT_EQ(d.placed[1], "0@274,194");    // right of the end at 272,200
    EXPECT_DOUBLE_EQ(tics->radianPosFromValue(0), 0);
    EXPECT_DOUBLE_EQ(tics->radianPosFromValue(50), std::numbers::pi / 2);
}

// A scale wider than its owner keeps its end labels whole inside the owner's bounds,
// each at its own height.
TEST_F(TicMarksTest, CircularLabelsMoveSidewaysIntoTheirBounds) {
    tics->setLowerLimit(100)->setUpperLimit(0);
    const int zeroWidth = driver->widthOfStringInFont("0", tics->getFont());
    tics->labelBounds({110, 0}, {160 + zeroWidth, 400});
    driver->takeLog();
    tics->drawCircularTicMarks(*driver, 0, std::numbers::pi, {200, 200}, 60, 5, nullptr);
    const Drawn d = summary();
    ASSERT_GE(d.placed.size(), 2u);
    EXPECT_EQ(d.placed[0], "100@110,194");  // 102 without bounds
    EXPECT_EQ(d.placed[1], "0@270,194");    // 274 without bounds
}

TEST_F(TicMarksTest, CircularScalesDrawTicksAndLabelsRoundTheArc) {
    struct Case {
        const char* name;
        double lower, upper, sweep;
        bool vertical, log, marks;
        Strings labels;
        int majors, minors;
    };
    const double pi = std::numbers::pi;
    const Case cases[] = {
        {"half circle by font height", 0, 100, pi, true, false, true,
         {"100", "0", "10", "20", "30", "40", "50", "60", "70", "80", "90"}, 13, 10},
        {"under a half circle by text width", 0, 100, 3.0, false, false, true, {"100", "0", "20", "40", "60", "80"}, 13, 10},
        {"three decades", 1, 1000, 1.5 * pi, true, true, true, {"1000", "1", "10", "100"}, 6, 24},
        {"log with a zero limit", 0, 1000, pi, true, true, true, {}, 0, 0},
        {"labels without marks", 0, 100, pi, true, false, false,
         {"100", "0", "10", "20", "30", "40", "50", "60", "70", "80", "90"}, 0, 0},
    };
    for (const Case& c : cases) {
        tics->setLowerLimit(c.lower)->setUpperLimit(c.upper)->doVerticalTics(c.vertical)->doLogTicMarks(c.log);
        tics->drawTicMarks(true)->drawTicLabels(true);
        if (!c.marks) tics->drawTicMarks(false)->drawTicLabels(true);
        driver->takeLog();
        tics->drawCircularTicMarks(*driver, 0, c.sweep, {200, 200}, 60, 5, nullptr);
        const Drawn d = summary({200, 200});
        EXPECT_EQ(d.labels, c.labels) << c.name;
        EXPECT_EQ(std::count(d.ticks.begin(), d.ticks.end(), 'M'), c.majors) << c.name;
        EXPECT_EQ(std::count(d.ticks.begin(), d.ticks.end(), 'm'), c.minors) << c.name;
    }
}

TEST_F(TicMarksTest, EndLabelsStandTwelvePixelsOutEvenWithoutMarks) {
    tics->drawTicMarks(false)->drawTicLabels(true);
    tics->setUpperLimit(100);
    driver->takeLog();
    tics->drawCircularTicMarks(*driver, std::numbers::pi / 2, std::numbers::pi, {200, 200}, 60, 5, nullptr);
    const Drawn d = summary();
    EXPECT_TRUE(d.lines.empty());
    ASSERT_GE(d.placed.size(), 2u);
    EXPECT_EQ(d.placed[0], "100@188,274");  // under the bottom end at 200,272
    EXPECT_EQ(d.placed[1], "0@196,113");  // over the top end at 200,128
}

TEST_F(TicMarksTest, CircularScaleOfRadiusOneDrawsNothing) {
    driver->takeLog();
    tics->drawCircularTicMarks(*driver, 0, std::numbers::pi, {200, 200}, 1, 5, nullptr);
    EXPECT_TRUE(driver->takeLog().empty());
}

}  // namespace
}  // namespace qel
