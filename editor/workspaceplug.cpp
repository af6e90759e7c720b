/*
 * Leaves configuring and creating to PlugConfig, and makes an object only from a text that is not
 * empty.
 */
#include <string>

#include "editor/plugconfig.h"
#include "editor/workspaceframe.h"

namespace qel {

WorkspaceFrame* WorkspaceFrame::VXIppConfigure() {
    PlugConfig::config();
    return this;
}

WorkspaceFrame* WorkspaceFrame::VXIppCreate() {
    const std::string text = PlugConfig::create();
    if (!text.empty()) createObject(text.c_str());
    return this;
}

// Without the qel:: the name would find this member again, which would call itself.
bool WorkspaceFrame::haveVXIppConfigured() { return notRunningAndIOAvailable() && qel::haveVXIppConfigured(); }

}  // namespace qel
