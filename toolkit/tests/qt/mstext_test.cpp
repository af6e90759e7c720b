/*
 * Checks how the screen driver picks, makes, measures and draws fonts. Fonts are named by an index
 * into the driver's font table; that index is translated to one of the available faces, and a
 * device font is made for it when it is needed. The fixture allocates a 13-pixel Arial, which the
 * tests for widths, drawing and metrics share. Several expected values are relations between
 * measurements, such as a tab against the text before it, and so do not depend on exact glyph
 * widths.
 */
#include <gtest/gtest.h>

#include <QImage>

#include <cstring>

#include "toolkit/availablefonts.h"
#include "toolkit/fonttable.h"
#include "toolkit/tests/qt/screenfixture.h"

namespace qel {
namespace {

class Text : public ScreenDriverTest {
protected:
    void SetUp() override {
        ScreenDriverTest::SetUp();
        ASSERT_NE(driver, nullptr);
        font = driver->allocFontByNamePointSizeBoldItalic("Arial", 13, false, false);
    }
    int width(const char* text) { return driver->widthOfStringLengthInFont(text, int(std::strlen(text)), font); }
    FontIndex font = 0;
};

TEST_F(Text, FacesThatAreMissingStandInByKind) {
    ASSERT_GT(numFontTypesAvailable(), 0);
    const auto translated = [&](const char* face) {
        return driver->translateFontIndexScalableNewPointSize(
            driver->allocFontByNamePointSizeBoldItalic(face, 12, false, false), true, -1);
    };
    EXPECT_EQ(translated("No Such Face"), sansFontIndex());
    EXPECT_EQ(translated("lucida"), sansFontIndex());
    EXPECT_EQ(translated("courier"), fixedFontIndex());
    EXPECT_EQ(translated("TIMES"), serifFontIndex());
    // The usual faces of saved programs are offered under their own names, drawn by their
    // metric-compatible families; the families stay offered too.
    EXPECT_EQ(fontsAvailable()[sansFontIndex()].faceName, "Arial");
    EXPECT_EQ(fontsAvailable()[serifFontIndex()].faceName, "Times New Roman");
    EXPECT_EQ(fontsAvailable()[fixedFontIndex()].faceName, "Courier New");
    EXPECT_EQ(translated("Times New Roman"), serifFontIndex());
    EXPECT_NE(translated("liberation mono"), sansFontIndex());
    EXPECT_EQ(fontsAvailable()[translated("liberation mono")].faceName, "Liberation Mono");
}

TEST_F(Text, EntriesWithEqualAttributesShareOneDeviceFont) {
    FontTable* table = driver->fontTable();
    const FontIndex property = driver->allocFontByPropertyName("Dialog Box Text");
    // The property font is an entry of its own that refers to a base font. Their attributes are
    // equal, so both must answer the same handle.
    const FontIndex base = table->fontAt(property)->baseFont();
    ASSERT_NE(driver->fontHandleFromIndex(base), nullptr);
    EXPECT_EQ(driver->fontHandleFromIndex(property), driver->fontHandleFromIndex(base));
    // Fonts allocated since the last update are made when first used.
    const FontIndex bold = driver->allocFontByNamePointSizeBoldItalic("Arial", 13, true, false);
    EXPECT_EQ(driver->fontHandleFromIndex(bold), nullptr);
    // Asking for the height is a use, so it makes the device font that was still null one line
    // earlier.
    driver->heightOf(bold);
    driver->heightOf(font);
    ASSERT_NE(driver->fontHandleFromIndex(bold), nullptr);
    EXPECT_NE(driver->fontHandleFromIndex(bold), driver->fontHandleFromIndex(font));
    EXPECT_EQ(driver->fontHandleFromIndex(driver->numHwFonts()), nullptr);
}

TEST_F(Text, WidthsAddUpAndTabsStopAtMultiplesOfEightCharacters) {
    EXPECT_GT(width("W"), width("i"));
    // Each character counts with its own width, without kerning, so a text can be measured in
    // pieces.
    EXPECT_EQ(width("Wave"), width("W") + width("a") + width("v") + width("e"));
    const int tab = width("\t");
    ASSERT_GT(tab, width("ab"));
    // "ab" ends before the first stop, so the tab fills up to that stop and "c" follows it. A
    // second tab from there reaches the next stop, at twice the distance.
    EXPECT_EQ(width("ab\tc"), tab + width("c"));
    EXPECT_EQ(width("\t\t"), 2 * tab);
    EXPECT_EQ(driver->widthOfStringLengthInFont("abc", 0, font), 0);
    const int h = driver->heightOf(font);
    EXPECT_GE(h, 13);
    EXPECT_LE(h, 17);
}

TEST_F(Text, IsWrittenInsideItsBoxInTheForegroundColour) {
    screen().fill(Qt::white);
    const ColorIndex blue = driver->allocColorByRGB(0, 0, 255);
    const ColorIndex red = driver->allocColorByRGB(255, 0, 0);
    // The length 11 counts the tab. The rule passed is xor, yet the ink must be plain blue: blue
    // xored onto white would give yellow.
    driver->textWriteLengthAtFontForegroundBackgroundRule("Hello\tWorld", 11, {20, 30}, font, blue, red, ruleXor);
    const QRect box(20, 30, width("Hello\tWorld"), driver->heightOf(font));
    int inside = 0, outside = 0, exactBlue = 0;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 300; ++x) {
            const QRgb p = screen().pixel(x, y);
            if (p == 0xFFFFFFFFu) continue;
            ++(box.contains(x, y) ? inside : outside);
            exactBlue += p == 0xFF0000FFu;
            // Smoothed edges mix blue with white, which lowers red and green by the same amount. A
            // pixel where the two differ would show that the red background had been painted.
            EXPECT_EQ(qRed(p), qGreen(p)) << "no red background at " << x << "," << y;
        }
    EXPECT_GT(inside, 50);
    EXPECT_GT(exactBlue, 10);
    EXPECT_EQ(outside, 0);
}

TEST_F(Text, ExtentComesFromTheFacesOwnMetrics) {
    FontExtent e{};
    ASSERT_TRUE(driver->fontExtentOfPFONTEXTENT(font, &e));
    // Liberation Sans at 13 pixels: typographic ascent 1491 and descent 431 of 2048,
    // the ascent text is set with 1854.
    EXPECT_EQ(e.ascent, 9);
    EXPECT_EQ(e.descent, 3);
    EXPECT_EQ(e.internalLeading, 3);
    PackedPoint o, s;
    driver->checkBoxOriginExtentForExtStretchYFont({0, 0}, {100, 20}, false, font, &o, &s);
    // The box must have an odd width, which gives it a middle column of pixels.
    EXPECT_EQ(s.x() % 2, 1);
}

}  // namespace
}  // namespace qel
