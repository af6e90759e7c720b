#pragma once

// The part of a view that can be seen on its driver: its rectangle within every view
// that holds it, less every shown view in front of it (attached after it, at each level
// up). What is drawn straight onto the screen outside a repaint, such as an animation,
// is clipped to it so that it never shows through a window in front.

namespace qel {

class Region;
class View;

// The caller owns it.
Region* visibleRegionOf(const View* v);

}  // namespace qel
