// MSWindow: the caret and the cursors.

#include <QBitmap>
#include <QCursor>
#include <QImage>
#include <QWidget>

#include <algorithm>
#include <array>
#include <vector>

#include "toolkit/mswindow.h"
#include "toolkit/stdcursors.h"

namespace qel {

namespace {

// Class-wide: every cursor the screen driver made, and the one shown.
std::vector<QCursor*> ownedCursors;
QCursor* shownCursor = nullptr;

constexpr int cursorSide = 32;

QCursor* owned(QCursor* c) {
    ownedCursors.push_back(c);
    return c;
}

}  // namespace

void MSWindow::caretCreateForFont(View* owner, FontIndex font) {
    DispDriver::caretCreateForFont(owner, font);
    caretHeight_ = static_cast<std::int16_t>(heightOf(font));
}

void MSWindow::drawCaret() {
    if (!caretOwner_) return;
    static const ColorIndex caretColor = allocColorByName("Edit Field");
    fillColorIndexAtSizeRuleClipBy(caretColor, caretPosition_ - PackedPoint(1, 0), {2, caretHeight_}, ruleXor,
                                   caretOwner_->clipList());
}

// Image pixels are white and pixels of the mask alone black; the rest is transparent.
CursorHandle MSWindow::createCursorMaskSizeHotspotRule(const std::uint8_t* bits, const std::uint8_t* mask,
                                                       PackedPoint size, PackedPoint hotspot, std::uint8_t) {
    constexpr int rowBytes = cursorSide / 8;
    std::array<uchar, rowBytes * cursorSide> dark{}, opaque{};
    const int w = std::min<int>(size.x(), cursorSide), h = std::min<int>(size.y(), cursorSide);
    const int sourceRow = (size.x() + 7) / 8;
    for (int y = 0; y < h; ++y)
        for (int k = 0; k < (w + 7) / 8; ++k) {
            // Bits beyond the width are no pixels of the cursor.
            const int beyond = std::max(0, 8 * (k + 1) - w);
            const auto keep = static_cast<std::uint8_t>(0xFF << beyond);
            const std::uint8_t image = bits[y * sourceRow + k] & keep;
            const std::uint8_t masked = (mask ? mask[y * sourceRow + k] : image) & keep;
            dark[y * rowBytes + k] = masked & ~image;
            opaque[y * rowBytes + k] = masked | image;
        }
    const QSize side(cursorSide, cursorSide);
    return owned(new QCursor(QBitmap::fromData(side, dark.data(), QImage::Format_Mono),
                             QBitmap::fromData(side, opaque.data(), QImage::Format_Mono), hotspot.x(), hotspot.y()));
}

CursorHandle MSWindow::systemCursor(int shape) { return owned(new QCursor(static_cast<Qt::CursorShape>(shape))); }

void MSWindow::freeCursors() {
    for (QCursor* c : ownedCursors) delete c;
    ownedCursors.clear();
    shownCursor = nullptr;
    for (CursorHandle& c : stdCursors) c = nullptr;
}

void MSWindow::setCursor(CursorHandle c) {
    if (!c) return;
    shownCursor = static_cast<QCursor*>(c);
    setCursorReally(c);
}

CursorHandle MSWindow::currentCursor() { return shownCursor; }

void MSWindow::setCursorReally(CursorHandle c) {
    if (windowHandle_ && c) windowHandle_->setCursor(*static_cast<QCursor*>(c));
}

// The pointer is not confined: the window system offers that only to a grab.
void MSWindow::clipCursorAtLeftTopRightBottom(int, int, int, int) {}

void MSWindow::unClipCursor() {}

}  // namespace qel
