/*
 * Keeps a picture in step with the file name held in a driver component. displayIdWidget first
 * lets showNamedPicture reload and resize it if the name has changed, then draws unless the view
 * is erased.
 */
#include "editor/idbitmap.h"

#include <cstring>

#include "instio/cidformat.h"
#include "instio/driver.h"
#include "kinds/statevec.h"
#include "runtime/classrecord.h"
#include "toolkit/dispdriver.h"

namespace qel {

QEL_DEFINE_CLASS(IdBitmap, nullptr);

namespace ctl = cid::control;

void IdBitmap::showNamedPicture() {
    StateVec* o = stateVector_;
    if (!o || !o->driver()) return;
    const std::uint8_t* rec = o->driver()->image().record(widgetOrd()).data();
    const char* name = o->strValueAtOrd(cidI16(rec + ctl::kComponent));
    const char* shown = fileName();
    if (shown && std::strcmp(name, shown) == 0) return;
    // Taken before the size changes, as the bottom edge is what must stay: top 100 and height 40
    // give 140, so a new height of 30 moves the top to 110.
    const PackedPoint bottomLeft = outsideOrigin() + PackedPoint(0, outsideHeight());
    const bool found = *name && fileNameNoCaution(name) != nullptr;
    if (!found) clearPixmap();
    pictureMode(pictureActual);
    PackedPoint size{cidI16(rec + ctl::kWidth), cidI16(rec + ctl::kHeight)};
    if (size.x() == 0 && size.y() == 0 && found) size = defaultExtent();
    outsideExtent(size);
    outsideOrigin(bottomLeft - PackedPoint(0, size.y()));
}

void IdBitmap::displayIdWidget() {
    showNamedPicture();
    if (currentDispDriver && !isErased()) display();
}

}  // namespace qel
