/*
 * Copies a rectangle of a window from the server into a flat vector of colours, and counts where
 * two such vectors differ. The short form opens its own connection, asks for the window's size and
 * hands the rest to the long form. Failure at any step gives an empty vector.
 */
#include "toolkit/tests/xvfb/xwindowpicture.h"

#include <X11/Xutil.h>

#include <algorithm>
#include <cstddef>

#include "toolkit/tests/xvfb/xserverlink.h"

namespace qel {

std::vector<std::uint32_t> windowPixels(void* display, unsigned long window, int x, int y, int width, int height) {
    std::vector<std::uint32_t> pixels;
    if (width <= 0 || height <= 0) return pixels;
    XImage* image = XGetImage(static_cast<Display*>(display), window, x, y, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    // No image comes for a window that is gone or a part reaching outside it; the caller's error
    // handler must let the program outlive that X error.
    if (!image) return pixels;
    pixels.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    // A 24-bit screen keeps each pixel in a 32-bit word: rows are read whole.
    const bool words = image->bits_per_pixel == 32 && image->byte_order == LSBFirst;
    for (int row = 0; row < height; ++row) {
        const auto* line =
            reinterpret_cast<const std::uint32_t*>(image->data + static_cast<std::ptrdiff_t>(row) * image->bytes_per_line);
        // The mask clears the top byte, so pictures compare by their 24 colour bits alone.
        for (int column = 0; column < width; ++column)
            pixels.push_back(static_cast<std::uint32_t>(words ? line[column] : XGetPixel(image, column, row)) & 0xffffff);
    }
    XDestroyImage(image);
    return pixels;
}

std::vector<std::uint32_t> windowPixels(unsigned long window) {
    const XServerLink server;
    XWindowAttributes attributes;
    if (!server.display() || !XGetWindowAttributes(server.display(), window, &attributes)) return {};
    return windowPixels(server.display(), window, 0, 0, attributes.width, attributes.height);
}

std::size_t differingPixels(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
    // Sizes 6 and 4 give 6, so pictures of different sizes do not count as equal.
    if (a.size() != b.size()) return std::max(a.size(), b.size());
    std::size_t count = 0;
    for (std::size_t i = 0; i < a.size(); ++i) count += a[i] != b[i];
    return count;
}

}  // namespace qel
