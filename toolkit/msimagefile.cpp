// MSWindow: pictures of views written as picture files.

#include <QImage>
#include <QImageWriter>
#include <png.h>

#include <bit>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "toolkit/mswindow.h"

namespace qel {
namespace {

// The PNG of a picture, written for speed: rows unfiltered and the fastest deflate, which
// still shrinks a panel's even surfaces to a few kilobytes. Rows go to libpng as they lie
// in the picture (blue, green, red, filler), so nothing is converted first.
bool encodeFastPng(const QImage& picture, std::string& out) {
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
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t size) {
            static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<const char*>(data), size);
        },
        nullptr);
    png_set_IHDR(png, info, picture.width(), picture.height(), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, 1);
    png_write_info(png, info);
    png_set_bgr(png);
    png_set_filler(png, 0, PNG_FILLER_AFTER);
    for (int y = 0; y < picture.height(); ++y) png_write_row(png, picture.constScanLine(y));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool writeFastPng(const QImage& picture, const char* name) {
    // A browser watching a panel asks for the same picture again and again: the last one
    // written by this thread is kept (shared, not copied) with its PNG.
    thread_local QImage lastPicture;
    thread_local std::string lastPng;
    const QImage rgb = picture.format() == QImage::Format_RGB32 ? picture : picture.convertToFormat(QImage::Format_RGB32);
    if (rgb.isNull() || rgb != lastPicture) {
        std::string png;
        if (!encodeFastPng(rgb, png)) return false;
        lastPicture = rgb;
        lastPng = std::move(png);
    }
    const std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(name, "wb"), std::fclose);
    if (!file) return false;
    return std::fwrite(lastPng.data(), 1, lastPng.size(), file.get()) == lastPng.size() && std::fflush(file.get()) == 0;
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
