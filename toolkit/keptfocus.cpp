#include "toolkit/keptfocus.h"

#include "runtime/collection.h"
#include "toolkit/dispdriver.h"
#include "toolkit/view.h"

namespace qel {

namespace {

// Compares pointers only: v may have been freed meanwhile.
bool holds(const View* tree, const View* v) {
    if (tree == v) return true;
    if (const Collection* subs = tree->subViews())
        for (int i = 0; i < subs->size(); ++i)
            if (holds(static_cast<const View*>(subs->at(i)), v)) return true;
    return false;
}

// The driver holds every focus; any other view the focus inside it.
bool holdsFocus(const View* v) { return currentDispDriver && (v == currentDispDriver || v->containsFocus()); }

bool onDisplay(const View* v) { return v == currentDispDriver || v->isAttachedToDisplay(); }

}  // namespace

KeptFocus::KeptFocus(const View* v) : view_(v), focus_(holdsFocus(v) ? currentDispDriver->getFocus() : nullptr) {}

void KeptFocus::giveBack() const {
    DispDriver* d = currentDispDriver;
    if (focus_ && d && !d->getFocus() && onDisplay(view_) && holds(view_, focus_)) d->setFocus(focus_);
}

}  // namespace qel
