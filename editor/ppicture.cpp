/*
 * Shows a Picture object's file through one child image view that covers the whole view and also
 * paints the background. A change reported by the model leads to loadModelsFile, which loads
 * through newImageCaution and then either takes the picture's size or lays out again at the
 * present one. The properties page works on a chooser that is remembered from privateMainVG until
 * the page is applied or cancelled. The display mode is held both here and in the image view, so
 * it is changed through pictureMode.
 */
#include "editor/ppicture.h"

#include <string>

#include "editor/devcarrier.h"
#include "editor/selectpixmapvg.h"
#include "kinds/picture.h"
#include "runtime/classrecord.h"
#include "runtime/escapeframe.h"
#include "runtime/namederrors.h"
#include "runtime/scpath.h"
#include "runtime/stream.h"
#include "toolkit/dispdriver.h"
#include "toolkit/pixmapview.h"
#include "toolkit/stdcursors.h"

namespace qel {

QEL_DEFINE_CLASS(PPicture, nullptr);

namespace {

// The chooser's modes: Actual, Centered, Scaled and Tiled.
constexpr int offeredModes =
    SelectPixmapVG::modeActual | SelectPixmapVG::modeCentered | SelectPixmapVG::modeScaled | SelectPixmapVG::modeTiled;

}  // namespace

Object* PPicture::initialize() {
    super::initialize();
    borderWidth(0);
    doLayout(false);
    pictureMode_ = pictureActual;
    imageView_ = PixmapView::new_();
    imageView_->borderWidth(0);
    imageView_->attachTo(this);
    // Asks the base class for the colour, because this class's own getter answers from the image
    // view as soon as imageView_ is set.
    imageView_->backgroundColorIndex(super::backgroundColorIndex());
    imageView_->pictureMode(pictureMode_);
    backgroundOnlyColorIndex(-1);
    return this;
}

// The twin gets its own image view, attached to itself, so loading a file in one does not change
// the other. It starts without a chooser, since an open page belongs to the original.
Object* PPicture::copy() const {
    auto* twin = static_cast<PPicture*>(super::copy());
    twin->chooser_ = nullptr;
    twin->imageView_ = static_cast<PixmapView*>(imageView_->copy());
    twin->imageView_->attachTo(twin);
    return twin;
}

Object* PPicture::free() {
    chooser_ = nullptr;
    return super::free();
}

PPicture* PPicture::pictureMode(int mode) {
    pictureMode_ = static_cast<std::int16_t>(mode);
    imageView_->pictureMode(mode);
    return this;
}

// The image view is moved and sized along with this view, which keeps it covering the whole area.
Rectangle* PPicture::extent(PackedPoint size) {
    super::extent(size);
    imageView_->outsideOrigin(origin());
    imageView_->outsideExtent(size);
    return this;
}

PackedPoint PPicture::defaultExtent() {
    const PackedPoint own = super::defaultExtent();
    const PackedPoint image = imageView_->defaultExtent();
    return {own.x() + image.x(), own.y() + image.y()};
}

// The image view paints the background; the view itself paints none.
View3d* PPicture::backgroundColorIndex(ColorIndex c) {
    // The colour can be set before initialize has made the image view. It then rests in the base
    // class, from where initialize hands it on.
    super::backgroundColorIndex(c);
    if (!imageView_) return this;
    imageView_->backgroundColorIndex(c);
    backgroundOnlyColorIndex(-1);
    return this;
}

ColorIndex PPicture::backgroundColorIndex() {
    return imageView_ ? imageView_->backgroundColorIndex() : super::backgroundColorIndex();
}

// Answers nil without a display. An error raised while loading is swallowed by the empty handler
// and leaves found false, so the image view is freed by its owner. On success release() hands it
// to the caller.
Object* PPicture::preloadImage(const char* path) {
    if (!currentDispDriver) return nullptr;
    Owned<PixmapView> image(static_cast<PixmapView*>(PixmapView::new_()));
    bool found = false;
    escGuard([&] { found = image->fileNameNoCaution(path) && image->image(); }, [](int) {});
    return found ? image.release() : nullptr;
}

bool PPicture::newImageCaution(const char* name, bool caution) {
    DispDriver* d = currentDispDriver;
    // The wait cursor is shown while editing but not while the program runs. The choice is kept in
    // pushed, so that the pop matches the push even if the running state changes during the load.
    const bool pushed = d && !(device() && device()->isRunning());
    if (pushed) d->pushCursor(stdCursors[waitCursor]);
    bool found = false;
    escGuard(
        [&] {
            found = (caution ? imageView_->fileName(name) : imageView_->fileNameNoCaution(name)) != nullptr;
            imageView_->pictureMode(pictureMode_);
        },
        [&](int code) {
            if (pushed) d->popCursor();
            // The cursor has to be popped before the error goes on, because the pop after the
            // guard is not reached on this path.
            escRaise(code);
        });
    if (pushed) d->popCursor();
    return found;
}

bool PPicture::hasFileNameInput() const { return device() && device()->inputNamed(Picture::fileNameInput); }

// Setting the extent to itself looks idle, but it runs the layout again and so puts the image view
// back over the whole view.
void PPicture::fitToPicture() {
    auto* m = dynamic_cast<Picture*>(device());
    if (pictureMode_ == pictureActual && m && *m->pictureFilename())
        takePicturesSize();
    else
        extent(extent());
}

// The frame showing the view grows or shrinks with it.
void PPicture::takePicturesSize() {
    const PackedPoint size = imageView_->defaultExtent();
    auto* frame = dynamic_cast<DevCarrier*>(superView());
    // The frame is resized only if this view is its client; under another parent, or as a lesser
    // part of a frame, the view sizes itself.
    if (frame && frame->clientView() == this)
        frame->clientViewExtent(size);
    else
        extent(size);
}

void PPicture::loadModelsFile(bool caution) {
    auto* m = dynamic_cast<Picture*>(device());
    if (!m) return;
    // An empty file name is passed on as null, which clears the picture.
    const char* name = *m->pictureFilename() ? m->pictureFilename() : nullptr;
    if (!caution) {
        const PackedPoint before = imageView_->outsideExtent();
        const bool loaded = newImageCaution(name, false);
        if (!loaded) m->setFileNotFoundErrorFlag();
        // The old size is taken before the load and compared with the new picture's own size. In
        // mode actual, a 200 by 100 view given a 200 by 100 picture stays as it is, while a 320 by
        // 240 picture resizes it. A running program that gets its file name from an input also
        // leaves the size alone, so the view does not jump with each new file.
        const bool keepSize = imageView_->defaultExtent() == before || (m->isRunning() && hasFileNameInput());
        if (pictureMode_ == pictureActual && name && loaded && !keepSize)
            takePicturesSize();
        else
            extent(extent());
    } else {
        // With a new model the picture is fitted into the view's present size, even in mode
        // actual, so the view keeps the extent it came with.
        newImageCaution(name, true);
        extent(extent());
    }
    imageView_->repaint();
}

// Changes from senders other than the model load nothing. A changed value reloads without a
// caution and flags a missing file on the model; a new model reloads with the caution. The base
// class is told in either case.
void PPicture::updateBecauseChangedAt(Object* sender, Change change, int index) {
    if (sender && sender == model()) {
        if (change == Change::any || change == Change::value) loadModelsFile(false);
        if (change == Change::newModel) loadModelsFile(true);
    }
    super::updateBecauseChangedAt(sender, change, index);
}

// The properties page.

ViewGroup* PPicture::privateMainVG() {
    auto* m = dynamic_cast<Picture*>(device());
    chooser_ = SelectPixmapVG::new_();
    chooser_->displayModesAvailable(offeredModes);
    chooser_->displayMode(pictureMode_);
    chooser_->fileName(m ? m->pictureFilename() : nullptr);
    chooser_->layoutVG();
    // While an input supplies the file name, the page shows it but does not let it be edited.
    if (hasFileNameInput()) chooser_->disableFileEditing();
    return chooser_;
}

void PPicture::setPrivateMain(ViewGroup*) {
    if (!chooser_) return;
    SelectPixmapVG* page = chooser_;
    chooser_ = nullptr;
    auto* m = dynamic_cast<Picture*>(device());
    if (page->displayMode() != pictureMode_) {
        // The mode is applied before the file, so that a load set off by the value change below
        // already uses the new one.
        pictureMode(page->displayMode());
        setModified();
    }
    const std::string chosen = page->fileName();
    if (m && !sc_samepath(chosen.c_str(), m->pictureFilename())) {
        m->pictureFilename(chosen.c_str());
        m->changedAt(Change::value, 0);
        setModified();
        // The value change is what updateBecauseChangedAt answers by loading, sizing and
        // repainting, so the fitting below is for an unchanged file.
        return;
    }
    fitToPicture();
    imageView_->repaint();
}

PTabVG* PPicture::cancelledPropertiesFrom(PropDlg* dialog) {
    // The page belongs to the dialog, which frees it.
    chooser_ = nullptr;
    return super::cancelledPropertiesFrom(dialog);
}

// Saved form.

void PPicture::saveToLevel(Stream* writer, int level) {
    super::saveToLevel(writer, level);
    const char* word = pictureModeWord(pictureMode_);
    writer->atPutNameValue(static_cast<std::int16_t>(level), "pictureMode", word ? word : "");
}

// Takes the mode back from the word saveToLevel wrote and sends other keywords to the base class.
// A word that gives a negative mode raises unknownPictureMode.
void PPicture::getFrom(const char* keyword, Stream* reader) {
    if (std::string(keyword) != "pictureMode") return super::getFrom(keyword, reader);
    const int mode = pictureModeOfWord(reader->nextArg());
    if (mode < 0) raiseNamed(this, NamedError::unknownPictureMode);
    pictureMode(mode);
}

}  // namespace qel
