#pragma once

// Start-up of the toolkit for the layers below the editor: the colour and font tables
// (a program file's Colors and Fonts blocks among them) and the event service they ask
// for are those of the driver drawing now; without one, the tables are those of a start
// that draws nothing.

namespace qel {

void toolkitInstallHooks();

}  // namespace qel
