/*
 * Shows one of two picture views for a two-state control and keeps that one, current_, attached as
 * a subview while the other waits detached. A change of state or highlight swaps them, and the
 * newcomer is sized and placed before it is attached. Layout runs in pairs, setPixmapExtent before
 * setPixmapOrigin, and works from the control's extent, title and labels. The picture view draws
 * itself; displayView adds the text and the focus marquee around it.
 */
#include "toolkit/pixmaptoggle.h"

#include <algorithm>
#include <cstring>

#include "runtime/classrecord.h"
#include "runtime/scmemory.h"
#include "runtime/sctext.h"
#include "toolkit/dispdriver.h"
#include "toolkit/inputevent.h"
#include "toolkit/pixmapview.h"

namespace qel {

QEL_DEFINE_CLASS(PixmapToggle, "@@@**CCCs");

namespace {

PixmapView* pixmaptoggleNewPicture() {
    auto* p = PixmapView::new_();
    p->borderWidth(0);
    p->pictureMode(pictureActual);
    return p;
}

}  // namespace

Object* PixmapToggle::initialize() {
    super::initialize();
    on_ = pixmaptoggleNewPicture();
    off_ = pixmaptoggleNewPicture();
    topIsActive_ = titleVisible_ = true;
    displayMode_ = 3;
    current_ = off_;
    off_->attachTo(this);
    return this;
}

// The twin gets its own pictures and label strings, since free releases them and sharing would
// release them twice. Its picture follows state_ alone, so a press held on the original is not
// carried over.
Object* PixmapToggle::copy() const {
    auto* twin = static_cast<PixmapToggle*>(super::copy());
    twin->on_ = static_cast<PixmapView*>(on_->copy());
    twin->off_ = static_cast<PixmapView*>(off_->copy());
    twin->topLabel_ = sc_strdup(topLabel_);
    twin->bottomLabel_ = sc_strdup(bottomLabel_);
    twin->current_ = state_ ? twin->on_ : twin->off_;
    twin->current_->attachTo(twin);
    return twin;
}

Object* PixmapToggle::free() {
    for (PixmapView* p : {on_, off_})
        if (p) {
            p->removeFromSuperView();
            p->free();
        }
    on_ = off_ = current_ = nullptr;
    topLabel_ = static_cast<char*>(sc_free(topLabel_));
    bottomLabel_ = static_cast<char*>(sc_free(bottomLabel_));
    return super::free();
}

PixmapToggle* PixmapToggle::onPixmapFileName(const char* name) {
    on_->fileName(name);
    // A hidden picture needs no layout here, because onStateChangeDo does it when the picture
    // comes in. A shown one is erased while it still has its old bounds, as the new file may
    // differ in size.
    if (current_ == on_) {
        on_->erase();
        setPixmapExtent(on_);
        setPixmapOrigin(on_);
        if (!erased()) on_->show();
    }
    return this;
}

PixmapToggle* PixmapToggle::offPixmapFileName(const char* name) {
    off_->fileName(name);
    if (current_ == off_) {
        off_->erase();
        setPixmapExtent(off_);
        setPixmapOrigin(off_);
        if (!erased()) off_->show();
    }
    return this;
}

PixmapToggle* PixmapToggle::topLabel(const char* s) {
    topLabel_ = sc_strassign(topLabel_, s);
    return this;
}
PixmapToggle* PixmapToggle::bottomLabel(const char* s) {
    bottomLabel_ = sc_strassign(bottomLabel_, s);
    return this;
}
PixmapToggle* PixmapToggle::labelsVisible(bool flag) {
    labelsVisible_ = flag;
    return this;
}
PixmapToggle* PixmapToggle::topIsActive(bool flag) {
    topIsActive_ = flag;
    return this;
}
PixmapToggle* PixmapToggle::titleVisible(bool flag) {
    titleVisible_ = flag;
    setPixmapExtent(current_);
    setPixmapOrigin(current_);
    return this;
}

PixmapToggle* PixmapToggle::displayMode(int mode) {
    // The number is also the pictures' own mode: 0 scales them to the control, which may then
    // stretch, and 3 keeps their natural size. Another number draws a caution and leaves the mode
    // as it was.
    if (mode == 0 || mode == 3) {
        displayMode_ = std::int16_t(mode);
        canStretchX(mode == 0);
        canStretchY(mode == 0);
    } else {
        cautionWithInt("display mode %d not valid", mode);
    }
    on_->pictureMode(displayMode_);
    off_->pictureMode(displayMode_);
    setPixmapExtent(current_);
    setPixmapOrigin(current_);
    return this;
}

int PixmapToggle::widerLabel() const {
    DispDriver* d = currentDispDriver;
    return std::max(topLabel_ ? d->widthOfStringInFont(topLabel_, font_) : 0,
                    bottomLabel_ ? d->widthOfStringInFont(bottomLabel_, font_) : 0);
}

void PixmapToggle::setPixmapExtent(PixmapView* p) {
    if (!p) return;
    if (displayMode_ == 3) return static_cast<void>(p->setDefaultExtent());
    // The margins that defaultExtent adds are taken off again. In an extent of 100 by 60, with a
    // widest label of 30 and a title font height of 12, the picture gets 100 - 42 = 58 by 60 - 6 -
    // 15 = 39.
    const int w = extent().x() - (labelsVisible_ ? 12 + widerLabel() : 6);
    const int h = extent().y() - 6 - (titleVisible_ && label_ ? fontHeight(*currentDispDriver) + 3 : 0);
    p->outsideExtent({w, h});
}

void PixmapToggle::setPixmapOrigin(PixmapView* p) {
    if (!p) return;
    int x = centerX();
    // Moving left by half the label width plus its gap keeps picture and labels centred together:
    // a widest label of 30 moves the picture by 18.
    if (labelsVisible_) x -= (widerLabel() + 6) / 2;
    const int y = titleVisible_ && label_ ? top() + fontHeight(*currentDispDriver) + 6 : top() + 3;
    p->outsideTopCenter({x, y});
}

Rectangle* PixmapToggle::extent(PackedPoint e) {
    // The base must store the extent first, since the layout reads it back.
    BiStateControl::extent(e);
    setPixmapExtent(current_);
    setPixmapOrigin(current_);
    return this;
}

PackedPoint PixmapToggle::defaultExtent() {
    // The larger of both pictures counts, so a change of state needs no new size. Two and a half
    // font heights keep the top and bottom labels apart: 30 pixels for a font height of 12.
    int w = std::max(on_->defaultExtent().x(), off_->defaultExtent().x());
    int h = std::max(on_->defaultExtent().y(), off_->defaultExtent().y());
    DispDriver& d = *currentDispDriver;
    if (labelsVisible_) {
        h = std::max(h, int(fontHeight(d) * 2.5));
        w += widerLabel() + 6;
    }
    if (titleVisible_ && label_) {
        h += fontHeight(d) + 3;
        w = std::max(w, d.widthOfStringInFont(label_, font_));
    }
    return View3d::defaultExtent() + PackedPoint(w + 6, h + 6);
}

bool PixmapToggle::isInHotArea() {
    // Once the picture has a file, a press beside it, on a label or the title, does not count.
    if (current_ && current_->fileName()) return current_->containsPt(currentEvent.position);
    return containsPt(currentEvent.position);
}

// A held press shows the other position.
void PixmapToggle::onStateChangeDo() {
    // The flags differ for a held press on an off control and for an on control at rest. A held
    // press on an on control makes them equal, which shows the off picture.
    PixmapView* p = state_ != highlight_ ? on_ : off_;
    if (p == current_) return;
    current_->removeFromSuperView();
    setPixmapExtent(p);
    setPixmapOrigin(p);
    current_ = p;
    p->attachTo(this);
    repaint();
}

View* PixmapToggle::foregroundColorIndex(ColorIndex c) {
    BiStateControl::foregroundColorIndex(c);
    if (on_) on_->foregroundColorIndex(c), off_->foregroundColorIndex(c);
    return this;
}

View3d* PixmapToggle::backgroundColorIndex(ColorIndex c) {
    BiStateControl::backgroundColorIndex(c);
    if (on_) on_->backgroundColorIndex(c), off_->backgroundColorIndex(c);
    return this;
}

bool PixmapToggle::keyboardEvent() {
    if (BiStateControl::keyboardEvent()) return true;
    if (!labelsVisible_ || !editEnabled_ || currentDispDriver->getFocus() != this) return false;
    const int key = currentEvent.keyCode;
    const int onKey = topIsActive_ ? keyUp : keyDown, offKey = topIsActive_ ? keyDown : keyUp;
    // A key toward the position already taken is left unhandled, so the caller may use it.
    if (key == onKey && !state_) return activate(), true;
    if (key == offKey && state_) return deactivate(), true;
    return false;
}

void PixmapToggle::displayView(DispDriver& d, Region* region) {
    d.setClipRegion(region);
    const ColorIndex c = editEnabled_ ? foreground_ : shadow_;
    const PackedPoint p = current_->outsideOrigin(), q = current_->outsideExtent();
    auto write = [&](const char* s, PackedPoint at) {
        d.textWriteLengthAtFontForegroundBackgroundRule(s, int(std::strlen(s)), at, font_, c, background_, ruleCopy);
    };
    if (labelsVisible_) {
        if (topLabel_) write(topLabel_, {p.x() + q.x() + 5, p.y()});
        if (bottomLabel_) write(bottomLabel_, {p.x() + q.x() + 5, p.y() + q.y() - fontHeight(d) - 1});
    }
    if (titleVisible_ && label_) {
        const int w = d.widthOfStringInFont(label_, font_);
        write(label_, {outsideLeft() + (outsideWidth() - w) / 2, outsideTop() + 3});
    }
    if (d.getFocus() == this)
        d.drawMarqueeAtCornerColorClipBy(p - PackedPoint(2, 2), current_->outsideCorner() + PackedPoint(2, 2), foreground_,
                                         region);
}

}  // namespace qel
