/*
 * Starts with the view's own rectangle and cuts away what hides it, walking up from holder to
 * holder. At each level the holder's surroundings go first, then the siblings later in its list.
 */
#include "toolkit/visibleregion.h"

#include "runtime/collection.h"
#include "runtime/owned.h"
#include "toolkit/region.h"
#include "toolkit/view.h"
#include "toolkit/viewgraphics.h"

namespace qel {

namespace {

void cover(Region* r, const View* v) {
    const PackedPoint o = v->outsideOrigin();
    // Corners are inclusive: origin 10 with extent 5 covers 10 to 14.
    r->subtract(o, o + v->outsideExtent() - PackedPoint(1, 1));
}

}  // namespace

Region* visibleRegionOf(const View* v) {
    Owned<Region> r(Region::new_());
    r->add(v->outsideOrigin(), v->outsideOrigin() + v->outsideExtent() - PackedPoint(1, 1));
    constexpr int far = 32000;
    for (; v->superView(); v = v->superView()) {
        const View* holder = v->superView();
        const PackedPoint o = holder->outsideOrigin(), c = o + holder->outsideExtent() - PackedPoint(1, 1);
        // Four strips, above, below, left and right of the holder, remove what lies outside it.
        r->subtract(-far, -far, far, o.y() - 1);
        r->subtract(-far, c.y() + 1, far, far);
        r->subtract(-far, -far, o.x() - 1, far);
        r->subtract(c.x() + 1, -far, far, far);
        const Collection* siblings = holder->subViews();
        // Siblings at or before v's own index do not hide it.
        for (int i = siblings->offsetOf(const_cast<View*>(v)) + 1; i < siblings->size(); ++i) {
            const auto* front = static_cast<const View*>(siblings->at(i));
            if (!front->erased()) cover(r.get(), front);
        }
    }
    return r.release();
}

}  // namespace qel
