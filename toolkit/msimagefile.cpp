// MSWindow: pictures of views written as picture files.

#include <QImage>
#include <QImageWriter>
#include <png.h>

#include <bit>
#include <cstdio>
#include <cstring>
#include <memory>

#include "toolkit/mswindow.h"

namespace qel {
namespace {

// A picture a browser asks for again and again is written for speed: rows unfiltered and
// the fastest deflate, which still shrinks a panel's even surfaces to a few kilobytes.
bool writeFastPng(const QImage& picture, const char* name) {
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    const std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(name, "wb"), std::fclose);
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, rgb.width(), rgb.height(), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, 1);
    png_write_info(png, info);
    for (int y = 0; y < rgb.height(); ++y) png_write_row(png, rgb.constScanLine(y));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return std::fflush(file.get()) == 0 && !std::ferror(file.get());
}

}  // namespace

bool MSWindow::saveImageToFile(ImageHandle image, const char* name, int numColors) {
    if (!image || !name || numColors < 2 || !std::has_single_bit(static_cast<unsigned>(numColors))) return false;
    const QImage& picture = *static_cast<const QImage*>(image);
    QImageWriter writer(QString::fromLocal8Bit(name));
    if (std::strstr(name, ".bmp")) {
        // Qt writes palettes of 2 and of 256 entries: the smaller depths are kept in 8 bits.
        writer.setFormat("bmp");
        const QImage::Format depth = numColors == 2 ? QImage::Format_Mono : QImage::Format_Indexed8;
        return writer.write(picture.convertToFormat(depth, Qt::ThresholdDither));
    }
    if (std::strstr(name, ".png")) return writeFastPng(picture, name);
    writer.setFormat("jpeg");
    return writer.write(picture.convertToFormat(QImage::Format_RGB888));
}

}  // namespace qel
