// View: a view printed as it stands on the screen.

#include "runtime/escapeframe.h"
#include "runtime/owned.h"
#include "toolkit/keptfocus.h"
#include "toolkit/printlayout.h"
#include "toolkit/view.h"

namespace qel {

View *View::screenDump() {
  View *owner = superView();
  const PackedPoint at = outsideOrigin();
  // Leaving the screen takes the focus away; the user's place in the view
  // outlives the print.
  const KeptFocus kept(this);
  removeFromSuperView();
  int failed = 0;
  escGuard(
      [&] {
        Owned<PrintLayout> layout(PrintLayout::new_());
        layout->startGroup();
        // The group gives the view back when it goes instead of freeing it.
        layout->groupSharesSubViews();
        layout->addViewToBottom(this);
        layout->endGroup();
      },
      [&](int code) { failed = code; });
  // The layout's group let go of the view when the layout went, also on an
  // error.
  if (owner)
    attachTo(owner);
  outsideOrigin(at);
  kept.giveBack();
  if (failed)
    escRaise(failed);
  return this;
}

} // namespace qel
