// PanelView: the background picture and the panel's page of the properties dialog.

#include <algorithm>
#include <string>

#include "editor/genfield.h"
#include "editor/panelview.h"
#include "editor/propdlg.h"
#include "toolkit/rolodex.h"
#include "editor/selectpixmapvg.h"
#include "model/runcontrol.h"
#include "runtime/escapeframe.h"
#include "runtime/scpath.h"
#include "toolkit/dispdriver.h"
#include "toolkit/pixmapview.h"
#include "toolkit/stdcursors.h"
#include "toolkit/stringview.h"
#include "values/longint.h"

namespace qel {

namespace {

// The picture's text colour, looked up once per process.
ColorIndex pictureTextColor() {
    static const ColorIndex black = currentDispDriver ? currentDispDriver->allocColorByName("Black") : 0;
    return black;
}

// The four modes a panel's picture can take, as the chooser's bits.
constexpr int panelPictureModes = SelectPixmapVG::modeActual | SelectPixmapVG::modeCentered |
                                  SelectPixmapVG::modeScaled | SelectPixmapVG::modeTiled;

}  // namespace

// The mode is kept even when there is no picture, because attachImage() gives it to the next
// picture view it makes. Nothing is laid out here; setPropertiesFrom() sets the extent afterwards.
PanelView* PanelView::pictureMode(int mode) {
    pictureMode_ = mode;
    if (pictureView_) pictureView_->pictureMode(mode);
    return this;
}

// The old picture goes first, so a file that fails to load leaves the panel with no picture. The
// new view stays in a local until it is attached, and pictureView_ is set last, so it never points
// to a view whose load failed.
PanelView* PanelView::attachImage(const char* fileName) {
    freePicture();
    PixmapView* picture = PixmapView::new_();
    picture->pictureMode(pictureMode_);
    int failed = 0;
    // The error is held back because the new view has no superview yet: it must be freed here
    // before the error passes on.
    escGuard([&] { picture->fileName(fileName); }, [&](int code) { failed = code; });
    if (failed) {
        picture->free();
        escRaise(failed);
    }
    picture->borderWidth(0);
    picture->backgroundColorIndex(backgroundColorIndex());
    picture->foregroundColorIndex(pictureTextColor());
    picture->attachTo(this);
    // At the back, the picture stays behind the panel's other subviews.
    picture->moveToBack();
    pictureView_ = picture;
    return this;
}

// With no picture this does nothing, so setPropertiesFrom() can call it and attachImage() can call
// it again straight after.
PanelView* PanelView::freePicture() {
    if (!pictureView_) return this;
    pictureView_->removeFromSuperView();
    pictureView_->free();
    pictureView_ = nullptr;
    return this;
}

// attachImage() does not place the picture, so whoever attaches one must follow with this or with
// a change of extent.
PanelView* PanelView::coverWithPicture() {
    if (!pictureView_) return this;
    pictureView_->outsideOrigin(origin());
    pictureView_->outsideExtent(extent());
    return this;
}

// The size is read back after the base class has set it, so the picture gets the extent the panel
// really took.
Rectangle* PanelView::extent(PackedPoint e) {
    super::extent(e);
    if (pictureView_) pictureView_->outsideExtent(extent());
    return this;
}

// The picture covers the panel to its edge, so its edge stands for the panel's.
void PanelView::paintViewport(DispDriver& d, Region* region) {
    if (pictureView_)
        pictureView_->paintViewport(d, region);
    else
        super::paintViewport(d, region);
}

// The page

PTabVG* PanelView::addPropertiesTo(PropDlg* dialog) {
    // A carbon copy gets no page, and setPropertiesFrom() tests for that again before it reads any
    // field.
    if (carbonCopy_) return this;
    // The page keeps the group's margin: its rows do not touch the dialog's frame.
    mainPage_ = ViewGroup::vertical()->canStretchX(false)->canStretchY(false)->spaceViewsEqually(false);
    ViewGroup* gridRow = ViewGroup::horizontal()->edge(false)->spaceViewsEqually(false)->canStretchX(false)->canStretchY(false);
    StringView* label = StringView::new_();
    label->str("Grid Size");
    label->setDefaultExtent();
    label->attachTo(gridRow);
    gridField_ = GenField::new_();
    // The field edits a number of its own; gridSize_ changes only in setPropertiesFrom(), so a
    // cancelled dialog leaves it alone.
    gridField_->privateModel(static_cast<LongInt*>(LongInt::new_())->longValue(gridSize_));
    gridField_->fieldWidth(4);
    gridField_->setDefaultExtent();
    gridField_->attachTo(gridRow);
    gridRow->attachTo(mainPage_);
    pictureSelector_ = SelectPixmapVG::new_();
    pictureSelector_->displayModesAvailable(panelPictureModes);
    pictureSelector_->displayMode(pictureMode_);
    pictureSelector_->fileName(pictureView_ ? pictureView_->fileName() : nullptr);
    pictureSelector_->selectFileVGTitle("Background Picture");
    pictureSelector_->layoutVG();
    pictureSelector_->attachTo(mainPage_);
    if (!isStopped()) mainPage_->disableEditing();
    dialog->roloDex()->addTabVg("Panel", mainPage_);
    return this;
}

// Each way out goes through cancelledPropertiesFrom(), so no pointer to the page outlives the
// call.
PTabVG* PanelView::setPropertiesFrom(PropDlg*) {
    if (carbonCopy_ || !mainPage_) return cancelledPropertiesFrom(nullptr);
    bool changed = false;
    // The mode comes before the file, because attachImage() copies pictureMode_ into the view it
    // makes.
    if (pictureSelector_->displayMode() != pictureMode_) {
        pictureMode(pictureSelector_->displayMode());
        changed = true;
    }
    const std::string chosen = pictureSelector_->fileName();
    const char* now = pictureView_ && pictureView_->fileName() ? pictureView_->fileName() : "";
    // No picture before and none chosen counts as unchanged, without comparing paths. An empty
    // choice over an existing picture only removes it.
    if (!(chosen.empty() && !*now) && !sc_samepath(chosen.c_str(), now)) {
        freePicture();
        changed = true;
        if (!chosen.empty()) {
            DispDriver* d = currentDispDriver;
            if (d) d->pushCursor(stdCursors[waitCursor]);
            int failed = 0;
            escGuard([&] { attachImage(chosen.c_str()); }, [&](int code) { failed = code; });
            if (d) d->popCursor();
            if (failed) {
                // The old picture is already gone, so the panel is repainted without it; the page
                // is forgotten here because the raise skips the last line.
                if (!erased()) repaint();
                cancelledPropertiesFrom(nullptr);
                escRaise(failed);
            }
            coverWithPicture();
        }
    }
    if (changed) {
        // In the actual mode the panel takes the picture's size. Otherwise it keeps its own, and
        // setting it again passes that size to the picture.
        if (pictureMode_ == pictureActual && pictureView_)
            extent(pictureView_->defaultExtent());
        else
            extent(extent());
        computeBounds();
        setModified();
    }
    const int grid = static_cast<LongInt*>(gridField_->model())->longValue();
    // The grid is at least 1: an entry of 0 or -5 becomes 1, while 8 stays 8.
    gridSize_ = std::max(grid, 1);
    return cancelledPropertiesFrom(nullptr);
}

// The views are forgotten, not freed, since the page was handed to the dialog.
PTabVG* PanelView::cancelledPropertiesFrom(PropDlg*) {
    mainPage_ = nullptr;
    gridField_ = nullptr;
    pictureSelector_ = nullptr;
    return this;
}

}  // namespace qel
