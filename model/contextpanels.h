#pragma once

// Installs the host through which the panel functions of texts reach the pop-up panels
// of the running program's user functions.

namespace qel {

void installContextPanels();

}  // namespace qel
