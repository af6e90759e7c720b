#include "editor/contpu.h"

#include <algorithm>

#include "editor/contatrvw.h"
#include "runtime/classrecord.h"
#include "toolkit/dispdriver.h"
#include "toolkit/viewgroup.h"

namespace qel {

QEL_DEFINE_CLASS(ContPU, nullptr, QEL_METHOD("setDefaultOnscreenExtent", &ContPU::setDefaultOnscreenExtent));

namespace {

// The margin around the shown view.
constexpr int fieldBorder = 6;

PackedPoint screenTopLeft() { return currentDispDriver ? currentDispDriver->origin() : PackedPoint{0, 0}; }
PackedPoint screenSize() { return currentDispDriver ? currentDispDriver->extent() : PackedPoint{32767, 32767}; }

}  // namespace

Object* ContPU::initialize() {
    super::initialize();
    addOKButton("OK");
    addCancelButton("Cancel");
    fieldVG()->edge(true)->edgeTopBottomLeftRight(fieldBorder, fieldBorder, fieldBorder, fieldBorder);
    return this;
}

ContPU* ContPU::showView(View* v) {
    if (shown_) {
        removeAllFields();
        shown_->free();
    }
    shown_ = v;
    if (!v) return this;
    v->attachTo(fieldVG());
    if (auto* editor = dynamic_cast<ContAtrVw*>(v))
        editor->dependentMessage(this, Selector("setDefaultOnscreenExtent"));
    v->setDefaultExtent();
    createFieldList();
    return this;
}

ContPU* ContPU::setDefaultOnscreenExtent() {
    createFieldList();
    const PackedPoint size = defaultExtent(), at = outsideOrigin();
    const PackedPoint so = screenTopLeft(), se = screenSize();
    const int x = std::max<int>(std::min<int>(so.x() + se.x(), at.x() + size.x()) - size.x(), so.x());
    const int y = std::max<int>(std::min<int>(so.y() + se.y(), at.y() + size.y()) - size.y(), so.y());
    moveToSize({x, y}, size);
    return this;
}

ContPU* ContPU::addVScrollBar() {
    if (!shown_) errorNumberWithStr(999, "no contview yet on addVScrollbar");
    const PackedPoint size = defaultExtent(), se = screenSize();
    if (size.y() <= se.y()) return this;
    if (auto* editor = dynamic_cast<ContAtrVw*>(shown_)) editor->dependentMessage(nullptr, Selector(0));
    fieldVG()->enableVScrollbar();
    moveToSize({outsideOrigin().x(), screenTopLeft().y()},
               {std::min<int>(se.x(), size.x()) + scrollBarThickness, se.y()});
    return this;
}

ContPU* ContPU::clipToCurrentDisplay() {
    const PackedPoint size = defaultExtent(), se = screenSize();
    if (size.x() <= se.x() && size.y() <= se.y()) return this;
    moveToSize({outsideOrigin().x(), screenTopLeft().y()}, {std::min<int>(size.x(), se.x()), std::min<int>(size.y(), se.y())});
    return this;
}

}  // namespace qel
