#pragma once

// Where a driver's drawing lands: a painter on a raster image (a window's backing store
// or an off-screen bitmap) or on printer pages. For a window, painted areas are shown
// at the window's next repaint, or at once by flush.

#include <memory>

class QPaintDevice;
class QPainter;
class QRect;
class QRegion;
class QWidget;

namespace qel {

class DeviceContext {
public:
    enum Technology { rasterDisplay, rasterPrinter };

    // The painter begins on the device at once; window may be nil.
    DeviceContext(QPaintDevice* device, Technology technology, QWidget* window);
    ~DeviceContext();
    DeviceContext(const DeviceContext&) = delete;
    DeviceContext& operator=(const DeviceContext&) = delete;

    bool isActive() const;
    QPainter& painter() { return *painter_; }
    QPaintDevice* device() const { return device_; }
    Technology technology() const { return technology_; }
    QWidget* window() const { return window_; }

    // An area in logical units was painted.
    void damaged(const QRect& area);
    void flush();
    // Ends the painter (a printer's job ends with it).
    void end();

private:
    QPaintDevice* device_;
    Technology technology_;
    QWidget* window_;
    std::unique_ptr<QPainter> painter_;
    std::unique_ptr<QRegion> pending_;
};

}  // namespace qel
