// PanelView: the tree of a panel's frames that a printout shows beside its picture.

#include <cstdio>
#include <string>

#include "editor/contextcarrier.h"
#include "editor/objecttree.h"
#include "editor/panelcarrier.h"
#include "editor/panelview.h"
#include "model/context.h"
#include "model/nportdev.h"
#include "runtime/classrecord.h"
#include "runtime/collection.h"
#include "runtime/owned.h"
#include "runtime/scpath.h"
#include "toolkit/pixmapview.h"

namespace qel {

namespace {

// Gives a line such as 12:  Button "Start"  (x=10, y=20) (w=80, h=30), with the place relative to
// the superview. The numbers need at most 44 characters and the fixed text 19, so the buffer of 96
// holds any values.
std::string placedText(const std::string& what, const std::string& file, const std::string& quoted, const View* v) {
    char place[96];
    const PackedPoint o = v->relativeOrigin();
    std::snprintf(place, sizeof place, "  (x=%d, y=%d) (w=%d, h=%d)", o.x(), o.y(), v->outsideWidth(),
                  v->outsideHeight());
    return what + ":  " + file + " \"" + quoted + "\"" + place;
}

// The quoted part is the word for the picture's mode. A picture without a file name is listed as
// None, and a name that cannot be made relative is shown in full.
std::string pictureText(const PixmapView* picture, int mode) {
    std::string file = "None";
    if (const char* name = picture->fileName()) {
        OwnedBlock<char> relative(sc_installrelpath(name, installBitmaps));
        file = relative ? relative.get() : name;
    }
    const char* word = pictureModeWord(mode);
    return placedText("Background picture file", file, word ? word : "(none)", picture);
}

}  // namespace

// Adds the panel's own item first and hangs everything else under it. Items follow the order of
// the subviews, not the Tab order.
PanelView* PanelView::showObjectHierarchyOnTreeView(TreeView* tree, TreeNode* parent, bool expand, bool expandDevs) {
    char size[48];
    std::snprintf(size, sizeof size, "  (w=%d, h=%d)", outsideWidth(), outsideHeight());
    TreeNode* item = addObjectTreeItem(
        tree, parent, std::string(class_()->className()) + " \"" + objectTreeName(this, model()) + "\"" + size);
    Collection* views = subViews();
    for (int i = 0; views && i < views->size(); ++i) {
        auto* v = static_cast<View*>(views->at(i));
        // The picture is a subview as well, so it is picked out before the test for frames, which
        // would skip it.
        if (v == pictureView_) {
            addObjectTreeItem(tree, item, pictureText(pictureView_, pictureMode_));
            continue;
        }
        auto* frame = dynamic_cast<PanelCarrier*>(v);
        NPortDevice* m = frame ? frame->device() : nullptr;
        if (!m) continue;
        // isUserObject() is what justifies the static cast to Context. If the object has no window
        // or no panel, control falls through and it gets an ordinary frame item.
        if (expand && m->isUserObject()) {
            ContextCarrier* window = ContextCarrier::forContext(static_cast<Context*>(m));
            if (auto* inner = window ? dynamic_cast<PanelView*>(window->panelView()) : nullptr) {
                // Passing item as the parent puts the inner panel's line where the frame's would
                // have been. The same flags go down, so user objects nested deeper are opened too.
                inner->showObjectHierarchyOnTreeView(tree, item, expand, expandDevs);
                continue;
            }
        }
        const char* name = m->name();
        TreeNode* entry = addObjectTreeItem(
            tree, item,
            placedText(std::to_string(m->IDNumber()), m->defaultName() ? m->defaultName() : "", name ? name : "", frame));
        if (expandDevs && !m->isUserObject()) addPropertyItems(tree, entry, m);
    }
    return this;
}

}  // namespace qel
