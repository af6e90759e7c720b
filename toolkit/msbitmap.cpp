/*
 * Draws a view into a memory image by attaching it to a driver whose device context paints on that
 * image, then detaches it and hands the image over.
 */
#include "toolkit/msbitmap.h"

#include <QImage>

#include <algorithm>

#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "toolkit/devicecontext.h"

namespace qel {

QEL_DEFINE_CLASS(MSBitmap, nullptr, QEL_METHOD("getImageOf:", &MSBitmap::getImageOf));

Object* MSBitmap::initialize() {
    super::initialize();
    startWindowSystem();
    if (currentDispDriver && currentDispDriver->isKindOf(MSWindow::classRecord())) {
        borrowTablesOf(static_cast<MSWindow*>(currentDispDriver));
        borrowed_ = true;
    }
    isBitmap_ = true;
    isPrinter_ = false;
    clearErasedFlag();
    return this;
}

Object* MSBitmap::free() {
    // The tables are the lender's, so the pointers are cleared before the inherited free can see
    // them.
    if (borrowed_) {
        colorTable_ = nullptr;
        fontTable_ = nullptr;
        hwColorTable_ = nullptr;
        hwFontTable_ = nullptr;
    }
    return super::free();
}

// Errors while the view draws are not shown: they leave no picture.
ImageHandle MSBitmap::getImageOf(View* v) {
    const PackedPoint size = v->outsideExtent();
    // A QImage with no width or height is null and cannot be painted on, hence at least 1 by 1.
    QImage image(std::max<int>(1, size.x()), std::max<int>(1, size.y()), QImage::Format_RGB32);
    image.fill(Qt::white);
    replaceDC(new DeviceContext(&image, DeviceContext::rasterDisplay, nullptr));
    v->outsideOrigin(PackedPoint());
    origin(PackedPoint());
    extent(size);
    v->attachTo(this);
    ClassRecord* reporter = errorState.errorReporter;
    errorState.errorReporter = nullptr;
    bool drawn = true;
    escGuard([&] { displayOnAtSize(*this, outsideOrigin(), outsideExtent()); },
             [&](int) {
                 drawn = false;
                 errClear();
             });
    // Reached after a failed drawing too, since the guard's handler only notes the failure and
    // clears the error.
    errorState.errorReporter = reporter;
    v->attachTo(nullptr);
    // The context paints on the local image, so it goes before the image is moved out.
    replaceDC(nullptr);
    return drawn ? new QImage(std::move(image)) : nullptr;
}

}  // namespace qel
