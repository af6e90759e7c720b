/*
 * Draws a small view tree, a panel with a swatch attached, into memory pictures and checks what
 * comes out and what is left behind. The fixture builds the tree on the screen driver, which must
 * exist before a colour can be allocated. Pictures come from the driver's getImage or from an
 * MSBitmap used directly, and either way the caller gives them back through freeInternalImage. The
 * failure cases make a view raise, then look for a null picture and an unchanged current driver.
 */
#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>
#include <string>

#include "runtime/errors.h"
#include "runtime/testsupport/testpaths.h"
#include "toolkit/msbitmap.h"
#include "toolkit/tests/qt/screenfixture.h"
#include "toolkit/tests/qt/testviews.h"

namespace qel {
namespace {

class Bitmap : public ScreenDriverTest {
protected:
    void SetUp() override {
        ScreenDriverTest::SetUp();
        ASSERT_NE(driver, nullptr);
        panel = ChromePanel::new_();
        panel->outsideExtent({200, 120});
        panel->outsideOrigin({30, 40});
        swatch = Swatch::new_();
        swatch->color = driver->allocColorByRGB(0, 128, 0);
        swatch->outsideExtent({20, 10});
        // The panel's own origin is added in, so the swatch lies 150 across and 95 down inside it,
        // and 150 + 20 and 95 + 10 stay within 200 by 120.
        swatch->outsideOrigin({30 + 150, 40 + 95});
        swatch->attachTo(panel);
    }
    void TearDown() override {
        swatch->free();
        panel->free();
        ScreenDriverTest::TearDown();
    }
    ChromePanel* panel = nullptr;
    Swatch* swatch = nullptr;
};

// Text rasterises differently from one font build to the next: inside the text's box
// only the amount of ink is compared; every other pixel is exact.
TEST_F(Bitmap, SmallViewTreeMatchesItsGoldenPicture) {
    auto* picture = static_cast<QImage*>(driver->getImage(panel));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(currentDispDriver, driver);
    EXPECT_EQ(panel->superView(), nullptr);
    // The panel was set to (30, 40); taking its picture leaves it at the default origin, and the
    // text box below is read in that state.
    EXPECT_EQ(panel->outsideOrigin(), PackedPoint());
    const QImage actual = picture->convertToFormat(QImage::Format_RGB32);
    driver->freeInternalImage(picture);
    const QImage golden = QImage(QString::fromStdString(std::string(testDataDir()) + "/chromepanel.png"))
                              .convertToFormat(QImage::Format_RGB32);
    const std::string saved = ::testing::TempDir() + "chromepanel.png";
    const auto keep = [&] { return actual.save(QString::fromStdString(saved)) ? saved : "(not saved)"; };
    ASSERT_EQ(golden.size(), actual.size()) << "picture saved as " << keep();
    const QRect text(panel->textOrigin().x(), panel->textOrigin().y(), panel->textExtent(*driver).x(),
                     panel->textExtent(*driver).y());
    int differing = 0, inkActual = 0, inkGolden = 0;
    const QRgb face = qRgb(192, 192, 192);
    for (int y = 0; y < actual.height(); ++y)
        for (int x = 0; x < actual.width(); ++x) {
            if (text.contains(x, y)) {
                inkActual += actual.pixel(x, y) != face;
                inkGolden += golden.pixel(x, y) != face;
            } else {
                differing += actual.pixel(x, y) != golden.pixel(x, y);
            }
        }
    // Two empty text boxes would agree with each other, so the text must have left some ink.
    EXPECT_GT(inkActual, 40);
    if (differing != 0 || std::abs(inkActual - inkGolden) > inkGolden / 4)
        ADD_FAILURE() << differing << " pixels differ, ink " << inkActual << " against " << inkGolden
                      << "; picture saved as " << keep();
}

TEST_F(Bitmap, AnErrorWhileDrawingLeavesNoPictureAndShowsNothing) {
    panel->failing = true;
    // The reporter in force beforehand must still be in force after the raise.
    ClassRecord* reporter = errorState.errorReporter;
    EXPECT_EQ(driver->getImage(panel), nullptr);
    EXPECT_EQ(errorState.errorReporter, reporter);
    EXPECT_EQ(currentDispDriver, driver);
    EXPECT_EQ(panel->superView(), nullptr);
}

// The bitmap hands itself to what draws: the screen driver stays current throughout,
// also when a view raises half-way.
TEST_F(Bitmap, ViewsDrawOnTheBitmapWhileTheScreenDriverStaysCurrent) {
    for (const bool failing : {false, true}) {
        swatch->failing = failing;
        // Cleared so that the second round can't pass on what the swatch noted in the first.
        swatch->drawnOn = swatch->screenWhileDrawn = nullptr;
        MSBitmap* bitmap = MSBitmap::new_();
        auto* picture = static_cast<QImage*>(bitmap->getImageOf(panel));
        EXPECT_EQ(swatch->drawnOn, bitmap) << failing;
        EXPECT_EQ(swatch->screenWhileDrawn, driver) << failing;
        EXPECT_EQ(currentDispDriver, driver) << failing;
        // The picture is not part of the bitmap: it is read and freed after the bitmap has gone.
        bitmap->free();
        if (failing) {
            EXPECT_EQ(picture, nullptr);
            continue;
        }
        ASSERT_NE(picture, nullptr);
        const PackedPoint inside = swatch->origin() + PackedPoint(5, 5);
        // The mask drops the alpha byte; the swatch's green of 128 is 0x80 in the middle byte.
        EXPECT_EQ(picture->pixel(inside.x(), inside.y()) & 0xFFFFFF, 0x008000u);
        driver->freeInternalImage(picture);
    }
}

TEST_F(Bitmap, APictureLeavesTheScreenImageUntouched) {
    screen().fill(qRgb(1, 2, 3));
    // A deep copy, so later drawing on the screen image can't change what it is compared with.
    const QImage before = screen().copy();
    auto* picture = static_cast<QImage*>(driver->getImage(panel));
    ASSERT_NE(picture, nullptr);
    driver->freeInternalImage(picture);
    EXPECT_TRUE(screen() == before);
}

TEST_F(Bitmap, BorrowsTheTablesOfTheDisplayDriver) {
    MSBitmap* bitmap = MSBitmap::new_();
    EXPECT_TRUE(bitmap->isBitmap());
    EXPECT_FALSE(bitmap->isPrinter());
    EXPECT_EQ(bitmap->colorTable(), driver->colorTable());
    EXPECT_EQ(bitmap->fontTable(), driver->fontTable());
    EXPECT_EQ(bitmap->hwColorTable(), driver->hwColorTable());
    EXPECT_EQ(bitmap->numColors(), driver->numColors());
    bitmap->free();
    // The tables stay with their owner.
    EXPECT_GT(driver->numHWColors(), 0);
    EXPECT_NE(driver->colorTable(), nullptr);
}

}  // namespace
}  // namespace qel
