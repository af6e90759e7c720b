// ContextCarrier: a context window's pages of a printout: a picture of its work area,
// mapped on a lettered grid and stamped with the objects' numbers, and its description;
// then, when asked for, the pages of the objects inside.

#include <cstdio>
#include <string>

#include "editor/contextcarrier.h"
#include "editor/contextview.h"
#include "editor/devcarrier.h"
#include "editor/objecttree.h"
#include "editor/panelview.h"
#include "editor/ppconfig.h"
#include "editor/workareaprint.h"
#include "model/context.h"
#include "runtime/escapeframe.h"
#include "runtime/owned.h"
#include "runtime/strarray.h"
#include "toolkit/printlayout.h"
#include "toolkit/treeview.h"

namespace qel {

namespace {

// A page printed while another group is open closes that group and opens a new one
// after, so groups never nest.
template <class Body>
void inOwnGroups(PrintLayout* layout, Body&& body) {
    // The flag is taken before the body runs, since the body opens and closes a group of its own.
    // With no group open, neither call here is made and the body's group simply stands alone.
    const bool reopen = layout->betweenStartEnd();
    if (reopen) layout->endGroup();
    body();
    if (reopen) layout->startGroup();
}

}  // namespace

// A context whose enclosing window has a work area to print is skipped unless the options ask for
// the objects inside. Otherwise its own pages come first and the work area then prints its
// objects; without a work area there are only the context's own pages.
ContextCarrier* ContextCarrier::printAllUsingDriver(const char* title, PPConfig* options, PrintLayout* layout) {
    Context* c = contextModel();
    auto* outer = c ? dynamic_cast<Context*>(c->context()) : nullptr;
    auto* outerWindow = outer ? dynamic_cast<ContextCarrier*>(outer->contextCarrier()) : nullptr;
    if (outerWindow && outerWindow->detailViewAvailable() && !options->shouldPrintSubs()) return this;
    printObjectPageUsingDriver(title, options, layout);
    if (ContextView* w = detailView()) w->printSubObjectsUsingDriver(title, options, layout);
    return this;
}

// Snapping to the grid is one setting shared by all windows, so it is switched off for the page
// and put back afterwards. An error code raised while printing is held in failed and raised again
// only once the setting is restored.
ContextCarrier* ContextCarrier::printObjectPageUsingDriver(const char* title, PPConfig*, PrintLayout* layout) {
    const bool snap = DevCarrier::snapToGridEnabled();
    DevCarrier::snapToGridEnabled(false);
    int failed = 0;
    escGuard(
        [&] {
            if (detailViewAvailable()) printDetailUsingDriver(title, nullptr, layout);
            if (hasPanelView()) printPanelUsing(title, layout);
            Context* c = contextModel();
            StrArray* description = c ? c->description() : nullptr;
            // This leaves only the guarded block, so the snap setting below is still restored when
            // there is no description.
            if (!description || description->size() == 0) return;
            inOwnGroups(layout, [&] {
                layout->startGroup();
                layout->addTitle((std::string(title ? title : "") + ": User Description").c_str());
                for (int i = 0; i < description->size(); ++i) {
                    // A null line still takes its place on the page, as the indent alone.
                    const char* line = description->strAt(i);
                    layout->addTextNoSpacing(("     " + std::string(line ? line : "")).c_str());
                }
                layout->endGroup();
            });
        },
        [&](int code) { failed = code; });
    DevCarrier::snapToGridEnabled(snap);
    if (failed) escRaise(failed);
    return this;
}

// The heading carries the context's number unless it is the root context or the number is
// negative. A title "Calc" with number 12 and 5 objects gives "Calc (12): Detail View, Total
// Objects: 5"; for the root context it is "Calc: Detail View, Total Objects: 5".
ContextCarrier* ContextCarrier::printDetailUsingDriver(const char* title, PPConfig*, PrintLayout* layout) {
    ContextView* w = detailView();
    if (!w) return this;
    Context* c = contextModel();
    std::string heading = title ? title : "";
    if (c && !c->isRootContext() && c->IDNumber() >= 0) {
        // The number's text is a block this code must free; the heading copies it before the owner
        // goes out of scope.
        OwnedBlock<char> id(c->IDNumberStr());
        heading += " (" + std::string(id.get()) + "): Detail View";
    } else {
        heading += ": Detail View";
    }
    // The fixed text takes 17 characters and a 64-bit long at most 20 with its sign, so with the
    // closing zero 38 of the 48 are used.
    char count[48];
    std::snprintf(count, sizeof count, ", Total Objects: %ld", static_cast<long>(w->numDevices()));
    heading += count;
    inOwnGroups(layout, [&] {
        layout->startGroup();
        layout->addTitle(heading.c_str());
        layout->mapViewAndAddToBottomUseLettersTerminalWidthTitleBarHeight(WorkAreaPrint::of(w, true), true, 0, 0);
        TreeView* tree = newObjectTree();
        w->showObjectHierarchyOnTreeView(tree, nullptr, false, true, panelViewIfExists());
        layout->addViewToSideForceIt(fitObjectTree(tree), false);
        layout->endGroup();
    });
    return this;
}

// A copy of the panel, so that the one on screen stays as it is, beside the tree of its
// frames.
void ContextCarrier::printPanelUsing(const char* title, PrintLayout* layout) {
    auto* panel = dynamic_cast<PanelView*>(panelView());
    if (!panel) return;
    inOwnGroups(layout, [&] {
        layout->startGroup();
        TreeView* tree = newObjectTree();
        panel->showObjectHierarchyOnTreeView(tree, nullptr, false, false);
        layout->addTitle((std::string(title ? title : "") + ": Panel View").c_str());
        auto* picture = static_cast<PanelView*>(panel->copy());
        const PackedPoint size = panel->outsideExtent();
        // The copy takes the size of the panel on screen. If either side is zero or negative, as
        // in 0 by 200, the panel's default extent is used instead.
        picture->outsideExtent(size.x() > 0 && size.y() > 0 ? size : panel->defaultExtent());
        layout->mapViewAndAddToBottomUseLettersTerminalWidthTitleBarHeight(picture, false, 0, 0);
        layout->addViewToSideForceIt(fitObjectTree(tree), false);
        layout->endGroup();
    });
}

}  // namespace qel
