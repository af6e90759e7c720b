// Fuzz target of the picture readers: the input is written to a file and loaded as a
// picture, which tells BMP, GIF 87a and XBM apart by their first bytes. Bad input may
// raise numbered errors; it must never crash, hang or leak.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/fuzzinput.h"
#include "fuzz/quietruntime.h"
#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "toolkit/deviceimage.h"
#include "toolkit/dispdriver.h"
#include "toolkit/pixmapview.h"

namespace qel {

// Keeps the images the readers make, as a screen driver would, and draws nothing.
class ImageDriver : public DispDriver {
    QEL_CLASS(ImageDriver, DispDriver)
public:
    ImageHandle createImageDepthSizeRevBitsUnitColors(const std::uint8_t* bits, int depth, PackedPoint size, bool,
                                                      int, ColorIndex, ColorIndex) override {
        auto* im = new DeviceImage;
        im->depth = std::int16_t(depth);
        im->pixels.assign(bits, bits + (size.x() + 7) / 8 * size.y());
        return im;
    }
    ImageHandle createImageDepthSizeRowlenCmapNumColors(const std::uint8_t* pixels, int depth, PackedPoint size,
                                                        int rowlen, const std::uint8_t*, int) override {
        auto* im = new DeviceImage;
        im->depth = std::int16_t(depth);
        im->pixels.assign(pixels, pixels + rowlen * size.y());
        return im;
    }
    void freeImage(ImageHandle image) override { delete static_cast<DeviceImage*>(image); }
};

QEL_DEFINE_CLASS(ImageDriver, nullptr);

namespace {

void load(const std::uint8_t* data, std::size_t size) {
    std::string path = tempPattern("qel-picture");
    const int fd = ::mkstemp(path.data());
    if (fd < 0) return;
    const bool written = ::write(fd, data, size) == static_cast<ssize_t>(size);
    ::close(fd);
    if (written) {
        PixmapView* view = PixmapView::new_();
        escGuard([&] { view->fileNameNoCaution(path.c_str()); }, [](int) { errClear(); });
        view->free();
    }
    ::unlink(path.c_str());
}

}  // namespace
}  // namespace qel

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool started = [] {
        qel::startQuietRuntime();
        qel::currentDispDriver = qel::ImageDriver::new_();
        return true;
    }();
    (void)started;
    qel::load(data, size);
    return 0;
}
