#pragma once

// Start-up of the toolkit for the layers below the editor: the colour and font tables
// and the event service they ask for are those of the driver drawing now.

namespace qel {

void toolkitInstallHooks();

}  // namespace qel
