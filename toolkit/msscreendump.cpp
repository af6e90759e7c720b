// MSWindow: pictures of everything the driver shows, as a printout or a PNG file.

#include <QImage>

#include "runtime/collection.h"
#include "runtime/escapeframe.h"
#include "runtime/owned.h"
#include "toolkit/msbitmap.h"
#include "toolkit/msprint.h"
#include "toolkit/stdcursors.h"
#include "toolkit/view.h"

namespace qel {

namespace {

// Lends the driver's sub-views to a temporary view of the driver's place and size for
// draw, then gives them back, also when draw raises; the error goes on afterwards.
template <class Draw>
void withScreenView(MSWindow* d, Draw&& draw) {
    d->pushCursor(stdCursors[waitCursor]);
    View* screen = View::new_();
    Collection* views = d->subViews() ? static_cast<Collection*>(d->subViews()->copy()) : nullptr;
    screen->subViews(views);
    for (int i = 0; views && i < views->size(); ++i) static_cast<View*>(views->at(i))->superView(screen);
    screen->outsideExtent(d->outsideExtent());
    screen->outsideOrigin(d->outsideOrigin());
    int failed = 0;
    escGuard([&] { draw(screen); }, [&](int code) { failed = code; });
    screen->clearErasedFlag();
    for (int i = 0; views && i < views->size(); ++i) static_cast<View*>(views->at(i))->superView(d);
    screen->subViews(nullptr);  // frees the copied list, not the views
    screen->free();
    d->popCursor();
    if (failed) escRaise(failed);
}

}  // namespace

DispDriver* MSWindow::createPrintDriver() {
    MSPrint* printer = MSPrint::openGeometry(nullptr, nullptr);
    return printer ? printer->realDisplayDriver(this) : nullptr;
}

void MSWindow::screenDump() {
    withScreenView(this, [&](View* screen) {
        auto* printer = static_cast<MSPrint*>(createPrintDriver());
        if (!printer) return;
        screen->attachTo(printer);
        escGuard([&] { printer->renderPage(); }, [&](int code) {
            screen->attachTo(nullptr);
            printer->free();
            escRaise(code);
        });
        screen->attachTo(nullptr);
        printer->free();
    });
}

bool MSWindow::screenDumpToFile(const char* pngPath) {
    bool saved = false;
    withScreenView(this, [&](View* screen) {
        Owned<MSBitmap> bitmap(MSBitmap::new_());
        auto* image = static_cast<QImage*>(bitmap->getImageOf(screen));
        screen->attachTo(nullptr);
        if (!image) return;
        saved = image->save(QString::fromLocal8Bit(pngPath), "PNG");
        bitmap->freeInternalImage(image);
    });
    return saved;
}

}  // namespace qel
