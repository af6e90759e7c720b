/*
 * Cuts, searches and compares screen pictures held as rows of 0xRRGGBB pixels, and moves them to
 * and from PNG files through libpng. Boxes are clipped to the picture before pixels are read,
 * because the pixel accessor does no bounds check. The two searches for a bounding box share one
 * scan and differ only in their test. Reading rebuilds the packing that writing takes apart, so a
 * picture written and read back compares equal pixel by pixel.
 */
#include "app/tests/walkthrough/picture.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace qel {

Picture Picture::crop(Box box) const {
    const int x0 = std::clamp(box.x, 0, width), y0 = std::clamp(box.y, 0, height);
    // Using x0 and y0 as lower limits keeps the size from going negative: a box wholly outside
    // gives an empty picture. With width 100, a box at x -10 and 30 wide gives x0 = 0 and x1 = 20,
    // so the part is 20 wide.
    const int x1 = std::clamp(box.right(), x0, width), y1 = std::clamp(box.bottom(), y0, height);
    Picture part{x1 - x0, y1 - y0, {}};
    part.pixels.reserve(static_cast<std::size_t>(part.width) * part.height);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) part.pixels.push_back(at(x, y));
    return part;
}

int Picture::count(Box box, std::uint32_t c) const {
    int n = 0;
    for (int y = std::max(0, box.y); y < std::min(height, box.bottom()); ++y)
        for (int x = std::max(0, box.x); x < std::min(width, box.right()); ++x) n += at(x, y) == c;
    return n;
}

namespace {

// The smallest box holding every pixel of area that the test picks.
template <class Pick>
Box boundsWhere(const Picture& p, Box area, Pick&& pick) {
    // The limits start inverted; right stays -1 if nothing is picked, which yields the empty Box.
    // A single hit at 5, 7 gives a box 1 by 1, hence the + 1 in the sizes.
    int left = p.width, top = p.height, right = -1, bottom = -1;
    for (int y = std::max(0, area.y); y < std::min(p.height, area.bottom()); ++y)
        for (int x = std::max(0, area.x); x < std::min(p.width, area.right()); ++x)
            if (pick(x, y)) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    return right < 0 ? Box{} : Box{left, top, right - left + 1, bottom - top + 1};
}

}  // namespace

Box Picture::changed(const Picture& other, Box area) const {
    // The area is clipped to this picture alone, so other must have the same size for its pixels
    // to be read at the same places.
    return boundsWhere(*this, area, [&](int x, int y) { return at(x, y) != other.at(x, y); });
}

Box Picture::bounds(Box area, std::uint32_t c) const {
    return boundsWhere(*this, area, [&](int x, int y) { return at(x, y) == c; });
}

double differingShare(const Picture& a, const Picture& b, int tolerance) {
    // Returning here for empty pictures also keeps the final division from dividing by zero.
    if (a.width != b.width || a.height != b.height || a.pixels.empty()) return 1.0;
    std::size_t differing = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i)
        for (int shift : {0, 8, 16})
            if (std::abs(static_cast<int>((a.pixels[i] >> shift) & 0xff) - static_cast<int>((b.pixels[i] >> shift) & 0xff)) >
                tolerance) {
                ++differing;
                // One channel over the limit is enough, and a pixel counts once. With tolerance 8,
                // 0x102030 against 0x182030 does not count, but against 0x192030 it does.
                break;
            }
    return static_cast<double>(differing) / static_cast<double>(a.pixels.size());
}

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace

bool writePng(const Picture& picture, const std::string& path) {
    File file(std::fopen(path.c_str(), "wb"));
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // A libpng error jumps back to this setjmp, which then returns nonzero. The info test comes
    // first because png_jmpbuf needs a valid png.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, picture.width, picture.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(static_cast<std::size_t>(picture.width) * 3);
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const std::uint32_t p = picture.at(x, y);
            // PNG wants the bytes in the order red, green, blue: 0x83939b becomes 0x83, 0x93,
            // 0x9b.
            row[x * 3] = (p >> 16) & 0xff, row[x * 3 + 1] = (p >> 8) & 0xff, row[x * 3 + 2] = p & 0xff;
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

std::optional<Picture> readPng(const std::string& path) {
    File file(std::fopen(path.c_str(), "rb"));
    if (!file) return std::nullopt;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return std::nullopt;
    }
    png_init_io(png, file.get());
    png_read_info(png, info);
    // Any PNG becomes 8-bit RGB.
    png_set_expand(png);
    png_set_strip_16(png);
    // The expansion above can turn palette transparency into an alpha channel, which would break
    // the three-byte step below.
    png_set_strip_alpha(png);
    png_set_gray_to_rgb(png);
    // This must follow the transformations, so that the row size asked for next is that of the
    // converted rows.
    png_read_update_info(png, info);
    Picture picture{static_cast<int>(png_get_image_width(png, info)), static_cast<int>(png_get_image_height(png, info)), {}};
    std::vector<png_byte> row(png_get_rowbytes(png, info));
    for (int y = 0; y < picture.height; ++y) {
        png_read_row(png, row.data(), nullptr);
        for (int x = 0; x < picture.width; ++x)
            picture.pixels.push_back((std::uint32_t{row[x * 3]} << 16) | (std::uint32_t{row[x * 3 + 1]} << 8) | row[x * 3 + 2]);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return picture;
}

}  // namespace qel
