#pragma once

// The highlight a right press puts on a panel, a frame on it or a pop-up: an outline over
// the view in its background colour that stays until the next input event, normally the
// release, which is left unread for the handler that shows the view's menu.

namespace qel {

class View;

void outlineUntilNextEvent(View* v);

}  // namespace qel
