#include "editor/panelpicture.h"

#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "toolkit/view.h"

namespace qel {

ImageHandle pictureOfDetachedCopy(View* copy) {
    DispDriver* d = currentDispDriver;
    ImageHandle image = nullptr;
    if (!d || !copy) return image;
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
    if (!d || !picture) return;
    const bool saved = d->saveImageToFile(picture, name, numColors);
    d->freeInternalImage(picture);
    if (!saved) errNumberWithStr(704, name ? name : "");
}

}  // namespace qel
