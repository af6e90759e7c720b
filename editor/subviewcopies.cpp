/*
 * Copies a view's sub-views in order into its copy and records which twin belongs to which
 * original, so that the copy can look up its own parts.
 */
#include "editor/subviewcopies.h"

#include "runtime/classrecord.h"
#include "runtime/collection.h"
#include "toolkit/view.h"
#include "toolkit/viewgroup.h"

namespace qel {

SubViewCopies::SubViewCopies(const View* from, View* to) { copyInto(from, to); }

void SubViewCopies::copyInto(const View* from, View* to) {
    Collection* subs = from->subViews();
    for (int i = 0; subs && i < subs->size(); ++i) {
        const auto* v = static_cast<const View*>(subs->at(i));
        auto* twin = static_cast<View*>(v->copy());
        twin->attachTo(to);
        copies_[v] = twin;
        // A plain group's copy is empty: its contents come the same way.
        if (v->class_() == ViewGroup::classRecord()) copyInto(v, twin);
    }
}

View* SubViewCopies::copyOf(const View* original) const {
    if (!original) return nullptr;
    // A view that was not copied gives null, so a member set from this never points into the
    // original's parts.
    const auto found = copies_.find(original);
    return found == copies_.end() ? nullptr : found->second;
}

}  // namespace qel
