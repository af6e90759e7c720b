/*
 * Shows a picture with a text label under it, the label being the model object's name. attachImage
 * makes the picture and attaches it as a sub view, extent gives it the height left above the
 * label, and displayView writes the text directly below it. A change sent by the model replaces
 * the text. The view owns both the heap text and the picture, so copy duplicates them and free
 * releases them. saveToLevel and getFrom carry picture, mode and label switch through a program
 * file.
 */
#include "editor/iconview.h"

#include <algorithm>
#include <cstring>

#include "editor/framecolors.h"
#include "model/nportdev.h"
#include "runtime/classrecord.h"
#include "runtime/namederrors.h"
#include "runtime/owned.h"
#include "runtime/scmemory.h"
#include "runtime/scpath.h"
#include "runtime/sctext.h"
#include "runtime/stream.h"
#include "toolkit/dispdriver.h"
#include "toolkit/pixmapview.h"

namespace qel {

QEL_DEFINE_CLASS(IconView, nullptr);

namespace {

// A null text counts as an empty one, so a missing name equals "".
bool sameText(const char* a, const char* b) { return std::strcmp(a ? a : "", b ? b : "") == 0; }

int lineHeight(FontIndex f) { return currentDispDriver ? currentDispDriver->heightOf(f) : 0; }

}  // namespace

Object* IconView::initialize() {
    super::initialize();
    makeVertical();
    centerJustify();
    borderWidth(0);
    edge(false);
    betweenSpace(0);
    doLayout(false);
    // A heap copy, not the literal, because free and updateBecauseChangedAt hand the old text to
    // sc_free.
    labelText_ = sc_strdup("<nil>");
    labelVisible_ = true;
    pictureMode_ = modeCentered;
    const FrameColors& fc = frameColors();
    font(fc.titleFont);
    foregroundColorIndex(fc.titleText);
    backgroundColorIndex(fc.title);
    return this;
}

Object* IconView::copy() const {
    auto* twin = static_cast<IconView*>(super::copy());
    twin->labelText_ = sc_strdup(labelText_);
    // The twin must not keep the original's picture, or both would free it. A picture held but not
    // attached here stays unattached in the twin.
    twin->pixmapView_ = nullptr;
    if (pixmapView_) {
        twin->pixmapView_ = static_cast<PixmapView*>(pixmapView_->copy());
        if (pixmapView_->superView() == this) twin->pixmapView_->attachTo(twin);
    }
    return twin;
}

Object* IconView::free() {
    removeCurrentImage();
    labelText_ = static_cast<char*>(sc_free(labelText_));
    return super::free();
}

ColorIndex IconView::defaultBgIndex() { return frameColors().title; }
ColorIndex IconView::defaultFgIndex() { return frameColors().titleText; }
FontIndex IconView::defaultFontIndex() { return frameColors().titleFont; }

IconView* IconView::labelVisible(bool flag) { return labelVisible_ = flag, this; }

// The mode is kept even without a picture: attachImage hands it to the next one, so mode and image
// may be set in either order.
IconView* IconView::pictureMode(std::uint8_t mode) {
    pictureMode_ = mode;
    if (pixmapView_) pixmapView_->pictureMode(mode);
    return this;
}

bool IconView::iconVisible() const { return pixmapView_ && pixmapView_->superView() == this; }

// Does not release a picture already held, so call removeCurrentImage first, as getFrom does. The
// picture starts at the size of the whole view; extent takes off the room for the label.
IconView* IconView::attachImage(const char* name) {
    Owned<PixmapView> picture(PixmapView::new_());
    picture->pictureMode(pictureMode_);
    picture->fileName(name);
    picture->borderWidth(2);
    picture->makeFlat();
    picture->backgroundColorIndex(backgroundColorIndex());
    picture->foregroundColorIndex(frameColors().titleText);
    picture->outsideExtent(extent());
    picture->outsideOrigin(origin());
    pixmapView_ = picture.release();
    pixmapView_->attachTo(this);
    return this;
}

IconView* IconView::removeCurrentImage() {
    if (!pixmapView_) return this;
    // Detached before it is freed, so that this view is not left holding a dead sub view.
    pixmapView_->removeFromSuperView();
    pixmapView_->free();
    pixmapView_ = nullptr;
    return this;
}

Rectangle* IconView::extent(PackedPoint e) {
    super::extent(e);
    if (!pixmapView_) return this;
    const PackedPoint o = origin();
    int h = extent().y();
    pixmapView_->borderWidth(2);
    pixmapView_->outsideOrigin(o);
    // With a height of 60 and a text line of 14 the picture gets 46, and the label starts 46 below
    // the origin. A hidden label leaves it all 60.
    if (labelVisible_) h -= lineHeight(font());
    pixmapView_->outsideExtent({extent().x(), h});
    return this;
}

PackedPoint IconView::defaultExtent() {
    const PackedPoint a = View3d::defaultExtent();
    int labelW = 0, labelH = 0;
    if (labelVisible_ && currentDispDriver) {
        const int t = currentDispDriver->widthOfStringInFont(labelText_ ? labelText_ : "", font());
        // The margin is a tenth of the text width but at least 4: a text 100 wide asks for 110,
        // one 20 wide for 24.
        labelW = t + std::max(t / 10, 4);
        labelH = lineHeight(font());
    }
    const PackedPoint p = pixmapView_ ? pixmapView_->defaultExtent() : PackedPoint();
    // Label and picture are stacked, so the wider one sets the width and the heights add up.
    return {a.x() + std::max<int>(labelW, p.x()), a.y() + labelH + p.y()};
}

void IconView::displayView(DispDriver& d, Region* region) {
    if (!labelText_ || !labelVisible_) return;
    const PackedPoint o = origin(), e = extent();
    const int tw = d.widthOfStringInFont(labelText_, font()), th = d.heightOf(font());
    // Without a picture the text is centred in height: in a view 40 high, a font 14 high starts
    // (40 - 14 - 1) / 2 = 12 below the origin.
    const int y = pixmapView_ ? o.y() + pixmapView_->outsideHeight() : o.y() + (e.y() - th - 1) / 2;
    d.setClipRegion(region);
    d.textWriteLengthAtFontForegroundBackgroundRule(labelText_, static_cast<int>(std::strlen(labelText_)),
                                                    {o.x() + (e.x() - tw) / 2, y}, font(), foregroundColorIndex(),
                                                    foregroundColorIndex(), ruleCopy);
}

bool IconView::cursorMove() { return superView() ? superView()->cursorMove() : false; }

void IconView::updateBecauseChangedAt(Object* sender, Change change, int index) {
    if (sender && sender == model()) {
        const char* now = sender->name();
        if (change == Change::any || change == Change::newModel) {
            sc_free(labelText_);
            labelText_ = sc_strdup(now ? now : "");
        } else if (change == Change::title && labelText_ && !sameText(labelText_, now)) {
            sc_free(labelText_);
            labelText_ = sc_strdup(now ? now : "");
            // A changed title refits the width and keeps the present height; the branch for a new
            // model replaces the text without resizing.
            resize({defaultExtent().x(), outsideHeight()});
        }
    }
    super::updateBecauseChangedAt(sender, change, index);
}

// Program-file entries

void IconView::saveToLevel(Stream* writer, int level) {
    super::saveToLevel(writer, level);
    const auto n = static_cast<std::int16_t>(level);
    if (pixmapView_ && pictureMode_ == modeScaled) writer->atPutNameValue(n, "pictureMode", "scaled");
    if (pixmapView_ && pixmapView_->fileName()) {
        OwnedBlock<char> rel(sc_installrelpath(pixmapView_->fileName(), installBitmaps));
        writer->atPutNameStr(n, "iconImage", rel ? rel.get() : pixmapView_->fileName());
    }
    if (!labelVisible_) writer->atPutNameValue(n, "label", "off");
}

void IconView::getFrom(const char* keyword, Stream* reader) {
    if (std::strcmp(keyword, "pictureMode") == 0) {
        const char* mode = reader->nextArg();
        if (sameText(mode, "centered"))
            pictureMode(modeCentered);
        else if (sameText(mode, "scaled"))
            pictureMode(modeScaled);
        else
            raiseNamed(this, NamedError::unknownPictureMode);
    } else if (std::strcmp(keyword, "iconImage") == 0) {
        removeCurrentImage();
        attachImage(reader->nextString(1));
    } else if (std::strcmp(keyword, "label") == 0) {
        const char* value = reader->nextArg();
        if (sameText(value, "on")) labelVisible_ = true;
        if (sameText(value, "off")) labelVisible_ = false;
    } else if (std::strcmp(keyword, "image") == 0) {
        // The argument is read and dropped, which moves the reader past it.
        reader->nextArg();
    } else {
        super::getFrom(keyword, reader);
    }
}

}  // namespace qel
