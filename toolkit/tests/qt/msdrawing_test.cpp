/*
 * Draws lines, traces, fills, arcs and moved contents through the screen driver and reads the
 * result pixel by pixel from its screen image. The fixture starts from a white screen and
 * allocates black, so a row or column can be written as a string of # and . and compared directly.
 * Many expected strings reach a pixel or more past the shape, which pins down where it starts and
 * stops. Clip region and window origin stay set on the driver until changed, so the order of calls
 * inside a test matters.
 */
#include <gtest/gtest.h>

#include <QImage>

#include <string>
#include <vector>

#include "runtime/testsupport/raised.h"
#include "toolkit/region.h"
#include "toolkit/tests/qt/screenfixture.h"
#include "toolkit/tests/qt/testviews.h"

namespace qel {
namespace {

using P = PackedPoint;

// '#' for each pixel that is not white.
std::string ink(const QImage& image, int y, int x0, int count) {
    std::string s;
    for (int x = x0; x < x0 + count; ++x) s += image.pixel(x, y) == 0xFFFFFFFFu ? '.' : '#';
    return s;
}

// Alternating runs of ink and gap, repeated to the length.
std::string runs(std::vector<int> pattern, int length) {
    // Even entries are ink and odd ones gaps, so a pattern needs an even number of entries to keep
    // alternating when it starts over. For example, runs({3, 3}, 8) builds ###...### and cuts it
    // to ###...##.
    std::string s;
    for (std::size_t i = 0; static_cast<int>(s.size()) < length; i = (i + 1) % pattern.size())
        s += std::string(pattern[i], i % 2 ? '.' : '#');
    return s.substr(0, length);
}

class Drawing : public ScreenDriverTest {
protected:
    void SetUp() override {
        ScreenDriverTest::SetUp();
        ASSERT_NE(driver, nullptr);
        black = driver->allocColorByRGB(0, 0, 0);
        clear();
    }
    void clear() { screen().fill(Qt::white); }
    ColorIndex black = 0;
};

// Exclusive or undoes itself when the second pass touches the same pixels with the same values,
// however the shapes overlap.
TEST_F(Drawing, ExclusiveOrDrawnTwiceRestoresEveryPixel) {
    QImage& s = screen();
    unsigned seed = 12345;
    for (int y = 0; y < s.height(); ++y)
        for (int x = 0; x < s.width(); ++x) {
            seed = seed * 1103515245 + 12345;
            // The shift leaves 24 bits for the colour, so alpha stays 0xFF; the fixed seed gives
            // the same uneven background on each run.
            s.setPixel(x, y, 0xFF000000u | (seed >> 8));
        }
    const QImage before = s.copy();
    const ColorIndex green = driver->allocColorByRGB(10, 200, 30);
    const ColorIndex grey = driver->allocColorByRGB(128, 128, 128);
    std::vector<P> zigzag;
    for (int i = 0; i < 60; ++i) zigzag.push_back({5 * i, 100 + (i % 2) * 37});
    const auto drawAll = [&](std::uint8_t rule) {
        for (int type = 1; type <= 9; ++type)
            driver->drawLineFromToColorIndexLineTypeRule({5, 10 + 3 * type}, {300, 40 + 7 * type}, green, type, rule);
        driver->drawLineFromToColorIndexLineTypeRule({50, 5}, {50, 200}, grey, lineSolid, rule);
        driver->drawLineFromToColorIndexLineTypeRule({60, 60}, {60, 60}, green, lineSolid, rule);
        driver->drawTraceCountColorIndexLineTypeRule(zigzag.data(), 60, green, lineSolid, rule);
        driver->drawTraceCountColorIndexLineTypeRule(zigzag.data(), 60, grey, lineDashDot, rule);
        driver->drawTraceCountColorIndexLineTypeRule(zigzag.data(), 60, grey, linePoints, rule);
        // Eight points make four separate lines, the last one of no length.
        const P ends[] = {{70, 10}, {70, 90}, {40, 80}, {140, 80}, {75, 15}, {95, 60}, {80, 85}, {80, 85}};
        driver->drawLinesCountColorIndexLineTypeRule(ends, 8, green, lineSolid, rule);
        driver->fillColorIndexAtSizeRule(green, {20, 20}, {100, 50}, rule);
        driver->fillColorIndexAtSizeRule(grey, {90, 30}, {100, 150}, rule);
        driver->drawArcRadiusStartSweepColorIndexLineTypeRuleWidth({160, 120}, 50, 0.3, 4.0, green, lineSolid, rule, 1);
        driver->drawArcRadiusStartSweepColorIndexLineTypeRuleWidth({160, 120}, 30, 1, -2.5, grey, lineDotted, rule, 3);
        driver->fillArcRadiusStartSweepColorIndexLineTypeRuleWidth({200, 60}, 40, 0.5, 2, green, lineSolid, rule, 1);
    };
    for (std::uint8_t rule : {ruleXor, ruleXor2}) {
        drawAll(rule);
        // Without this, a rule that drew nothing would pass.
        EXPECT_NE(s, before);
        drawAll(rule);
        EXPECT_EQ(s, before) << "rule " << int(rule);
    }
}

TEST_F(Drawing, ExclusiveOrUsesWhiteOrGreyWhateverTheColour) {
    const ColorIndex red = driver->allocColorByRGB(255, 0, 0);
    const ColorIndex grey = driver->allocColorByRGB(128, 128, 128);
    EXPECT_EQ(driver->hwColorTable()[red].xorColor, 0xFFFFFFu);
    EXPECT_EQ(driver->hwColorTable()[grey].xorColor, 0x808080u);
    driver->fillColorIndexAtSizeRule(red, {0, 0}, {4, 4}, ruleXor);
    driver->fillColorIndexAtSizeRule(grey, {10, 0}, {4, 4}, ruleXor);
    driver->fillColorIndexAtSizeRule(red, {20, 0}, {4, 4}, ruleCopy);
    // On white, 0xFFFFFF ^ 0xFFFFFF gives black and 0xFFFFFF ^ 0x808080 gives 0x7F7F7F; under
    // ruleCopy red shows as red.
    EXPECT_EQ(screen().pixel(1, 1), 0xFF000000u);
    EXPECT_EQ(screen().pixel(11, 1), 0xFF7F7F7Fu);
    EXPECT_EQ(screen().pixel(21, 1), 0xFFFF0000u);
}

TEST_F(Drawing, ColourReferencesAreTheExactColours) {
    const ColorIndex c = driver->allocColorByRGB(12, 34, 56);
    // 12, 34 and 56 are 0x0C, 0x22 and 0x38, with red in the highest byte. An index equal to the
    // number of colours is already one too far and gives -1.
    EXPECT_EQ(driver->colorRefAtIndex(c), 0x0C2238);
    EXPECT_EQ(driver->colorRefAtIndex(driver->numHWColors()), -1);
    EXPECT_EQ(driver->colorRefAtIndex(-1), -1);
}

TEST_F(Drawing, LineTypesDrawTheirPatterns) {
    const struct {
        int type;
        std::string pixels;
    } cases[] = {
        {lineNone, std::string(60, '.')},
        {lineSolid, std::string(60, '#')},
        {linePoints, "#" + std::string(59, '.')},
        {lineDotted, runs({3, 3}, 60)},
        {lineDashed, runs({18, 6}, 60)},
        {lineDashed2, runs({18, 6}, 60)},
        {lineDashDot, runs({9, 6, 3, 6}, 60)},
        {lineDashed3, runs({18, 6}, 60)},
        {lineDashDotDot, runs({9, 3, 3, 3, 3, 3}, 60)},
        {lineAlternate, runs({1, 1}, 60)},
    };
    for (const auto& c : cases) {
        // Rows four apart keep the types from touching, so the row below each line can be checked
        // for stray ink.
        const int y = 10 + 4 * c.type;
        driver->drawLineFromToColorIndexLineTypeRule({0, y}, {59, y}, black, c.type, ruleCopy);
        // One pixel more than the line is read, to show that nothing is drawn past x 59.
        EXPECT_EQ(ink(screen(), y, 0, 61), c.pixels + ".") << "line type " << c.type;
        EXPECT_EQ(ink(screen(), y + 1, 0, 61), std::string(61, '.')) << "line type " << c.type;
    }
    // Vertical lines keep the pattern too, and on the screen end on their last pixel.
    driver->drawLineFromToColorIndexLineTypeRule({100, 0}, {100, 9}, black, lineSolid, ruleCopy);
    std::string column;
    for (int y = 0; y < 12; ++y) column += screen().pixel(100, y) == 0xFFFFFFFFu ? '.' : '#';
    EXPECT_EQ(column, "##########..");
    EXPECT_EQ(raisedCode([&] { driver->drawLineFromToColorIndexLineTypeRule({0, 0}, {5, 0}, black, 10, ruleCopy); }),
              630);
}

TEST_F(Drawing, LongTracesAreDrawnInOverlappingChunks) {
    const auto chunks = [](int count) {
        std::string s;
        for (const MSWindow::TraceChunk& c : MSWindow::traceChunks(count))
            s += std::to_string(c.first) + "+" + std::to_string(c.count) + " ";
        return s;
    };
    // A chunk holds at most 1000 points and starts on the last point of the one before, so the
    // link between them is drawn: points 0 to 999, 999 to 1998, then 1998 to 2499. A single point
    // has no link and gives no chunk.
    EXPECT_EQ(chunks(2500), "0+1000 999+1000 1998+502 ");
    EXPECT_EQ(chunks(1000), "0+1000 ");
    EXPECT_EQ(chunks(1001), "0+1000 999+2 ");
    EXPECT_EQ(chunks(1), "");
    // A long trace is one unbroken line whose last pixel is drawn on the screen.
    std::vector<P> points;
    // The points swing between x 20 and x 10 on one row. Index 2499 is odd and would be 10; moving
    // it to 30 makes the ink run from x 10 to 30, 21 pixels.
    for (int i = 0; i < 2500; ++i) points.push_back({i % 2 ? 10 : 20, 5});
    points.back() = {30, 5};
    driver->drawTraceCountColorIndexLineTypeRule(points.data(), 2500, black, lineSolid, ruleCopy);
    EXPECT_EQ(ink(screen(), 5, 9, 23), "." + std::string(21, '#') + ".") << "over x 9 to 31";
    clear();
    // linePoints marks the points themselves and draws no links.
    const P dots[] = {{3, 3}, {9, 3}, {9, 7}};
    driver->drawTraceCountColorIndexLineTypeRule(dots, 3, black, linePoints, ruleCopy);
    EXPECT_EQ(ink(screen(), 3, 0, 12), "...#.....#..");
    EXPECT_EQ(ink(screen(), 7, 0, 12), ".........#..");
}

// Separate lines are drawn as the links of a trace: one that runs down or to the right
// leaves out its end pixel, even on the screen.
TEST_F(Drawing, SeparateLinesLeaveOutTheirEndPixels) {
    // Points are taken in pairs: y 2 to 7 gives ink at 2 to 6, x 12 to 16 gives 12 to 15, and the
    // fifth point has no partner.
    const P ends[] = {{4, 2}, {4, 7}, {12, 3}, {16, 3}, {20, 1}};
    driver->drawLinesCountColorIndexLineTypeRule(ends, 5, black, lineSolid, ruleCopy);
    const auto column = [&](int x) {
        std::string s;
        for (int y = 0; y < 10; ++y) s += screen().pixel(x, y) == 0xFFFFFFFFu ? '.' : '#';
        return s;
    };
    EXPECT_EQ(column(4), "..#####...") << "down";
    EXPECT_EQ(ink(screen(), 3, 10, 8), "..####..") << "across";
    EXPECT_EQ(column(20), "..........") << "an odd end is no line";
}

TEST_F(Drawing, FilledPolygonsCloseTheirOutline) {
    const ColorIndex red = driver->allocColorByRGB(255, 0, 0);
    // Four corners are enough, as the fill joins the last to the first. The edges count as inside:
    // x 10 to 20 is 11 pixels, and row 20 is filled too.
    const P square[] = {{10, 10}, {20, 10}, {20, 20}, {10, 20}};
    driver->fillTraceCountColorIndexRule(square, 4, red, ruleXor);
    EXPECT_EQ(ink(screen(), 15, 8, 15), "..###########..");
    EXPECT_EQ(ink(screen(), 20, 8, 15), "..###########..");
    EXPECT_EQ(screen().pixel(15, 15), 0xFFFF0000u);  // the rule is not used
}

TEST_F(Drawing, ClipRegionsConfineDrawing) {
    Region* r = Region::new_();
    // Region bounds include their last pixel: x 10 to 19 is 10 pixels, 30 to 34 is 5, and row 15
    // lies just below both.
    r->add(10, 10, 19, 14)->add(30, 10, 34, 14);
    driver->setClipRegion(r);
    driver->fillColorIndexAtSizeRule(black, {0, 0}, {100, 100}, ruleCopy);
    EXPECT_EQ(ink(screen(), 12, 5, 35), ".....##########..........#####.....");
    EXPECT_EQ(ink(screen(), 15, 5, 35), std::string(35, '.'));
    driver->setClipRegion(nullptr);  // the whole device again
    driver->drawLineFromToColorIndexLineTypeRule({0, 11}, {99, 11}, black, lineSolid, ruleCopy);
    EXPECT_EQ(ink(screen(), 11, 5, 35), std::string(35, '#'));
    // An empty region lets nothing through, unlike null, which lifts the clip.
    r->clear();
    driver->setClipRegion(r);
    clear();
    driver->fillColorIndexAtSizeRule(black, {0, 0}, {100, 100}, ruleCopy);
    EXPECT_EQ(ink(screen(), 12, 0, 100), std::string(100, '.'));
    r->free();
}

TEST_F(Drawing, TheWindowOriginIsTheLogicalPointAtTheCorner) {
    // With this origin logical (10, 20) falls on pixel (0, 0), so the ink is looked for in the
    // corner and pixel (10, 20) must stay white.
    driver->setWindowOrigin({10, 20});
    driver->fillColorIndexAtSizeRule(black, {10, 20}, {3, 1}, ruleCopy);
    driver->setWindowOrigin({0, 0});
    driver->fillColorIndexAtSizeRule(black, {0, 2}, {2, 1}, ruleCopy);
    EXPECT_EQ(ink(screen(), 0, 0, 5), "###..");
    EXPECT_EQ(ink(screen(), 2, 0, 5), "##...");
    EXPECT_EQ(ink(screen(), 20, 10, 5), ".....");
}

TEST_F(Drawing, NegativeSweepsDrawTheSameArc) {
    // From 0.5 back by 1.0 ends at -0.5, the same span that the second call walks forwards.
    driver->drawArcRadiusStartSweepColorIndexLineTypeRuleWidth({100, 100}, 40, 0.5, -1.0, black, lineSolid, ruleCopy,
                                                               1);
    const QImage negative = screen().copy();
    clear();
    driver->drawArcRadiusStartSweepColorIndexLineTypeRuleWidth({100, 100}, 40, -0.5, 1.0, black, lineSolid, ruleCopy,
                                                               1);
    EXPECT_EQ(screen(), negative);
    // It runs through the point at angle 0 on the right, not the one on the left.
    EXPECT_EQ(ink(screen(), 100, 138, 4), "..#.");
    EXPECT_EQ(ink(screen(), 100, 58, 5), ".....");
    clear();
    driver->drawArcRadiusStartSweepColorIndexLineTypeRuleWidth({100, 100}, 40, 0, 1, black, lineNone, ruleCopy, 1);
    driver->fillArcRadiusStartSweepColorIndexLineTypeRuleWidth({100, 100}, 40, 0, 1, black, lineNone, ruleCopy, 1);
    QImage white(screen().size(), screen().format());
    white.fill(Qt::white);
    EXPECT_EQ(screen(), white);
}

TEST_F(Drawing, MovedContentsLeaveTheUncoveredStripToTheCaller) {
    const ColorIndex red = driver->allocColorByRGB(255, 0, 0);
    driver->fillColorIndexAtSizeRule(red, {10, 10}, {20, 20}, ruleCopy);
    // The square at 10 to 29 moves to x 15 to 34 and y 13 to 32. Row 12, red before, now holds
    // what row 9 held, so the move carries white as well.
    driver->copyImageAtSizeToRule({0, 0}, {100, 100}, {5, 3}, ruleCopy);
    EXPECT_EQ(ink(screen(), 20, 0, 40), std::string(15, '.') + std::string(20, '#') + std::string(5, '.'));
    EXPECT_EQ(ink(screen(), 12, 0, 40), std::string(40, '.'));
    EXPECT_EQ(ink(screen(), 13, 0, 40), std::string(15, '.') + std::string(20, '#') + std::string(5, '.'));
}

TEST_F(Drawing, PartsMovedInFromBeyondTheWindowAreDrawnAgain) {
    Swatch* backdrop = Swatch::new_();
    backdrop->color = driver->allocColorByRGB(0, 0, 255);
    backdrop->outsideExtent(driver->extent());
    driver->clientView(backdrop);
    driver->setErased(false);  // as the event loop does when it starts
    // Wiped after the view is in place, so that blue can come only from the redraw.
    clear();
    driver->copyImageAtSizeToRule({300, 0}, {40, 20}, {290, 0}, ruleCopy);
    // 300 to 309 came from 310 to 319; 310 to 319 had nothing to come from.
    std::string row;
    for (int x = 296; x < 320; ++x) row += screen().pixel(x, 5) == 0xFF0000FFu ? 'B' : '.';
    EXPECT_EQ(row, std::string(14, '.') + std::string(10, 'B'));
    driver->clientView(nullptr);
}

}  // namespace
}  // namespace qel
