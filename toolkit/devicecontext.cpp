/*
 * Paints on a device and, given a window, collects the changed pixels in pending_. Each damaged
 * call also schedules an ordinary update; flush repaints the collected region at once and empties
 * it.
 */
#include "toolkit/devicecontext.h"

#include <QPainter>
#include <QRegion>
#include <QWidget>

namespace qel {

DeviceContext::DeviceContext(QPaintDevice* device, Technology technology, QWidget* window)
    : device_(device), technology_(technology), window_(window), painter_(std::make_unique<QPainter>()),
      pending_(std::make_unique<QRegion>()) {
    if (painter_->begin(device)) painter_->setRenderHint(QPainter::TextAntialiasing);
}

DeviceContext::~DeviceContext() { end(); }

bool DeviceContext::isActive() const { return painter_->isActive(); }

// A pixel of margin covers the pen of outlines drawn on the area's edge.
void DeviceContext::damaged(const QRect& area) {
    if (!window_) return;
    // Under an identity transform, a 20 by 20 area at (10, 10) becomes 22 by 22 at (9, 9).
    const QRect device = painter_->combinedTransform().mapRect(area).adjusted(-1, -1, 1, 1);
    *pending_ += device;
    window_->update(device);
}

void DeviceContext::flush() {
    if (!window_ || pending_->isEmpty()) return;
    window_->repaint(*pending_);
    *pending_ = QRegion();
}

void DeviceContext::end() {
    // The test lets the destructor call end again after an explicit end.
    if (painter_->isActive()) painter_->end();
}

}  // namespace qel
