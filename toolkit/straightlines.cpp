#include "toolkit/straightlines.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <cmath>

namespace qel {

namespace {

// Far beyond any image, and well inside an int.
bool wholePixels(qreal v) { return v == std::trunc(v) && std::abs(v) < 1 << 20; }

// Writing the pen's colour is what copying an opaque colour onto these formats does.
bool takesPenColour(QImage::Format f) {
    return f == QImage::Format_RGB32 || f == QImage::Format_ARGB32 || f == QImage::Format_ARGB32_Premultiplied;
}

bool penColoursWhole(const QPen& pen) {
    return pen.style() == Qt::SolidLine && pen.widthF() <= 1 && pen.brush().style() == Qt::SolidPattern &&
           pen.color().alpha() == 255;
}

}  // namespace

StraightLines::StraightLines(QPainter& painter) {
    if (!painter.isActive() || painter.paintEngine()->type() != QPaintEngine::Raster) return;
    auto* image = dynamic_cast<QImage*>(painter.device());
    if (!image || !takesPenColour(image->format()) || !penColoursWhole(painter.pen())) return;
    const QPainter::CompositionMode mode = painter.compositionMode();
    if ((mode != QPainter::CompositionMode_SourceOver && mode != QPainter::CompositionMode_Source) ||
        painter.opacity() != 1 || painter.testRenderHint(QPainter::Antialiasing))
        return;
    // The device transform holds the pixel ratio as well as the window and the world.
    const QTransform t = painter.deviceTransform();
    if (t.type() > QTransform::TxTranslate || !wholePixels(t.dx()) || !wholePixels(t.dy())) return;
    shiftX_ = static_cast<int>(t.dx());
    shiftY_ = static_cast<int>(t.dy());
    QRegion area(image->rect());
    if (painter.hasClipping()) area &= painter.clipRegion().translated(shiftX_, shiftY_);
    for (const QRect& r : area) clip_.push_back({r.left(), r.top(), r.right() + 1, r.bottom() + 1});
    color_ = painter.pen().color().rgba();
    pixelsPerLine_ = image->bytesPerLine() / 4;
    // The painter's own buffer: bits() would detach an image shared with a copy, and the
    // pixels would land where the painter no longer draws.
    pixels_ = reinterpret_cast<std::uint32_t*>(const_cast<uchar*>(image->constBits()));
}

// A line leaves out the pixel at its lower or right end, whichever way it runs; a line
// of no length is the one pixel.
bool StraightLines::fill(PackedPoint a, PackedPoint b) {
    if (!ready() || (a.x() != b.x() && a.y() != b.y())) return false;
    const int x0 = a.x() + shiftX_, y0 = a.y() + shiftY_, x1 = b.x() + shiftX_, y1 = b.y() + shiftY_;
    if (a == b) fillColumn(x0, y0, y0 + 1);
    else if (x0 == x1) fillColumn(x0, std::min(y0, y1), std::max(y0, y1));
    else fillRow(y0, std::min(x0, x1), std::max(x0, x1));
    return true;
}

void StraightLines::fillColumn(int x, int top, int bottom) {
    for (const Box& box : clip_) {
        if (x < box.left || x >= box.right) continue;
        const int from = std::max(top, box.top), to = std::min(bottom, box.bottom);
        if (from >= to) continue;
        std::uint32_t* p = pixels_ + from * pixelsPerLine_ + x;
        for (int y = from; y < to; ++y, p += pixelsPerLine_) *p = color_;
    }
}

void StraightLines::fillRow(int y, int left, int right) {
    for (const Box& box : clip_) {
        if (y < box.top || y >= box.bottom) continue;
        const int from = std::max(left, box.left), to = std::min(right, box.right);
        if (from < to) std::fill(pixels_ + y * pixelsPerLine_ + from, pixels_ + y * pixelsPerLine_ + to, color_);
    }
}

}  // namespace qel
