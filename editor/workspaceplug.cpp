#include <string>
#include <vector>

#include "editor/plugconfig.h"
#include "editor/workspaceframe.h"
#include "instio/sysconfig.h"
#include "kinds/plug.h"
#include "model/rootcontext.h"
#include "runtime/collection.h"

namespace qel {

namespace {

// The To/From VXIplug&play objects of the program and of the user objects in it.
void collectPlugUsers(Context* context, std::vector<PlugUser>& users) {
    Collection* devices = context ? context->deviceList() : nullptr;
    for (int i = 0; devices && i < devices->size(); ++i) {
        Object* device = devices->at(i);
        if (auto* plug = dynamic_cast<Plug*>(device))
            users.push_back({plug->ioDeviceName(), [plug] { plug->doCloseIfNeeded(); }});
        else if (auto* inner = dynamic_cast<Context*>(device))
            collectPlugUsers(inner, users);
    }
}

}  // namespace

WorkspaceFrame* WorkspaceFrame::VXIppConfigure() {
    std::vector<PlugUser> users;
    collectPlugUsers(rootContext(), users);
    PlugConfig::config(users);
    return this;
}

WorkspaceFrame* WorkspaceFrame::VXIppCreate() {
    const std::string text = PlugConfig::create();
    if (!text.empty()) createObject(text.c_str());
    return this;
}

bool WorkspaceFrame::haveVXIppConfigured() { return notRunningAndIOAvailable() && PlugConfig::haveVXIppConfigured(); }

}  // namespace qel
