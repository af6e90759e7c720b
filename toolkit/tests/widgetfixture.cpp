/*
 * Gives widget tests a driver that keeps images as plain records and logs their drawing instead of
 * painting, together with helpers for input and a status bar. The fixture lets its base build a
 * driver, then puts this one in its place. The create calls and getImage raise imagesAlive and
 * freeImage lowers it, so a test can see whether each image was given back. Input helpers queue
 * events first and then dispatch one, from which a widget's own loop reads on.
 */
#include "toolkit/tests/widgetfixture.h"

#include <cstring>
#include <fstream>

#include "runtime/classrecord.h"
#include "toolkit/deviceimage.h"
#include "toolkit/sensor.h"
#include "toolkit/statusbar.h"
#include "toolkit/view.h"

namespace qel {

QEL_DEFINE_CLASS(WidgetDriver, nullptr);

// The pixels are kept top row first, one row of rowLength bytes after the other.
ImageHandle WidgetDriver::createImageDepthSizeRevBitsUnitColors(const std::uint8_t* bits, int depth, PackedPoint size,
                                                                bool, int, ColorIndex c1, ColorIndex c2) {
    auto* im = new DeviceImage;
    im->width = size.x(), im->height = size.y(), im->depth = std::int16_t(depth);
    // Rows are packed at one bit per pixel and rounded up to whole bytes: a width of 10 gives (10
    // + 7) / 8 = 2.
    im->rowLength = std::int16_t((size.x() + 7) / 8);
    im->color1 = c1, im->color2 = c2;
    // The caller's array must hold rowLength times height bytes; 10 by 3 pixels need 6. They are
    // copied, so the array may go afterwards.
    im->pixels.assign(bits, bits + im->rowLength * size.y());
    ++imagesAlive;
    return im;
}

ImageHandle WidgetDriver::createImageDepthSizeRowlenCmapNumColors(const std::uint8_t* pixels, int depth,
                                                                  PackedPoint size, int rowlen,
                                                                  const std::uint8_t* cmap, int numColors) {
    auto* im = new DeviceImage;
    im->width = size.x(), im->height = size.y(), im->depth = std::int16_t(depth);
    im->rowLength = std::int16_t(rowlen);
    // The row length is the caller's and may include padding, which is copied along with the
    // pixels.
    im->pixels.assign(pixels, pixels + rowlen * size.y());
    // Three bytes make one colour, the first in the highest place: 1, 2, 3 become 0x010203. With
    // numColors 0 the map is not read.
    for (int i = 0; i < numColors; ++i)
        im->header.colors.push_back(std::uint32_t(cmap[3 * i] << 16 | cmap[3 * i + 1] << 8 | cmap[3 * i + 2]));
    ++imagesAlive;
    return im;
}

void WidgetDriver::drawImageAtSizeFromAtRuleMask(PackedPoint dest, PackedPoint size, ImageHandle image, PackedPoint,
                                                 std::uint8_t, ImageHandle) {
    // The source point, the rule and the mask leave no trace in the log.
    auto* im = static_cast<DeviceImage*>(image);
    log.push_back("image " + std::to_string(im->width) + "x" + std::to_string(im->height) + " at " + text(dest) +
                  "+" + text(size));
}

void WidgetDriver::freeImage(ImageHandle image) {
    delete static_cast<DeviceImage*>(image);
    --imagesAlive;
}

ImageHandle WidgetDriver::getImage(View* v) {
    // Without a view there is no image, and the count stays as it is.
    if (!v) return nullptr;
    auto* im = new DeviceImage;
    im->width = v->outsideExtent().x(), im->height = v->outsideExtent().y(), im->depth = 24;
    ++imagesAlive;
    return im;
}

bool WidgetDriver::saveImageToFile(ImageHandle image, const char* name, int numColors) {
    auto* im = static_cast<DeviceImage*>(image);
    std::ofstream out(name ? name : "", std::ios::binary);
    out << im->width << "x" << im->height << " " << numColors;
    // Flushing first brings out a failed write, so the result is false for that as well as for a
    // file that could not be opened.
    return static_cast<bool>(out.flush());
}

void WidgetTest::SetUp() {
    LoopTest::SetUp();
    // The base's driver goes before its successor is installed. The owner must then be handed over
    // again, since the new driver knows nothing of it.
    driver->free();
    driver = static_cast<LoopDriver*>(WidgetDriver::new_()->install({640, 480}));
    driver->owner(owner);
    driver->initializeScreenDriver();
}

void WidgetTest::pressDragRelease(PackedPoint p, const std::vector<PackedPoint>& path) {
    send(InputMessage::leftButtonDown, {.point = p});
    // With an empty path the release falls on the press itself, which makes a click.
    PackedPoint last = p;
    for (PackedPoint q : path) {
        send(InputMessage::mouseMove, {.point = q, .keyState = 0});
        last = q;
    }
    send(InputMessage::leftButtonUp, {.point = last});
    dispatchNext();
}

void WidgetTest::dispatchNext() {
    // Reading makes the event the current one, and processEvent then acts on it, so the two belong
    // in this order.
    Sensor::readEvent();
    driver->processEvent();
}

ColorIndex WidgetTest::color(const char* name) { return driver->allocColorByName(name); }

StatusBar* WidgetTest::attachMainStatusBar() {
    StatusBar* bar = StatusBar::new_();
    // 460 + 20 = 480 puts the bar's lower edge on the bottom of the screen.
    bar->outsideOrigin({0, 460});
    bar->outsideExtent({640, 20});
    bar->attachTo(driver);
    bar->clearErasedFlag();
    StatusBar::mainBar(bar);
    return bar;
}

}  // namespace qel
