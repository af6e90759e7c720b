#pragma once

// Start-up of the editor's parts that the layers below reach through hooks: the title
// bars of dialog boxes and framed windows, and what formulas ask of the windows (is a
// dialog modal; showing a formula that does not parse), the printer stream's print jobs.

namespace qel {

void editorInstallHooks();

}  // namespace qel
