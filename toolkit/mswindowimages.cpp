// MSWindow: images made from bits or indexed pixels, drawn stretched into a rectangle,
// and pictures of views.

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstring>

#include "runtime/owned.h"
#include "toolkit/colortable.h"
#include "toolkit/devicecontext.h"
#include "toolkit/deviceimage.h"
#include "toolkit/msbitmap.h"
#include "toolkit/mswindow.h"

namespace qel {

namespace {

// Rounds up to a multiple of four bytes, the row alignment all images here use: 5 becomes 8, and 8
// stays 8.
int paddedToWords(int bytes) { return (bytes + 3) & ~3; }

// Bit i moves to bit 7 - i, so 0xB0 becomes 0x0D.
std::uint8_t reversedBits(std::uint8_t b) {
    std::uint8_t r = 0;
    for (int i = 0; i < 8; ++i) r = static_cast<std::uint8_t>(r | (((b >> i) & 1) << (7 - i)));
    return r;
}

// Four bits are absent because fromNibbles handles them; any other depth yields a null picture,
// which drawing skips.
QImage::Format formatOf(int bitCount) {
    switch (bitCount) {
    case 1: return QImage::Format_Mono;
    case 8: return QImage::Format_Indexed8;
    case 24: return QImage::Format_BGR888;
    case 32: return QImage::Format_RGB32;
    default: return QImage::Format_Invalid;
    }
}

// Four bits a pixel become one byte a pixel, the rows staying bottom-up.
QImage fromNibbles(const DeviceImage& im) {
    QImage out(im.header.width, im.height, QImage::Format_Indexed8);
    // Must match the padding the rows were stored with: 9 pixels take 36 bits, so 5 bytes, padded
    // to 8.
    const int stride = paddedToWords((im.header.width * 4 + 7) / 8);
    for (int y = 0; y < im.height; ++y)
        for (int x = 0; x < im.header.width; ++x) {
            const std::uint8_t b = im.pixels[y * stride + x / 2];
            // The left pixel of each pair is in the high half: 0x3A gives 3, then 10.
            out.scanLine(y)[x] = x % 2 ? b & 0x0F : b >> 4;
        }
    return out;
}

}  // namespace

// Rows of whole bytes, most significant bit first, become one byte a pixel in rows of a
// multiple of 32 pixels; only the image's own width comes from the source.
ImageHandle MSWindow::createImageDepthSizeRevBitsUnitColors(const std::uint8_t* bits, int, PackedPoint size,
                                                            bool revBits, int, ColorIndex c1, ColorIndex c2) {
    // The caller owns the result and gives it back through freeImage.
    auto* im = new DeviceImage;
    const int w = size.x(), h = size.y();
    const int sourceRow = (w + 7) / 8;
    const int padded = paddedToWords(sourceRow);
    // A width of 10 reads 2 bytes a source row, padded to 4, which makes 32 pixels a stored row.
    const int stride = padded * 8;
    im->width = static_cast<std::int16_t>(w);
    im->height = static_cast<std::int16_t>(h);
    im->depth = 1;
    im->rowLength = static_cast<std::int16_t>(padded);
    im->color1 = c1;
    im->color2 = c2;
    im->pixels.assign(static_cast<std::size_t>(stride) * h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t b = bits[y * sourceRow + x / 8];
            // With revBits the leftmost pixel is the lowest bit, so the byte is turned round
            // before the common lookup.
            if (revBits) b = reversedBits(b);
            // Rows are stored bottom-up, so source row 0 goes last. For x = 9 the pixel is bit 6
            // of the row's second byte.
            im->pixels[(h - 1 - y) * stride + x] = (b >> (7 - x % 8)) & 1;
        }
    // The header describes the stored bytes, 8 bits and the padded width, while im->depth stays 1.
    // That depth tells drawing to replace the two zero colours here with color1 and color2.
    im->header = {stride, h, 8, {0, 0}};
    return im;
}

ImageHandle MSWindow::createImageDepthSizeRowlenCmapNumColors(const std::uint8_t* pixels, int depth,
                                                              PackedPoint size, int rowlen, const std::uint8_t* cmap,
                                                              int numColors) {
    auto* im = new DeviceImage;
    const int w = size.x(), h = size.y();
    const int bytes = (w * depth + 7) / 8;
    const int padded = paddedToWords(bytes);
    im->width = static_cast<std::int16_t>(w);
    im->height = static_cast<std::int16_t>(h);
    im->depth = static_cast<std::int16_t>(depth);
    im->rowLength = static_cast<std::int16_t>(padded);
    im->pixels.assign(static_cast<std::size_t>(padded) * h, 0);
    // Rows are turned bottom-up. The smaller of the two lengths is copied, so a short source row
    // is not overrun and its missing bytes stay zero.
    for (int y = 0; y < h; ++y)
        std::memcpy(&im->pixels[(h - 1 - y) * padded], pixels + y * rowlen, std::min(bytes, rowlen));
    im->header = {w, h, depth, {}};
    for (int i = 0; i < numColors; ++i)
        im->header.colors.push_back((cmap[3 * i] << 16) | (cmap[3 * i + 1] << 8) | cmap[3 * i + 2]);
    // The indices are kept so that freeImage can give the colours back; drawing itself uses the
    // header's colours.
    if (numColors > 0 && colorTable_) {
        im->allocatedColors.resize(numColors);
        colorTable_->allocColorListSizeIndices(cmap, numColors, im->allocatedColors.data());
    }
    return im;
}

// The image's own rectangle is stretched into the destination; source point, rule and
// mask are not used.
void MSWindow::drawImageAtSizeFromAtRuleMask(PackedPoint dest, PackedPoint size, ImageHandle image, PackedPoint,
                                             std::uint8_t, ImageHandle) {
    auto* im = static_cast<DeviceImage*>(image);
    if (!deviceContext_ || !im || im->pixels.empty()) return;
    std::vector<std::uint32_t> colors = im->header.colors;
    // Pixel value 0 shows color2 and 1 shows color1, mapped anew at each drawing; an index that
    // cannot be mapped shows black.
    if (im->depth == 1) {
        std::uint8_t r = 0, g = 0, b = 0;
        colors.assign(2, 0);
        if (mapColorIndexToRGB(im->color2, &r, &g, &b)) colors[0] = (r << 16) | (g << 8) | b;
        if (mapColorIndexToRGB(im->color1, &r, &g, &b)) colors[1] = (r << 16) | (g << 8) | b;
    }
    const int stride = paddedToWords((im->header.width * im->header.bitCount + 7) / 8);
    // Except at four bits, the QImage borrows im's pixels without copying, so im must stay alive
    // while the picture is used.
    QImage picture = im->header.bitCount == 4
                         ? fromNibbles(*im)
                         : QImage(im->pixels.data(), im->header.width, im->height, stride,
                                  formatOf(im->header.bitCount));
    if (picture.isNull()) return;
    if (!colors.empty()) {
        QList<QRgb> table;
        for (std::uint32_t c : colors) table.push_back(c | 0xFF000000u);
        picture.setColorTable(table);
    }
    const QRect target(dest.x(), dest.y(), size.x(), size.y());
    // Flipping undoes the bottom-up order. The source rectangle uses im->width, not the header's,
    // to leave out padding: 10 of 32 columns in the example of a one-bit image 10 wide.
    deviceContext_->painter().drawImage(target, picture.mirrored(false, true), QRect(0, 0, im->width, im->height));
    deviceContext_->damaged(target);
}

void MSWindow::freeImage(ImageHandle image) {
    auto* im = static_cast<DeviceImage*>(image);
    if (!im) return;
    // The colours go back before the delete, since their indices live in the image.
    if (!im->allocatedColors.empty() && colorTable_)
        colorTable_->freeColorListSize(im->allocatedColors.data(), static_cast<int>(im->allocatedColors.size()));
    delete im;
}

// For handles that point to a QImage; one that points to a DeviceImage must go to freeImage
// instead.
void MSWindow::freeInternalImage(ImageHandle image) { delete static_cast<QImage*>(image); }

ImageHandle MSWindow::getImage(View* v) {
    // The bitmap serves only this call; what leaves the method is the handle from getImageOf.
    Owned<MSBitmap> bitmap(MSBitmap::new_());
    return bitmap->getImageOf(v);
}

}  // namespace qel
