/*
 * Fills one process-wide set of colours and fonts, with one allocation by name per entry of the
 * .def list.
 */
#include "editor/framecolors.h"

#include "toolkit/dispdriver.h"

namespace qel {

const FrameColors& frameColors() {
    static FrameColors colors;
    static bool allocated = false;
    DispDriver* d = currentDispDriver;
    // Until a driver with both tables exists, the defaults are answered and a later call tries
    // again.
    if (allocated || !d || !d->colorTable() || !d->fontTable()) return colors;
#define QEL_FRAME_COLOR(field, name) colors.field = d->allocColorByName(name);
#define QEL_FRAME_FONT(field, name) colors.field = d->allocFontByPropertyName(name);
#include "editor/framecolors.def"
#undef QEL_FRAME_COLOR
#undef QEL_FRAME_FONT
    allocated = true;
    return colors;
}

}  // namespace qel
