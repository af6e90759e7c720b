/*
 * Gives callers two-field points for drawing on: a Coord passes as it is, another value through
 * its Coord form, and anything else raises 434.
 */
#include "kinds/coordinput.h"

#include "values/container.h"
#include "values/coord.h"

namespace qel {

Container* twoFieldPoints(const Object* source, Container* value) {
    Container* points = value->isCoord() ? value : value->as(Coord::classRecord());
    if (!points || !points->isCoord() || points->numExplicitFields() != 2) {
        source->addErrorInfo("Unable to convert input to 2 field Coordinate");
        source->errorNumberWithInt(434, 2);
    }
    return points;
}

}  // namespace qel
