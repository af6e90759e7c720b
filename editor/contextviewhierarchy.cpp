// ContextView: the tree of a work area's objects that a printout shows beside its picture.

#include <cstdio>
#include <string>

#include "editor/contextcarrier.h"
#include "editor/contextview.h"
#include "editor/devcarrier.h"
#include "editor/objecttree.h"
#include "editor/panelcarrier.h"
#include "editor/workareaprint.h"
#include "model/context.h"
#include "model/nportdev.h"
#include "runtime/classrecord.h"
#include "runtime/collection.h"

namespace qel {

namespace {

constexpr int gridCell = 100;

// The first match wins, so a root context reads "Main" whatever else it is. A null context falls
// through to the class name of the view.
const char* kindWord(const ContextView* w, const Context* c) {
    if (c && c->isRootContext()) return "Main ";
    if (c && c->isUserFunction()) return "UserFunction ";
    if (c && c->isUserObject()) return "UserObject ";
    return w->class_()->className();
}

std::string panelNote(int times) {
    if (times < 1) return "";
    if (times == 1) return "is added to panel";
    return "is added to panel " + std::to_string(times) + " times";
}

}  // namespace

// Names the cell that holds the rectangle's centre: a letter for the row, counted from A, then the
// column, counted from 1. Origin (250, 130) with size (100, 60) has its centre at (300, 160),
// which gives "B4".
std::string ContextView::mapLocation(PackedPoint origin, PackedPoint size) {
    char cell[32];
    std::snprintf(cell, sizeof cell, "%c%d", 'A' + (origin.y() + size.y() / 2) / gridCell,
                  (origin.x() + size.x() / 2) / gridCell + 1);
    return cell;
}

// Counts the panel's subviews that stand for the same device as the frame. Devices are compared by
// pointer, and without a panel view the count is 0.
int ContextView::isDeviceOnPanel(const DevCarrier* frame, const View* panelView) {
    Collection* views = panelView ? panelView->subViews() : nullptr;
    int times = 0;
    for (int i = 0; views && i < views->size(); ++i)
        if (auto* f = dynamic_cast<PanelCarrier*>(static_cast<Object*>(views->at(i))); f && f->device() == frame->device())
            ++times;
    return times;
}

// Adds this view's heading under parent, then one entry per device below that heading, calling
// itself on the view of a nested user object. With no context model only the heading appears.
ContextView* ContextView::showObjectHierarchyOnTreeView(TreeView* tree, TreeNode* parent, bool expand,
                                                        bool expandDevs, View* panelView) {
    Context* c = contextModel();
    // Cells as on the printed picture's grid.
    const PackedPoint shift = WorkAreaPrint::shiftOf(this);
    const std::string heading = std::string(kindWord(this, c)) + " \"" + objectTreeName(this, c) + "\"";
    TreeNode* item = addObjectTreeItem(tree, parent, heading);
    for (int i = 0; c && i < c->numDevices(); ++i) {
        NPortDevice* m = c->deviceAt(i);
        DevCarrier* frame = presentationViewFor(m);
        // An object without a frame has no place to report, so it is left out along with anything
        // inside it.
        if (!frame) continue;
        if (expand && m->isUserObject()) {
            // The cast rests on the isUserObject test above. Without a window or detail view the
            // object falls through to a plain entry.
            ContextCarrier* window = ContextCarrier::forContext(static_cast<Context*>(m));
            if (ContextView* inner = window ? window->detailView() : nullptr) {
                inner->showObjectHierarchyOnTreeView(tree, item, expand, expandDevs, panelView);
                // The inner call has already added a heading for this object, so an entry here
                // would list it twice.
                continue;
            }
        }
        const char* kind = m->defaultName();
        const char* name = m->name();
        // The shift moves only the origin; the size stays as it is.
        const std::string cell = mapLocation(frame->outsideOrigin() + shift, frame->outsideExtent());
        TreeNode* entry = addObjectTreeItem(tree, item,
                                            std::to_string(m->IDNumber()) + " at: " + cell + "  " + (kind ? kind : "") +
                                                " \"" + (name ? name : "") + "\" " +
                                                panelNote(isDeviceOnPanel(frame, panelView)));
        // A user object gets no property items, even when it is listed as a plain entry.
        if (expandDevs && !m->isUserObject()) addPropertyItems(tree, entry, m);
    }
    return this;
}

}  // namespace qel
