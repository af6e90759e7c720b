#pragma once

// The pop-ups the dialog objects show the operator while a program runs: the toolkit's
// own modal dialogs over the running program. Without a display they show nothing and
// the object refuses.

namespace qel {

void installOperatorPopups();

}  // namespace qel
