#pragma once

// The focus ring of a dialog: its fields in order, then its buttons, then round again,
// skipping what cannot take the focus now.

namespace qel {

class Collection;
class View;

// The next (step 1) or previous (step -1) view of the ring after the focus, which sits
// at fieldAt among the fields or at buttonAt among the buttons (-1: not in that list).
View* stepFocusRing(Collection* fields, Collection* buttons, int fieldAt, int buttonAt, int step);

}  // namespace qel
