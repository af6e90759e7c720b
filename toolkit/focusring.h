#pragma once

// The keys of a dialog and its focus ring: its fields in order, then its buttons, then
// round again, skipping what cannot take the focus now.

namespace qel {

class Collection;
struct InputEvent;
class View;

// What a key does in a dialog: Escape and Control+C cancel, Tab, Control+N and
// Control+P step round the ring, Return presses the default button.
enum class DialogKey { none, cancel, next, previous, enter };
DialogKey dialogKeyOf(const InputEvent& e);

// The next (step 1) or previous (step -1) view of the ring after the focus, which sits
// at fieldAt among the fields or at buttonAt among the buttons (-1: not in that list).
View* stepFocusRing(Collection* fields, Collection* buttons, int fieldAt, int buttonAt, int step);

}  // namespace qel
