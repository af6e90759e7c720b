/*
 * Wraps a single exchangeable view in a button box and keeps that box on the screen. showView
 * frees the previous view, attaches the new one and rebuilds the focus fields from it; an editor
 * view is also given setDefaultOnscreenExtent as the message for this box. The two functions for
 * oversized views fit the box to the screen, and reArrangeFields shares the client area between
 * the view and the optional scroll bar.
 */
#include "editor/contpu.h"

#include <algorithm>

#include "editor/contatrvw.h"
#include "runtime/classrecord.h"
#include "runtime/collection.h"
#include "runtime/namederrors.h"
#include "toolkit/dispdriver.h"
#include "toolkit/scrollbar.h"
#include "toolkit/viewgroup.h"

namespace qel {

QEL_DEFINE_CLASS(ContPU, nullptr, QEL_METHOD("setDefaultOnscreenExtent", &ContPU::setDefaultOnscreenExtent));

namespace {

// The gap between the client area's edge and the shown view.
constexpr int shownInset = 3;

PackedPoint screenTopLeft() { return currentDispDriver ? currentDispDriver->origin() : PackedPoint{0, 0}; }
PackedPoint screenSize() { return currentDispDriver ? currentDispDriver->extent() : PackedPoint{32767, 32767}; }

}  // namespace

Object* ContPU::initialize() {
    super::initialize();
    addOKButton("OK");
    addCancelButton("Cancel");
    fieldBorder(6);
    return this;
}

Object* ContPU::free() {
    // The bar and the shown view are sub-views: they go with the box.
    bar_ = nullptr;
    shown_ = nullptr;
    return super::free();
}

void ContPU::takeFieldsOfShownView() {
    clearFieldList();
    if (!shown_) return;
    // A group contributes the entries of its field list in their order; any other view is itself
    // the field, provided it could take the focus.
    if (auto* group = dynamic_cast<ViewGroup*>(shown_)) {
        Collection* list = group->fieldList();
        for (int i = 0; i < list->size(); ++i) addSharedField(static_cast<View*>(list->at(i)));
        list->free();
    } else if (shown_->couldTakeFocus()) {
        addSharedField(shown_);
    }
}

ContPU* ContPU::showView(View* v) {
    if (shown_) {
        // The field list still refers to the old view or its parts, so it is emptied before that
        // view is freed.
        clearFieldList();
        shown_->removeFromSuperView();
        shown_->free();
    }
    shown_ = v;
    if (!v) return this;
    v->attachTo(this);
    if (auto* editor = dynamic_cast<ContAtrVw*>(v))
        editor->dependentMessage(this, Selector("setDefaultOnscreenExtent"));
    v->setDefaultExtent();
    takeFieldsOfShownView();
    return this;
}

ContPU* ContPU::setDefaultOnscreenExtent() {
    takeFieldsOfShownView();
    const PackedPoint size = defaultExtent(), at = outsideOrigin();
    const PackedPoint so = screenTopLeft(), se = screenSize();
    // On a screen from 0 to 1000, a box at 900 with width 300 moves to min(1000, 1200) - 300 =
    // 700. One 1200 wide would come to -200, and the outer max puts it at 0, so the left edge
    // stays in sight.
    const int x = std::max<int>(std::min<int>(so.x() + se.x(), at.x() + size.x()) - size.x(), so.x());
    const int y = std::max<int>(std::min<int>(so.y() + se.y(), at.y() + size.y()) - size.y(), so.y());
    moveToSize({x, y}, size);
    return this;
}

ContPU* ContPU::addVScrollBar() {
    if (!shown_) raiseNamed(this, NamedError::noContextViewYet);
    const PackedPoint size = defaultExtent(), se = screenSize();
    if (size.y() <= se.y()) return this;
    // Replaces the message set in showView with an empty one, because setDefaultOnscreenExtent
    // would put the box back to its default size instead of the screen height set below.
    if (auto* editor = dynamic_cast<ContAtrVw*>(shown_)) editor->dependentMessage(nullptr, Selector(0));
    bar_ = static_cast<VScrollBar*>(VScrollBar::new_());
    bar_->model(shown_);
    bar_->setDefaultExtent();
    bar_->attachTo(this);
    // The size was measured before the bar existed, so the bar's width is added here.
    moveToSize({outsideOrigin().x(), screenTopLeft().y()},
               {std::min<int>(se.x(), size.x()) + bar_->defaultExtent().x(), se.y()});
    return this;
}

ContPU* ContPU::clipToCurrentDisplay() {
    const PackedPoint size = defaultExtent(), se = screenSize();
    if (size.x() <= se.x() && size.y() <= se.y()) return this;
    moveToSize({outsideOrigin().x(), screenTopLeft().y()}, {std::min<int>(size.x(), se.x()), std::min<int>(size.y(), se.y())});
    return this;
}

void ContPU::reArrangeFields() {
    if (!shown_) return;
    const PackedPoint o = myClientViewOrigin(), c = myClientViewExtent();
    const int height = std::min<int>(shown_->defaultExtent().y(), c.y() - 2 * shownInset);
    auto* bevelled = dynamic_cast<View3d*>(shown_);
    // The bar stands beside the view, not over its right edge.
    const int width = c.x() - 2 - (bevelled ? 2 * bevelled->borderWidth() : 0) - (bar_ ? bar_->defaultExtent().x() : 0);
    shown_->outsideOrigin(o + PackedPoint(shownInset, shownInset));
    // With a client width of 300, a border of 2 and a bar of 16, the view gets 300 - 2 - 4 - 16 =
    // 278.
    shown_->outsideExtent({width, height});
    if (bar_) {
        const int barWidth = bar_->defaultExtent().x();
        bar_->outsideOrigin({o.x() + c.x() - barWidth, o.y() + shownInset});
        bar_->outsideExtent({barWidth, height});
    }
}

PackedPoint ContPU::insideDefaultExtent() {
    if (!shown_) return {};
    return shown_->defaultExtent() + PackedPoint((bar_ ? bar_->defaultExtent().x() : 0) + 2 * shownInset, 2 * shownInset);
}

View* ContPU::findSubViewContaining(PackedPoint p) { return shown_ ? shown_->subViewContaining(p) : nullptr; }

}  // namespace qel
