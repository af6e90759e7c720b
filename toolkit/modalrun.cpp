/*
 * Brackets a dialog's modal run: begin comes first, leave when the run is over, then restoreUnder
 * or forget settles the saved image and end detaches the dialog, while abandon does the whole
 * clean-up after a raise.
 */
#include "toolkit/modalrun.h"

#include "toolkit/dispdriver.h"
#include "toolkit/stdcursors.h"

namespace qel {

void ModalRun::begin(View* dialog) {
    DispDriver* d = currentDispDriver;
    d->pushCursor(stdCursors[defaultCursor]);
    origin_ = dialog->outsideOrigin();
    extent_ = dialog->outsideExtent();
    d->lockSize(origin_, extent_);
    image_ = d->saveBackgroundAtSize(origin_, extent_);
    d->unlock();
    d->addingModalView(dialog);
}

void ModalRun::leave(View* dialog) {
    currentDispDriver->removingModalView(dialog);
    DispDriver::toolTipsEnabled(true);
}

void ModalRun::abandon(View* dialog) {
    leave(dialog);
    dialog->erase();
    dialog->removeFromSuperView();
    forget();
    currentDispDriver->popCursor();
    // Last, because it does not return.
    dialog->propagateError();
}

bool ModalRun::restoreUnder(View* dialog) {
    // On false the image is still held, and forget has to free it.
    if (!image_ || dialog->outsideOrigin() != origin_ || dialog->outsideExtent() != extent_) return false;
    DispDriver* d = currentDispDriver;
    dialog->setErased(true);
    d->lockSize(origin_, extent_);
    d->restoreBackgroundAtSize(image_, origin_, extent_);
    // Cleared so that a later forget does not free an image already put back.
    image_ = nullptr;
    d->unlock();
    return true;
}

void ModalRun::forget() {
    if (image_) currentDispDriver->freeBackground(image_);
    image_ = nullptr;
}

void ModalRun::end(View* dialog) {
    dialog->removeFromSuperView();
    currentDispDriver->popCursor();
}

}  // namespace qel
