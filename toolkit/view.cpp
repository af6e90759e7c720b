/*
 * Keeps the tree of views: containment, stacking order, positions, and the model behind each view.
 * attachTo is the main path for changing links: it updates the parent's list, the back pointer,
 * the erased flag and the remembered offset together, and free and copyFrom detach through it.
 * Positions are absolute, so a move is handed down to the subviews by the same distance. Moving,
 * resizing or attaching a shown view marks clipListsDirty and records damage instead of drawing.
 * The last entry in a subview list is the front-most view, which hit testing relies on.
 */
#include "toolkit/view.h"

#include "runtime/classrecord.h"
#include "runtime/collection.h"
#include "runtime/msgruntime.h"
#include "runtime/namederrors.h"
#include "runtime/owned.h"
#include "toolkit/dispdriver.h"
#include "toolkit/region.h"

namespace qel {

// Starts true so that the first clip list is built rather than taken as current.
bool clipListsDirty = true;
std::int32_t displayDisableCount = 0;

// The casts pick one overload where a name serves as both getter and setter. A form without an
// entry, such as the superView setter, has no selector in this table.
QEL_DEFINE_CLASS(View, "@@@@iCCCCCi", QEL_METHOD("delete", &View::delete_),
                 QEL_METHOD("attachTo:", &View::attachTo),
                 QEL_METHOD("removeFromSuperView", &View::removeFromSuperView),
                 QEL_METHOD("removeAllSubViews", &View::removeAllSubViews),
                 QEL_METHOD("addSubView:", &View::addSubView), QEL_METHOD("removeSubView:", &View::removeSubView),
                 QEL_METHOD("superView", static_cast<View* (View::*)() const>(&View::superView)),
                 QEL_METHOD("subViews", static_cast<Collection* (View::*)() const>(&View::subViews)),
                 QEL_METHOD("toFront", &View::toFront), QEL_METHOD("toBack", &View::toBack),
                 QEL_METHOD("displayDriver", &View::displayDriver),
                 QEL_METHOD("controlStart", &View::controlStart),
                 QEL_METHOD("controlTerminate", &View::controlTerminate), QEL_METHOD("show", &View::show),
                 QEL_METHOD("erase", &View::erase), QEL_METHOD("hide", &View::hide),
                 QEL_METHOD("repaint", &View::repaint), QEL_METHOD("repaintRegion:", &View::repaintRegion),
                 QEL_METHOD("repaintWithSubViews", &View::repaintWithSubViews),
                 QEL_METHOD("updateView", &View::updateView), QEL_METHOD("flush", &View::flush),
                 QEL_METHOD("displayDisable", &View::displayDisable),
                 QEL_METHOD("displayEnable", &View::displayEnable),
                 QEL_METHOD("model:", static_cast<View* (View::*)(Object*)>(&View::model)),
                 QEL_METHOD("model", static_cast<Object* (View::*)() const>(&View::model)),
                 QEL_METHOD("privateModel:", &View::privateModel),
                 QEL_METHOD("name:", static_cast<View* (View::*)(const char*)>(&View::name)),
                 QEL_METHOD("param:", static_cast<View* (View::*)(std::int32_t)>(&View::param)),
                 QEL_METHOD("param", static_cast<std::int32_t (View::*)() const>(&View::param)),
                 QEL_METHOD("processEvent", &View::processEvent), QEL_METHOD("unknownEvent", &View::unknownEvent),
                 QEL_METHOD("leftButtonDown", &View::leftButtonDown), QEL_METHOD("leftButtonUp", &View::leftButtonUp),
                 QEL_METHOD("middleButtonDown", &View::middleButtonDown),
                 QEL_METHOD("middleButtonUp", &View::middleButtonUp),
                 QEL_METHOD("rightButtonDown", &View::rightButtonDown),
                 QEL_METHOD("rightButtonUp", &View::rightButtonUp), QEL_METHOD("cursorMove", &View::cursorMove),
                 QEL_METHOD("keyboardEvent", &View::keyboardEvent), QEL_METHOD("keyboardUp", &View::keyboardUp),
                 QEL_METHOD("enterWindowEvent", &View::enterWindowEvent),
                 QEL_METHOD("leaveWindowEvent", &View::leaveWindowEvent), QEL_METHOD("doubleClick", &View::doubleClick),
                 QEL_METHOD("wheelEvent", &View::wheelEvent),
                 QEL_METHOD("nonClientLeftButtonDown", &View::nonClientLeftButtonDown),
                 QEL_METHOD("nonClientLeftButtonUp", &View::nonClientLeftButtonUp),
                 QEL_METHOD("nonClientRightButtonDown", &View::nonClientRightButtonDown),
                 QEL_METHOD("nonClientRightButtonUp", &View::nonClientRightButtonUp),
                 QEL_METHOD("nonClientDoubleClick", &View::nonClientDoubleClick),
                 QEL_METHOD("nonClientCursorMove", &View::nonClientCursorMove),
                 QEL_METHOD("couldTakeFocus", &View::couldTakeFocus), QEL_METHOD("canTakeFocus", &View::canTakeFocus),
                 QEL_METHOD("cancel", &View::cancel), QEL_METHOD("superViewNotify:code:", &View::superViewNotifyCode),
                 QEL_METHOD("canBeDefaultPushButton", &View::canBeDefaultPushButton),
                 QEL_METHOD("isPopUpPanel", &View::isPopUpPanel),
                 QEL_METHOD("titleBarCanBeDeactivated", &View::titleBarCanBeDeactivated),
                 QEL_METHOD("isStringView", &View::isStringView),
                 QEL_METHOD("idPanelKludgeNotVisible", &View::idPanelKludgeNotVisible),
                 QEL_METHOD("captureEventsSentToNonQelSubViews", &View::captureEventsSentToNonQelSubViews),
                 QEL_METHOD("enableEditing", &View::enableEditing), QEL_METHOD("disableEditing", &View::disableEditing),
                 QEL_METHOD("disableEditingAsStatus", &View::disableEditingAsStatus),
                 QEL_METHOD("disableEditingAsGrayed", &View::disableEditingAsGrayed),
                 QEL_METHOD("forgetBackground", &View::forgetBackground),
                 QEL_METHOD("foregroundColorIndex:", &View::foregroundColorIndex),
                 QEL_METHOD("backgroundColorIndex:::",
                            static_cast<View* (View::*)(ColorIndex, ColorIndex, ColorIndex)>(&View::backgroundColorIndex)),
                 QEL_METHOD("backgroundColorIndex", static_cast<ColorIndex (View::*)()>(&View::backgroundColorIndex)),
                 QEL_METHOD("font:", &View::font), QEL_METHOD("scroll::", &View::scroll),
                 QEL_METHOD("unitWidth", &View::unitWidth), QEL_METHOD("unitHeight", &View::unitHeight),
                 QEL_METHOD("scrollUp:", &View::scrollUp), QEL_METHOD("scrollDown:", &View::scrollDown),
                 QEL_METHOD("scrollLeft:", &View::scrollLeft), QEL_METHOD("scrollRight:", &View::scrollRight),
                 QEL_METHOD("scrollPageUp", &View::scrollPageUp), QEL_METHOD("scrollPageDown", &View::scrollPageDown),
                 QEL_METHOD("scrollPageLeft", &View::scrollPageLeft),
                 QEL_METHOD("scrollPageRight", &View::scrollPageRight), QEL_METHOD("scrollHomeUp", &View::scrollHomeUp),
                 QEL_METHOD("scrollHomeDown", &View::scrollHomeDown), QEL_METHOD("scrollHomeLeft", &View::scrollHomeLeft),
                 QEL_METHOD("scrollHomeRight", &View::scrollHomeRight),
                 QEL_METHOD("scrollComplete", &View::scrollComplete), QEL_METHOD("moveFromUser", &View::moveFromUser),
                 QEL_METHOD("sizeFromUser", &View::sizeFromUser),
                 QEL_METHOD("modernSizeFromUser", &View::modernSizeFromUser), QEL_METHOD("fromUser", &View::fromUser),
                 QEL_METHOD("frameWidth", &View::frameWidth), QEL_METHOD("cornerPad", &View::cornerPad),
                 QEL_METHOD("canStretchX", &View::canStretchX), QEL_METHOD("canStretchY", &View::canStretchY),
                 QEL_METHOD("opaqueMoveEnabled", &View::opaqueMoveEnabled),
                 QEL_METHOD("toggleOpaqueMove", &View::toggleOpaqueMove),
                 QEL_METHOD("interactiveMoveToggle", &View::interactiveMoveToggle), QEL_METHOD("hitTest:", &View::hitTest),
                 QEL_METHOD("interactiveMove:", &View::interactiveMove),
                 QEL_METHOD("interactiveOpaqueMove:", &View::interactiveOpaqueMove),
                 QEL_METHOD("interactiveOutlineMove:", &View::interactiveOutlineMove),
                 QEL_METHOD("interactiveSize:", &View::interactiveSize),
                 QEL_METHOD("modernInteractiveSize:", &View::modernInteractiveSize),
                 QEL_METHOD("interactiveShape:", &View::interactiveShape));

namespace {

// A model need not be a DepObject: null and other classes give null, and callers then skip the
// dependent bookkeeping.
DepObject* asDepObject(Object* o) {
    return o && o->isKindOf(DepObject::classRecord()) ? static_cast<DepObject*>(o) : nullptr;
}

}  // namespace

Object* View::initialize() {
    super::initialize();
    // Not on screen yet; attachTo later takes this flag over from the parent.
    erased_ = true;
    model_ = nullptr;
    clipRegion_ = nullptr;
    superView_ = nullptr;
    subViews_ = nullptr;
    param_ = 0;
    ownsModel_ = false;
    redrawOnResize_ = true;
    hideWhenAttached_ = false;
    relativeOrigin_ = relativeOriginNotSet;
    return this;
}

// Gives a detached twin without subviews. An owned model is copied along with the view and a
// shared one stays shared; either way the twin registers with the model it ends up with.
Object* View::copy() const {
    Owned<View> twin(static_cast<View*>(super::copy()));
    twin->superView_ = nullptr;
    twin->subViews_ = nullptr;
    twin->clipRegion_ = nullptr;
    twin->movingSubViews_ = false;
    // Detached, so not on screen.
    twin->erased_ = true;
    // Cleared before the model is copied: until then model_ still names the original's model,
    // which the twin must not free.
    twin->ownsModel_ = false;
    if (ownsModel_ && model_) {
        twin->model_ = model_->copy();
        twin->ownsModel_ = true;
    }
    if (DepObject* m = asDepObject(twin->model_)) m->addDependent(twin.get());
    return twin.release();
}

Object* View::copyFrom(const Object* other) {
    const auto* v = static_cast<const View*>(other);
    // The parent, the list and the model are let go first, while the fields still name this view's
    // own. After super::copyFrom they could no longer be relied on for that.
    removeFromSuperView();
    if (subViews_) subViews_->free();
    subViews_ = nullptr;
    releaseModel();
    const bool keepErased = erased_;
    super::copyFrom(other);
    // Visibility is not taken from other; the view keeps the state it had once detached.
    erased_ = keepErased;
    // Tree links belong to one view only, so none of other's may remain here.
    superView_ = nullptr;
    subViews_ = nullptr;
    clipRegion_ = nullptr;
    movingSubViews_ = false;
    clipListsDirty = true;
    if (v->ownsModel_ && v->model_) model_ = v->model_->copy();
    if (DepObject* m = asDepObject(model_)) m->addDependent(this);
    return this;
}

Object* View::free() {
    // The driver refers to the views that hold the mouse, the focus and the caret, so these
    // references are dropped while this view still exists.
    if (DispDriver* d = currentDispDriver) {
        if (d->getMouseFocus() == this) d->setMouseFocus(nullptr);
        if (d->getFocus() == this) d->setFocus(nullptr);
        if (d->caretOwner() == this) d->caretDestroy();
    }
    // Subviews are not freed with their container. They are left without a parent and marked
    // erased, so none points at the freed view, and their class names are collected before the
    // caution is issued.
    if (subViews_ && subViews_->size() > 0) {
        disableCautionCancel();
        for (int i = subViews_->size() - 1; i >= 0; --i) {
            auto* sub = static_cast<View*>(subViews_->at(i));
            sub->superView_ = nullptr;
            sub->setErasedFlag();
            addCautionInfo(sub->class_()->className());
        }
        cautionWithStr("Subviews of class %s were not freed!", class_()->className());
    }
    if (subViews_) subViews_ = static_cast<Collection*>(subViews_->free());
    // Takes the view out of its parent's list, so that the parent keeps no pointer to it.
    removeFromSuperView();
    releaseModel();
    return super::free();
}

Object* View::delete_() { return free(); }

Object* View::awake() {
    super::awake();
    // Registers directly, because model would treat the model already in model_ as unchanged and
    // skip it.
    if (DepObject* m = asDepObject(model_)) m->addDependent(this);
    return this;
}

// Unregisters before freeing, as an owned model cannot be used afterwards. A shared model only
// loses this dependent. Both fields are reset, so a second call does nothing.
void View::releaseModel() {
    if (DepObject* m = asDepObject(model_)) m->removeDependent(this);
    if (ownsModel_ && model_) model_->free();
    model_ = nullptr;
    ownsModel_ = false;
}

// Tree.

View* View::attachTo(View* v) {
    // Also ends the detaching of a view that has no parent, so removeFromSuperView can be called
    // twice.
    if (v == superView_) return this;
    // Attaching below itself would close the tree into a loop, and walks up the parents would not
    // end.
    if (v && (v == this || v->isDescendentOf(this))) raiseNamed(this, NamedError::viewRecursion);
    // Read before the links change and compared with the new state at the end.
    const bool wasShown = shownOnDriver();
    if (superView_) {
        // Only a real detach drops the focus here; a view going straight to another parent does
        // not.
        if (!v && containsFocus()) currentDispDriver->setFocus(nullptr);
        View* old = superView_;
        // The old area is recorded while the view is still linked, since damage goes to the driver
        // of its tree.
        if (wasShown) damage(origin_, extent_);
        old->removeSubView(this);
        // Remembered for the next attach: a view at (120,80) under a parent at (100,50) keeps
        // (20,30).
        relativeOrigin_ = origin_ - old->origin();
        superView_ = nullptr;
        erased_ = true;
    }
    if (v) {
        // Comes before superView_ is set: addSubView takes a superView_ equal to itself as a sign
        // that the view may be listed already, and searches the list.
        v->addSubView(this);
        superView_ = v;
        erased_ = v->erased_;
        // With a kept offset of (20,30) and a new parent at (300,200), the view asks for
        // (320,230).
        if (isRelativeOriginSet()) outsideOrigin(v->origin() + relativeOrigin_);
    }
    if (subViews_)
        for (int i = 0; i < subViews_->size(); ++i) {
            auto* sub = static_cast<View*>(subViews_->at(i));
            // The subviews have to follow, because tests such as displayBoxContains read only a
            // view's own flag.
            erased_ ? sub->setErasedFlag() : sub->clearErasedFlag();
        }
    if (wasShown != shownOnDriver()) clipListsDirty = true;
    if (v && shownOnDriver()) damage(origin_, extent_);
    return this;
}

View* View::removeFromSuperView() { return attachTo(nullptr); }

View* View::removeAllSubViews() {
    // Runs backwards because each removal shortens the list. The subviews are detached, not freed.
    if (subViews_)
        for (int i = subViews_->size() - 1; i >= 0; --i) static_cast<View*>(subViews_->at(i))->removeFromSuperView();
    return this;
}

// A view is among the subviews of its superview only: one that has another (or none)
// is added without searching the list, which keeps building a large view linear.
View* View::addSubView(View* v) {
    // Catches only the view itself and its direct parent; attachTo checks the whole chain. Setting
    // v's superView_ is also left to attachTo.
    if (v == this || v == superView_) raiseNamed(this, NamedError::viewRecursion);
    if (!subViews_) subViews_ = Collection::new_();
    v->superView_ == this ? subViews_->addIfAbsent(v) : subViews_->add(v);
    return this;
}

// The newest subviews are the ones most often taken off: the search starts at the end.
View* View::removeSubView(View* v) {
    // Without a list the index starts at -1 and the loop is skipped. Only the list changes; v
    // keeps its superView_.
    for (int i = subViews_ ? subViews_->size() - 1 : -1; i >= 0; --i)
        if (subViews_->at(i) == v) {
            subViews_->removeAt(i);
            break;
        }
    return this;
}

// Takes over the list as it stands and frees the former one, unless both are the same. The
// superView_ of the views in it is not touched.
View* View::subViews(Collection* list) {
    if (subViews_ && subViews_ != list) subViews_->free();
    subViews_ = list;
    return this;
}

// Sets the pointer alone: unlike attachTo it changes no list, erased flag or damage.
View* View::superView(View* v) {
    superView_ = v;
    return this;
}

View* View::subViewContaining(PackedPoint p) const {
    if (!subViews_) return nullptr;
    // Searched from the end, so that of two overlapping subviews the one in front wins.
    for (int i = subViews_->size() - 1; i >= 0; --i) {
        auto* sub = static_cast<View*>(subViews_->at(i));
        if (sub->displayBoxContains(p)) return sub;
    }
    return nullptr;
}

// Goes down one level at a time, taking the front-most subview each time, until none contains the
// point. A subview reaching outside its parent is not found there, as the parent has to contain
// the point first.
View* View::frontViewContaining(PackedPoint p) {
    if (!displayBoxContains(p)) return nullptr;
    View* hit = this;
    while (View* deeper = hit->subViewContaining(p)) hit = deeper;
    return hit;
}

// Looks at the parents only, so a view is not a descendant of itself.
bool View::isDescendentOf(const View* v) const {
    for (const View* s = superView_; s; s = s->superView_)
        if (s == v) return true;
    return false;
}

// Tells about links, not visibility: an erased view can be attached.
bool View::isAttachedToDisplay() const { return currentDispDriver && isDescendentOf(currentDispDriver); }

// Walks up from the focused view, so a view counts when it or one below it has the focus. The walk
// stops at the driver, which therefore gets false for itself.
bool View::containsFocus() const {
    if (!currentDispDriver) return false;
    for (const View* f = currentDispDriver->getFocus(); f && f != currentDispDriver; f = f->superView_)
        if (f == this) return true;
    return false;
}

View* View::moveToFront(View* v) {
    if (!subViews_) return this;
    subViews_->moveToLast(v);
    // Stacking decides which view covers which, so a new order outdates the clip lists. No damage
    // is recorded here.
    clipListsDirty = true;
    return this;
}

View* View::moveToBack(View* v) {
    if (!subViews_) return this;
    subViews_->moveToFirst(v);
    clipListsDirty = true;
    return this;
}

View* View::stackAt(View* a, int b) {
    if (!subViews_) return this;
    subViews_->moveTo(a, b);
    clipListsDirty = true;
    return this;
}

// Without a parent there is no order to change and the result is null; toFront and toBack return
// this view in either case.
View* View::moveToFront() { return superView_ ? superView_->moveToFront(this) : nullptr; }
View* View::moveToBack() { return superView_ ? superView_->moveToBack(this) : nullptr; }

View* View::toFront() {
    moveToFront();
    return this;
}

View* View::toBack() {
    moveToBack();
    return this;
}

// The question climbs until some ancestor overrides it; a tree whose root does not gives null.
DispDriver* View::displayDriver() { return superView_ ? superView_->displayDriver() : nullptr; }

View* View::controlStart() {
    if (superView_) superView_->controlStart();
    return this;
}

View* View::controlTerminate() {
    if (superView_) superView_->controlTerminate();
    return this;
}

// Geometry.

Rectangle* View::origin(PackedPoint p) {
    if (p != origin_) {
        // The distance each subview is moved by: from (10,10) to (15,30) it is (5,20).
        const PackedPoint d = p - origin_;
        // A native child moves with its parent: only the view that moves by itself repaints.
        const bool repaints = shownOnDriver() && !superView_->movingSubViews_;
        // The area left behind is recorded before origin_ changes, the area moved to after the
        // subviews have followed.
        if (repaints) damage(origin_, extent_);
        origin_ = p;
        clipListsDirty = true;
        if (subViews_ && subViews_->size() > 0) {
            // While set, the subviews record no damage of their own. Each sets its own flag in
            // turn, which covers the deeper levels.
            movingSubViews_ = true;
            for (int i = subViews_->size() - 1; i >= 0; --i) static_cast<View*>(subViews_->at(i))->moveBy(d);
            movingSubViews_ = false;
        }
        if (repaints) damage(origin_, extent_);
    }
    // An explicit position replaces a remembered offset, even when the position itself does not
    // change.
    relativeOrigin_ = relativeOriginNotSet;
    return this;
}

Rectangle* View::extent(PackedPoint e) {
    if (e == extent_) return this;
    // The larger of each dimension covers the old and the new area at once: going from 100x40 to
    // 60x80 records 100x80.
    if (shownOnDriver()) damage(origin_, PackedPoint::max(extent_, e));
    extent_ = e;
    clipListsDirty = true;
    return this;
}

// Without a parent the offset is measured from (0,0).
PackedPoint View::offset() const { return origin() - (superView_ ? superView_->origin() : PackedPoint()); }

View* View::offset(PackedPoint d) {
    origin((superView_ ? superView_->origin() : PackedPoint()) + d);
    return this;
}

PackedPoint View::relativeOrigin() const {
    // While attached, the offset comes from the actual positions. The stored one counts only for a
    // detached view, and the absolute origin stands in when none is stored.
    if (superView_) return origin_ - superView_->origin();
    return isRelativeOriginSet() ? relativeOrigin_ : origin_;
}

View* View::relativeOrigin(PackedPoint r) {
    // The offset is stored after the move, because origin clears it. Without a parent the view
    // goes to (0,0) and the offset waits for attachTo.
    outsideOrigin(superView_ ? superView_->origin() + r : PackedPoint());
    relativeOrigin_ = r;
    return this;
}

// A later attach then leaves the origin alone, unless leaving a parent stores a new offset first.
View* View::forgetRelativeOrigin() {
    relativeOrigin_ = relativeOriginNotSet;
    return this;
}

PackedPoint View::defaultExtent() { return {}; }

View* View::setDefaultExtent() {
    outsideExtent(defaultExtent());
    return this;
}

View* View::resize(PackedPoint e) { return moveToSize(origin_, e); }
View* View::moveTo(PackedPoint p) { return moveToSize(p, extent_); }

// The content of a frame moves and sizes its frame instead; the frame may adjust the
// size it is given, so a second try follows.
View* View::moveToSize(PackedPoint p, PackedPoint e) {
    View* frame = superView_;
    if (frame && frame->clientView() == this) {
        // The frame gets the same change as the content: content at (104,120) of 200x100 in a
        // frame at (100,100) of 208x124, asked for (50,60) and 300x150, sends the frame to (46,40)
        // and 308x174. The second round reads all values afresh and runs only if the content's
        // size is still off.
        for (int tries = 0; tries < 2 && (tries == 0 || extent_ != e); ++tries)
            frame->moveToSize(p + (frame->origin_ - origin_), frame->extent_ + (e - extent_));
        return this;
    }
    outsideOrigin(p);
    outsideExtent(e);
    // The view also comes to the front, even if position and size stayed the same.
    if (superView_) superView_->moveToFront(this);
    return this;
}

// Touching edges count as covered: a 50x50 view at (10,10) covers 40x40 at (20,20), since both end
// at (60,60). An erased or non-opaque view covers nothing.
bool View::covers(PackedPoint o, PackedPoint s) {
    return origin_.bothLessEqual(o) && (o + s).bothLessEqual(origin_ + extent_) && !erased_ && isOpaque();
}

// The far edges lie outside: a 50x50 view at (10,10) contains (59,59) but not (60,60), so views
// side by side do not both claim a point.
bool View::displayBoxContains(PackedPoint p) const {
    return !erased_ && origin_.bothLessEqual(p) && p.bothLess(origin_ + extent_);
}

bool View::containsPt(PackedPoint p) const { return !erased_ && Rectangle::containsPt(p); }

// Takes the larger coordinate against each ancestor, as screenCorner takes the smaller, so the two
// bound the part left inside all of them. Siblings in front are not considered. For a view wholly
// outside an ancestor the corner can come before the origin. One erased ancestor is enough for the
// fixed erased value.
PackedPoint View::screenOrigin() const {
    if (erased_) return erasedScreenOrigin;
    PackedPoint r = origin_;
    for (const View* a = superView_; a; a = a->superView_) {
        if (a->erased_) return erasedScreenOrigin;
        r = PackedPoint::max(r, a->origin());
    }
    return r;
}

PackedPoint View::screenCorner() const {
    if (erased_) return erasedScreenCorner;
    PackedPoint r = outsideCorner();
    for (const View* a = superView_; a; a = a->superView_) {
        if (a->erased_) return erasedScreenCorner;
        r = PackedPoint::min(r, a->corner());
    }
    return r;
}

// Model and name.

View* View::model(Object* m) {
    if (m != model_) {
        // The former model is let go, and freed if owned, before the new one is stored; the view
        // then registers and updates itself at once.
        releaseModel();
        model_ = m;
        if (DepObject* d = asDepObject(m)) d->addDependent(this);
        updateBecauseChangedAt(m, Change::newModel, 0);
    }
    // A model set this way is not freed by the view. Passing the current model again also ends
    // ownership of it.
    ownsModel_ = false;
    return this;
}

View* View::privateModel(Object* m) {
    model(m);
    // Has to follow the call to model, which clears the flag.
    ownsModel_ = true;
    return this;
}

View* View::name(const char* s) {
    // The name lives in the model, so without one the call has no effect.
    if (!model_) return this;
    // Sent by selector, as model_ is a plain Object. A DepObject then tells its dependents about
    // the new title, which reaches other views on the same model.
    msgSend(model_, "name:", reinterpret_cast<Word>(s));
    if (DepObject* m = asDepObject(model_)) m->changedAt(Change::title, 0);
    return this;
}

const char* View::name() const { return model_ ? model_->name() : super::name(); }

View* View::param(std::int32_t p) {
    param_ = p;
    return this;
}

View* View::redrawOnResize(bool flag) {
    redrawOnResize_ = flag;
    return this;
}

View* View::hideWhenAttached(bool flag) {
    hideWhenAttached_ = flag;
    return this;
}

}  // namespace qel
