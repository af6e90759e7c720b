#pragma once

// Start-up of the toolkit for the layers below the editor: the colour and font tables
// (a program file's Colors and Fonts blocks among them) and the event service they ask
// for are those of the driver drawing now, and so is the tone a Beep sounds; without one,
// the tables are those of a start that draws nothing, and nothing sounds.

namespace qel {

void toolkitInstallHooks();

}  // namespace qel
