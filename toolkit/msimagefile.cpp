// MSWindow: pictures of views written as picture files.

#include <QImage>
#include <QImageWriter>

#include <bit>
#include <cstring>

#include "toolkit/mswindow.h"

namespace qel {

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
    if (std::strstr(name, ".png")) {
        writer.setFormat("png");
        // Light compression: a picture a browser asks for every few seconds is sent at
        // once, not squeezed.
        writer.setQuality(90);
        return writer.write(picture);
    }
    writer.setFormat("jpeg");
    return writer.write(picture.convertToFormat(QImage::Format_RGB888));
}

}  // namespace qel
