// Printing a graph: the view, without its scroll of the screen, scaled to fill the page
// of the printer chosen in the print settings, under a title with the graph's name unless
// it shows the graph alone. Scroll bars and the Auto Scale button serve the screen only
// and are left off the page. Afterwards the view is back where it was on the screen, as
// it was, also when printing failed.

#include <algorithm>
#include <cstdint>

#include "editor/xygraphview.h"
#include "kinds/xydevice.h"
#include "runtime/escapeframe.h"
#include "runtime/owned.h"
#include "toolkit/dispdriver.h"
#include "toolkit/stdcursors.h"
#include "toolkit/stringview.h"
#include "toolkit/view3d.h"

namespace qel {

XYGraphView* XYGraphView::plotObject() {
    DispDriver* screen = currentDispDriver;
    if (!screen) return this;
    DispDriver* printer = screen->createPrintDriver();
    if (!printer) return this;
    screen->pushCursor(stdCursors[waitCursor]);
    View* super = superView();
    const PackedPoint origin = outsideOrigin(), size = outsideExtent();
    const std::int32_t mode = displayMode_;
    // The label shows its container's background: the title sits on a plain white box.
    Owned<View3d> titleBox(View3d::new_());
    Owned<StringView> title(StringView::new_());
    title->attachTo(titleBox.get());
    int failed = 0;
    escGuard(
        [&] {
            if (super) removeFromSuperView();
            currentDispDriver = printer;
            if (mode & (showScrollBars | showAutoScale)) displayMode(mode & (showTraces | showScaleFields | showTicLabels));
            XYDevice* g = graph();
            title->str(g && g->name() ? g->name() : "");
            title->centerJustify();
            title->foregroundColorIndex(printer->allocColorByName("Trace Pen 0"));
            const int th = mode ? title->defaultExtent().y() : 0;
            const PackedPoint page = printer->extent();
            const double s = std::min(static_cast<double>(page.x()) / size.x(),
                                      static_cast<double>(page.y()) / (size.y() + th));
            printer->outsideExtent({static_cast<int>(page.x() / s), static_cast<int>(page.y() / s)});
            const PackedPoint logical = printer->extent();
            outsideOrigin({(logical.x() - size.x()) / 2, (logical.y() - th - size.y()) / 2 + th});
            outsideExtent(size);
            titleBox->makePlain();
            titleBox->borderWidth(0);
            titleBox->backgroundColorIndex(printer->allocColorByName("White"));
            titleBox->outsideExtent({size.x(), th});
            titleBox->outsideOrigin({outsideOrigin().x(), outsideOrigin().y() - th});
            title->outsideExtent({size.x(), th});
            title->outsideOrigin(titleBox->outsideOrigin());
            attachTo(printer);
            if (th) titleBox->attachTo(printer);
            // The page is the printer driver's own: it is reached by its message.
            printer->perform("renderPage");
            titleBox->attachTo(nullptr);
            removeFromSuperView();
        },
        [&](int code) { failed = code; });
    currentDispDriver = screen;
    if (superView()) removeFromSuperView();
    if (displayMode_ != mode) displayMode(mode);
    if (titleBox->superView()) titleBox->attachTo(nullptr);
    title->attachTo(nullptr);
    outsideOrigin(origin);
    outsideExtent(size);
    if (super) attachTo(super);
    printer->free();
    screen->popCursor();
    if (failed) escRaise(failed);
    return this;
}

}  // namespace qel
