// View: the saved view keys.

#include <cstring>

#include "runtime/stream.h"
#include "toolkit/view.h"

namespace qel {

namespace {

// The stream holds x before y, so x is read in a statement of its own; each call takes two
// integers.
PackedPoint nextPoint(Stream* reader) {
    const std::int32_t x = reader->nextInt32();
    return {x, reader->nextInt32()};
}

}  // namespace

// A view whose origin and extent are both zero writes no block. The four values go out in the
// order in which getFrom reads them back.
void View::saveToLevel(Stream* writer, int level) {
    if (origin_.isZero() && extent_.isZero()) return;
    writer->atPutName(static_cast<std::int16_t>(level), "geometry")
        ->putShort(origin_.x())
        ->putShort(origin_.y())
        ->putShort(extent_.x())
        ->putShort(extent_.y())
        ->closeBlock();
}

void View::saveExtentToLevel(Stream* writer, int level) {
    if (extent_.isZero()) return;
    writer->atPutName(static_cast<std::int16_t>(level), "extent")
        ->putShort(extent_.x())
        ->putShort(extent_.y())
        ->closeBlock();
}

void View::saveRelativeOriginToLevel(Stream* writer, int level) {
    const PackedPoint r = relativeOrigin();
    writer->atPutName(static_cast<std::int16_t>(level), "relativeOrigin")->putShort(r.x())->putShort(r.y())->closeBlock();
}

// Each branch must read as many integers as its key was saved with, else the next key is read from
// the wrong place. Keys not handled here go to the superclass.
void View::getFrom(const char* keyword, Stream* reader) {
    if (std::strcmp(keyword, "geometry") == 0) {
        origin_ = nextPoint(reader);
        extent_ = nextPoint(reader);
    } else if (std::strcmp(keyword, "relativeOrigin") == 0) {
        relativeOrigin(nextPoint(reader));
    } else if (std::strcmp(keyword, "origin") == 0) {
        // The point is read even when it is zero, but a zero point leaves origin_ as it was;
        // "geometry" stores zeros too.
        if (const PackedPoint p = nextPoint(reader); !p.isZero()) origin_ = p;
    } else if (std::strcmp(keyword, "extent") == 0) {
        if (const PackedPoint e = nextPoint(reader); !e.isZero()) extent_ = e;
    } else {
        super::getFrom(keyword, reader);
    }
}

}  // namespace qel
