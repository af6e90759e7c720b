#include "editor/pvalueview.h"

#include "runtime/classrecord.h"
#include "runtime/depobject.h"

namespace qel {

QEL_DEFINE_CLASS(PValueView, nullptr);

Object* PValueView::initialize() {
    super::initialize();
    install();
    return this;
}

Object* PValueView::copy() const {
    auto* twin = static_cast<PValueView*>(super::copy());
    twin->part_ = nullptr;
    twin->install();
    twin->rewatch();
    twin->refresh();
    return twin;
}

Object* PValueView::free() {
    if (part_) part_->removeDependent(this);
    part_ = nullptr;
    return super::free();
}

// The model announces a replaced value object before it frees the old one.
void PValueView::rewatch() {
    DepObject* now = model() ? watchedPart() : nullptr;
    if (now == part_) return;
    if (part_) part_->removeDependent(this);
    part_ = now;
    if (part_) part_->addDependent(this);
}

void PValueView::updateBecauseChangedAt(Object* sender, int code, int index) {
    super::updateBecauseChangedAt(sender, code, index);
    if (!sender || (sender != model() && sender != part_)) return;
    rewatch();
    refresh();
}

}  // namespace qel
