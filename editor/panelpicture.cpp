/*
 * Pictures a detached view copy through the current display driver and writes a picture to a file.
 * The handle made by the first function belongs to its caller until the second takes it and frees
 * it, whether or not the write succeeds.
 */
#include "editor/panelpicture.h"

#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "toolkit/view.h"

namespace qel {

ImageHandle pictureOfDetachedCopy(View* copy) {
    DispDriver* d = currentDispDriver;
    ImageHandle image = nullptr;
    if (!d || !copy) return image;
    // An error while picturing is absorbed: any image already made is freed, the error is cleared
    // and the caller gets nil.
    escGuard(
        [&] {
            copy->erase();
            copy->outsideOrigin(PackedPoint());
            image = d->getImage(copy);
        },
        [&](int) {
            if (image) d->freeInternalImage(image);
            image = nullptr;
            errClear();
        });
    return image;
}

void savePictureTo(ImageHandle picture, const char* name, int numColors) {
    DispDriver* d = currentDispDriver;
    // No picture to write is a file not written, never a silent success.
    const bool saved = d && picture && d->saveImageToFile(picture, name, numColors);
    if (d && picture) d->freeInternalImage(picture);
    if (!saved) errNumberWithStr(704, name ? name : "");
}

}  // namespace qel
