// TreeView: the tip that shows a label the view's right edge cuts off. While the
// pointer is over the tree, the tree holds the mouse focus so that it hears when the
// pointer leaves; it hands the focus back then.

#include "toolkit/dispdriver.h"
#include "toolkit/inputevent.h"
#include "toolkit/tooltip.h"
#include "toolkit/treeview.h"

namespace qel {

TreeView* TreeView::tipsEnabled(bool flag) {
    if (tip_) tip_->free();
    tip_ = nullptr;
    tipItem_ = nullptr;
    if (!flag) return this;
    tip_ = ToolTip::new_();
    tip_->useEventOrigin(false)->textVOffset(1)->translateTip(false)->delay(0);
    tip_->font(font_);
    return this;
}

bool TreeView::cursorMove() {
    DispDriver* d = currentDispDriver;
    if (tip_ && tip_->enabled() && d && DispDriver::toolTipsEnabled()) {
        const PackedPoint p = currentEvent.position;
        View* front = d->frontViewContaining(p);
        if (containsPt(p) && front && (front == this || front == tip_ || front->isDescendentOf(this))) {
            if (d->getMouseFocus() != this) {
                capturedFrom_ = d->getMouseFocus();
                capturing_ = true;
                d->setMouseFocus(this);
            }
            if (TreeNode* node = itemAtPoint(p)) {
                if (node == tipItem_) {
                    tip_->cursorMovingInside();
                } else {
                    tip_->deactivate();
                    tipItem_ = node;
                    PackedPoint o, size;
                    labelRectOfItem(node, o, size);
                    if (o.x() + size.x() - 1 > right() && node->item && node->item->text) {
                        tip_->str(node->item->text);
                        tip_->minimumExtent(tip_->defaultExtent() + PackedPoint(0, 2));
                        tip_->origin(o + PackedPoint(1, 1));
                        tip_->activate();
                    }
                }
            } else {
                tipItem_ = nullptr;
                tip_->deactivate();
            }
        } else if (capturing_) {
            d->setMouseFocus(capturedFrom_ == this ? nullptr : capturedFrom_);
            d->updateCaretClipList();
            capturedFrom_ = nullptr;
            capturing_ = false;
        }
    }
    return super::cursorMove();
}

void TreeView::killMouseFocus() {
    if (tip_) tip_->deactivate();
    tipItem_ = nullptr;
}

}  // namespace qel
