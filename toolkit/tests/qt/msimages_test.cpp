/*
 * Builds device images and cursors from raw bytes and saves pictures as PNG, checking what the
 * driver stores and what it shows. The fixture paints the screen white and allocates red and blue,
 * the two colours given to one-bit images, so a drawn row reads as a string of letters. Indexed
 * images hold colours from the driver's table until freeImage lets them go. Drawing scales an
 * image when the target size differs from its own.
 */
#include <gtest/gtest.h>

#include <QBitmap>
#include <QCursor>
#include <QImage>
#include <QWidget>

#include <string>

#include "toolkit/color.h"
#include "toolkit/colortable.h"
#include "toolkit/deviceimage.h"
#include "toolkit/stdcursors.h"
#include "toolkit/tests/qt/screenfixture.h"

namespace qel {
namespace {

class Images : public ScreenDriverTest {
protected:
    void SetUp() override {
        ScreenDriverTest::SetUp();
        ASSERT_NE(driver, nullptr);
        screen().fill(Qt::white);
        red = driver->allocColorByRGB(255, 0, 0);
        blue = driver->allocColorByRGB(0, 0, 255);
    }
    // R for red, B for blue, . for white, ? for anything else.
    std::string row(int y, int x0, int count) {
        std::string s;
        for (int x = x0; x < x0 + count; ++x) {
            const QRgb p = screen().pixel(x, y);
            s += p == 0xFFFF0000u ? 'R' : p == 0xFF0000FFu ? 'B' : p == 0xFFFFFFFFu ? '.' : '?';
        }
        return s;
    }
    ColorIndex red = 0, blue = 0;
};

TEST_F(Images, OneBitRowsArePaddedToWholeWordsAndStoredBottomUp) {
    // Ten pixels a row; the bits beyond the width are not the image's.
    const std::uint8_t bits[] = {0xF0, 0xFF, 0x80, 0x40};
    // A row takes two bytes: F0 FF gives 1111000011 and 80 40 gives 1000000001. Ones are drawn red
    // and zeros blue.
    auto* im = static_cast<DeviceImage*>(
        driver->createImageDepthSizeRevBitsUnitColors(bits, 1, {10, 2}, false, 0, red, blue));
    // Ten bits round up to one 32-bit word, 4 bytes; the stored form has a byte for each pixel, so
    // two rows take 2 * 32 = 64.
    EXPECT_EQ(im->rowLength, 4);
    EXPECT_EQ(im->header.width, 32);
    EXPECT_EQ(im->pixels.size(), 64u);
    std::string stored;
    for (std::uint8_t p : im->pixels) stored += char('0' + p);
    EXPECT_EQ(stored.substr(0, 32), "1000000001" + std::string(22, '0'));  // the second source row
    EXPECT_EQ(stored.substr(32), "1111000011" + std::string(22, '0'));
    driver->drawImageAtSizeFromAtRuleMask({5, 5}, {10, 2}, im, {0, 0}, ruleCopy, nullptr);
    EXPECT_EQ(row(5, 4, 12), ".RRRRBBBBRR.");
    EXPECT_EQ(row(6, 4, 12), ".RBBBBBBBBR.");
    driver->freeImage(im);
}

TEST_F(Images, ReversedBitsReadFromTheLowBit) {
    const std::uint8_t bits[] = {0x01};
    auto* im = static_cast<DeviceImage*>(
        driver->createImageDepthSizeRevBitsUnitColors(bits, 1, {3, 1}, true, 0, red, blue));
    // Reversed, 0x01 starts with its set bit: red, blue, blue. Drawing 3 by 1 pixels into 6 by 2
    // doubles them both ways.
    driver->drawImageAtSizeFromAtRuleMask({0, 0}, {6, 2}, im, {0, 0}, ruleCopy, nullptr);
    EXPECT_EQ(row(0, 0, 7), "RRBBBB.");
    EXPECT_EQ(row(1, 0, 7), "RRBBBB.");
    driver->freeImage(im);
}

TEST_F(Images, IndexedImagesKeepTheirColoursInUseUntilFreed) {
    const std::uint8_t pixels[] = {0, 1, 9, 9, 2, 0, 9, 9};  // rows of 4 bytes, 2 used
    const std::uint8_t cmap[] = {255, 0, 0, 0, 0, 255, 255, 255, 255};
    const std::uint8_t rare[] = {1, 2, 3};
    // The rows read 0 1 and 2 0, which the map turns into red blue and white red, doubled when
    // drawn into 4 by 4. The 9s are padding and lie outside the three colours.
    auto* im = static_cast<DeviceImage*>(driver->createImageDepthSizeRowlenCmapNumColors(pixels, 8, {2, 2}, 4, cmap, 3));
    ASSERT_EQ(im->allocatedColors.size(), 3u);
    // Its one colour is not used by the first image, so the count shows this image alone: 1 while
    // it lives, 0 once freed.
    auto* other = static_cast<DeviceImage*>(driver->createImageDepthSizeRowlenCmapNumColors(pixels, 8, {1, 1}, 4, rare, 1));
    const Color* c = driver->colorTable()->colorAt(other->allocatedColors[0]);
    EXPECT_EQ(c->refCount(), 1);
    driver->freeImage(other);
    EXPECT_EQ(c->refCount(), 0);
    driver->drawImageAtSizeFromAtRuleMask({10, 10}, {4, 4}, im, {0, 0}, ruleCopy, nullptr);
    EXPECT_EQ(row(10, 9, 6), ".RRBB.");
    EXPECT_EQ(row(11, 9, 6), ".RRBB.");
    EXPECT_EQ(row(12, 9, 6), "...RR.");
    EXPECT_EQ(row(13, 9, 6), "...RR.");
    driver->freeImage(im);
}

TEST_F(Images, CursorsShowImagePixelsWhiteAndMaskOnlyPixelsBlack) {
    const std::uint8_t bits[] = {0x80, 0x00};
    const std::uint8_t mask[] = {0xC0, 0x00};
    auto* cursor = static_cast<QCursor*>(driver->createCursorMaskSizeHotspotRule(bits, mask, {3, 2}, {1, 1}, 3));
    const QImage dark = cursor->bitmap().toImage();
    const QImage opaque = cursor->mask().toImage();
    ASSERT_EQ(dark.size(), QSize(32, 32));
    const auto bit = [](const QImage& im, int x, int y) { return im.pixelIndex(x, y) ? '1' : '0'; };
    // Two digits a pixel, bitmap then mask. The first pixel is in image and mask, 01 for white;
    // the second in the mask alone, 11 for black; the third in neither, 00.
    const std::string shape = {bit(dark, 0, 0), bit(opaque, 0, 0), bit(dark, 1, 0), bit(opaque, 1, 0),
                               bit(dark, 2, 0), bit(opaque, 2, 0)};
    EXPECT_EQ(shape, "011100");  // white, black, transparent
    EXPECT_EQ(cursor->hotSpot(), QPoint(1, 1));
}

TEST_F(Images, SystemCursorsReplaceTheirSlotsAndTheStackRestoresTheFirst) {
    for (int slot : {waitCursor, readFileCursor, writeFileCursor, runCursor, textCursor, sizeNWSECursor,
                     sizeWECursor})
        EXPECT_NE(static_cast<QCursor*>(stdCursors[slot])->shape(), Qt::BitmapCursor) << slot;
    EXPECT_EQ(static_cast<QCursor*>(stdCursors[dragCursor])->shape(), Qt::BitmapCursor);
    EXPECT_EQ(static_cast<QCursor*>(stdCursors[waitCursor])->shape(), Qt::WaitCursor);
    const CursorHandle first = driver->currentCursor();
    ASSERT_NE(first, nullptr);
    driver->pushCursor(stdCursors[dragCursor]);
    driver->pushCursor(stdCursors[sizeCursor]);
    driver->pushCursor(stdCursors[waitCursor]);
    EXPECT_EQ(driver->windowHandle()->cursor().shape(), Qt::WaitCursor);
    // Three pushes are undone at once, back to the cursor from before the first rather than the
    // one beneath the top.
    driver->clearCursorStack();
    EXPECT_EQ(driver->currentCursor(), first);
    // A null cursor changes nothing.
    driver->setCursor(nullptr);
    EXPECT_EQ(driver->currentCursor(), first);
}

// A browser asks for the same picture again and again, and the writer keeps the last
// one's PNG: each file must still hold its own picture, colours in their places.
TEST_F(Images, EachPngWrittenHoldsItsOwnPictureWhenOneRepeats) {
    QImage redLeft(40, 30, QImage::Format_RGB32), blueLeft(40, 30, QImage::Format_RGB32);
    redLeft.fill(Qt::white);
    blueLeft.fill(Qt::white);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 10; ++x) {
            // The two pictures differ only in these ten columns, red against blue, so a swapped
            // channel or a stale picture shows.
            redLeft.setPixel(x, y, 0xFFFF0000u);
            blueLeft.setPixel(x, y, 0xFF0000FFu);
        }
    const QImage argb = redLeft.convertToFormat(QImage::Format_ARGB32);
    const std::string folder = testing::TempDir();
    // The order gives a repeat, a change, a return to the earlier picture, and the same pixels in
    // another format.
    const struct {
        const QImage* picture;
        const char* name;
    } writes[] = {{&redLeft, "a.png"}, {&redLeft, "b.png"}, {&blueLeft, "c.png"}, {&redLeft, "d.png"},
                  {&argb, "e.png"}};
    for (const auto& w : writes) {
        QImage copy = *w.picture;
        const std::string path = folder + w.name;
        ASSERT_TRUE(driver->saveImageToFile(&copy, path.c_str(), 256)) << w.name;
        const QImage read(QString::fromStdString(path));
        // A file that can't be read gives an empty image and stops here, before its pixels are
        // asked for.
        ASSERT_EQ(read.size(), w.picture->size()) << w.name;
        EXPECT_EQ(read.pixel(0, 0), w.picture->pixel(0, 0)) << w.name;
        EXPECT_EQ(read.pixel(39, 29), 0xFFFFFFFFu) << w.name;
        EXPECT_EQ(read.convertToFormat(QImage::Format_RGB32), w.picture->convertToFormat(QImage::Format_RGB32))
            << w.name;
    }
}

}  // namespace
}  // namespace qel
