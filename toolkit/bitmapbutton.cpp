/*
 * Runs a push button whose face is one of up to four pictures, attached to it as a sub-view.
 * Changes of state or of the enabled flag choose a picture and hand it to swapTo, which detaches
 * the old one, fits the new one and attaches it. The file name setters load into a picture and
 * then call refresh, which acts only on the one being shown. A picture must get its extent before
 * its origin, because centring reads its size. Until a down picture is named, down_ is a copy of
 * up_ and is made again whenever the up file changes.
 */
#include "toolkit/bitmapbutton.h"

#include <algorithm>
#include <cstring>

#include "runtime/classrecord.h"
#include "toolkit/dispdriver.h"
#include "toolkit/pixmapview.h"

namespace qel {

QEL_DEFINE_CLASS(BitmapButton, "@@@@@CCCCs",
                 QEL_METHOD("upPixmapFileName:",
                            static_cast<BitmapButton* (BitmapButton::*)(const char*)>(&BitmapButton::upPixmapFileName)));

namespace {

PixmapView* newPicture(int mode) {
    auto* p = PixmapView::new_();
    p->borderWidth(0);
    p->pictureMode(mode);
    return p;
}

void freePicture(PixmapView*& p) {
    if (p) p = static_cast<PixmapView*>(p->free());
}

}  // namespace

Object* BitmapButton::initialize() {
    super::initialize();
    displayMode_ = 3;
    up_ = newPicture(displayMode_);
    // Gives the pressed state a picture from the start, so swapTo has one for both states before
    // any file is named. The disabled picture waits until disableEditing needs it.
    down_ = static_cast<PixmapView*>(up_->copy());
    canStretchX(false);
    canStretchY(false);
    current_ = up_;
    up_->attachTo(this);
    return this;
}

// The twin gets duplicates because free() releases the pictures of each button. Its current_ must
// point at one of those duplicates, so it is chosen anew from the enabled flag and the state; the
// focus plays no part.
Object* BitmapButton::copy() const {
    auto* twin = static_cast<BitmapButton*>(super::copy());
    auto dup = [](PixmapView* p) { return p ? static_cast<PixmapView*>(p->copy()) : nullptr; };
    twin->up_ = dup(up_);
    twin->down_ = dup(down_);
    twin->focused_ = dup(focused_);
    twin->disabled_ = dup(disabled_);
    twin->current_ = !editEnabled_ && twin->disabled_ ? twin->disabled_ : state_ ? twin->down_ : twin->up_;
    if (twin->current_) twin->current_->attachTo(twin);
    return twin;
}

Object* BitmapButton::free() {
    // Detached before they are freed, so that the button is not left with a freed sub-view. The
    // test passes over null pictures and those that are not attached here.
    for (PixmapView* p : {up_, down_, focused_, disabled_})
        if (p && p->superView() == this) p->removeFromSuperView();
    freePicture(up_);
    freePicture(down_);
    freePicture(focused_);
    freePicture(disabled_);
    current_ = nullptr;
    return super::free();
}

// A picture that is not shown is skipped, since swapTo fits it when its turn comes. The erase must
// come first, while the picture still has its old place and size.
void BitmapButton::refresh(PixmapView* p) {
    if (p != current_) return;
    p->erase();
    setPixmapExtent(p);
    setPixmapOrigin(p);
    if (!erased()) p->show();
}

// Replaces down_ with a new copy of up_. If down_ is on show it has to leave the button before it
// is freed, and the copy then takes its place as current_.
PixmapView* BitmapButton::freshCopyOfUp() {
    const bool wasCurrent = current_ == down_;
    if (wasCurrent) down_->removeFromSuperView();
    freePicture(down_);
    down_ = static_cast<PixmapView*>(up_->copy());
    if (wasCurrent) {
        current_ = down_;
        down_->attachTo(this);
        refresh(down_);
    }
    return down_;
}

BitmapButton* BitmapButton::upPixmapFileName(const char* name) {
    up_->fileName(name);
    refresh(up_);
    if (!hasDown_) freshCopyOfUp();
    return this;
}

const char* BitmapButton::upPixmapFileName() const { return up_->fileName(); }

BitmapButton* BitmapButton::downPixmapFileName(const char* name) {
    if (name && *name) {
        down_->fileName(name);
        refresh(down_);
        hasDown_ = true;
    } else {
        // A null or empty name drops the button's own down picture and goes back to a copy of the
        // up picture.
        freshCopyOfUp();
        hasDown_ = false;
    }
    return this;
}

BitmapButton* BitmapButton::focusedPixmapFileName(const char* name) {
    if (focused_) {
        focused_->fileName(name);
        refresh(focused_);
    }
    hasFocused_ = true;
    return this;
}

BitmapButton* BitmapButton::disabledPixmapFileName(const char* name) {
    if (disabled_) {
        disabled_->fileName(name);
        refresh(disabled_);
    }
    hasDisabled_ = true;
    return this;
}

BitmapButton* BitmapButton::titleVisible(bool flag) {
    titleVisible_ = flag;
    setPixmapExtent(current_);
    setPixmapOrigin(current_);
    return this;
}

BitmapButton* BitmapButton::displayMode(int mode) {
    if (mode == 0 || mode == 3) {
        displayMode_ = std::int16_t(mode);
        canStretchX(mode == 0);
        canStretchY(mode == 0);
    } else {
        // A refused mode leaves displayMode_ as it was; the steps below then apply the old mode
        // again.
        cautionWithInt("display mode %d not valid", mode);
    }
    for (PixmapView* p : {up_, down_, focused_, disabled_})
        if (p) p->pictureMode(displayMode_);
    setPixmapExtent(current_);
    setPixmapOrigin(current_);
    return this;
}

void BitmapButton::setPixmapExtent(PixmapView* p) {
    if (!p) return;
    if (displayMode_ == 3) {
        p->setDefaultExtent();
        return;
    }
    // In the stretching mode the picture fills the button except for the label's row: a button of
    // 60 by 50 with a font 12 high leaves 60 by 37.
    PackedPoint e = extent();
    if (titleVisible_ && label_) e -= PackedPoint(0, fontHeight(*currentDispDriver) + 1);
    p->outsideExtent(e);
}

// Centred on the button; where the parities differ the picture sits a pixel toward the
// origin, and it moves with the pressed face unless it has its own down picture.
void BitmapButton::setPixmapOrigin(PixmapView* p) {
    if (!p) return;
    int x = centerX(), y = centerY();
    // A button 25 wide and a picture 16 wide differ by 9, so x moves back by one. A picture larger
    // than the button gives a remainder of -1, which counts as odd too.
    if ((extent().x() - p->outsideWidth()) % 2) --x;
    if ((extent().y() - p->outsideHeight()) % 2) --y;
    if (isConcave() && !hasDown_) ++x, ++y;
    p->outsideOrigin(PackedPoint(x, y) - p->outsideExtent().half());
}

// A null picture or the one already shown changes nothing, so callers may pass a picture that was
// never made and the present one stays.
void BitmapButton::swapTo(PixmapView* p) {
    if (!p || p == current_) return;
    if (current_) current_->removeFromSuperView();
    setPixmapExtent(p);
    setPixmapOrigin(p);
    current_ = p;
    p->attachTo(this);
    repaint();
}

// Being disabled outranks the state, and a focused picture stands in for both up and down. There
// is no repaint here, unlike in the base class; swapTo repaints when the picture really changes.
void BitmapButton::onStateChangeDo() {
    DispDriver* d = currentDispDriver;
    const bool focusShown = d && d->getFocus() == this && keyboardEnabled_;
    const bool useFocused = focusShown && hasFocused_ && focused_;
    if (!editEnabled_)
        swapTo(disabled_);
    else if (state_)
        swapTo(useFocused ? focused_ : down_);
    else
        swapTo(useFocused ? focused_ : up_);
}

View* BitmapButton::enableEditing() {
    if (editEnabled_) return this;
    editEnabled_ = true;
    state_ ? makeConcaveNoRepaint() : makeConvexNoRepaint();
    swapTo(state_ ? down_ : up_);
    return this;
}

View* BitmapButton::disableEditing() {
    if (!editEnabled_) return this;
    editEnabled_ = false;
    // Made on first use from the up picture's file, drawn in the unavailable style; later calls
    // use the same picture again.
    if (!disabled_) {
        disabled_ = newPicture(displayMode_);
        disabled_->backgroundColorIndex(background_);
        disabled_->fileNameWithStyleWithCaution(up_->fileName(), styleUnavailable, true);
    }
    swapTo(disabled_);
    return this;
}

PackedPoint BitmapButton::defaultExtent() {
    const int b = borderWidth_;
    if (displayMode_ == 0) return outsideExtent() + PackedPoint(2 * b, 2 * b);
    // Takes the larger of the up and down pictures so that the size does not depend on the state.
    // Pictures of 16 by 15 with a border of 2 and no title give 16 + 4 + 4 = 24 by 15 + 4 + 3 =
    // 22.
    int w = std::max(up_->defaultExtent().x(), down_->defaultExtent().x());
    int h = std::max(up_->defaultExtent().y(), down_->defaultExtent().y());
    if (titleVisible_ && label_) {
        DispDriver& d = *currentDispDriver;
        h += fontHeight(d) + 1;
        w = std::max(w, d.widthOfStringInFont(label_, font_));
    }
    return {w + 2 * b + 4, h + 2 * b + 3};
}

// The base sets the size first because both fitting steps read it; they ignore a null current_.
Rectangle* BitmapButton::extent(PackedPoint e) {
    Button::extent(e);
    setPixmapExtent(current_);
    setPixmapOrigin(current_);
    return this;
}

View3d* BitmapButton::backgroundColorIndex(ColorIndex c) {
    Button::backgroundColorIndex(c);
    for (PixmapView* p : {down_, up_, focused_, disabled_})
        if (p) p->backgroundColorIndex(c);
    // Loaded again once its background has changed, from its own file if one was named, otherwise
    // from the up picture's.
    if (disabled_) {
        const char* source = hasDisabled_ ? disabled_->fileName() : up_->fileName();
        disabled_->fileNameWithStyleWithCaution(source, styleUnavailable, true);
    }
    return this;
}

void BitmapButton::displayView(DispDriver& d, Region* region) {
    d.setClipRegion(region);
    const PackedPoint o = origin(), e = extent(), c = corner();
    const int pressed = isConcave() ? 1 : 0;
    if (titleVisible_ && label_) {
        const int w = d.widthOfStringInFont(label_, font_), h = fontHeight(d);
        d.textWriteLengthAtFontForegroundBackgroundRule(
            label_, int(std::strlen(label_)), {o.x() + (e.x() - w) / 2 + pressed, o.y() + e.y() - h - 2 + pressed},
            font_, editEnabled_ ? foreground_ : shadow_, background_, ruleCopy);
    }
    // Stands in for a missing focused picture. The frame keeps its size and moves by one pixel
    // with the pressed face, as the label does.
    if (!focused_ && d.getFocus() == this && keyboardEnabled_) {
        if (pressed)
            d.drawMarqueeAtCornerColorClipBy(o + onePoint, c, foreground_, region);
        else
            d.drawMarqueeAtCornerColorClipBy(o, c - onePoint, foreground_, region);
    }
}

}  // namespace qel
