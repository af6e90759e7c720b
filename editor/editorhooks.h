#pragma once

// Start-up of the editor's parts that the toolkit reaches through hooks: the title
// bars of dialog boxes and framed windows.

namespace qel {

void editorInstallHooks();

}  // namespace qel
