#include "toolkit/toolkithost.h"

namespace qel {

namespace {

DefaultToolkitHost defaults;
ToolkitHost* installed = &defaults;

}  // namespace

ToolkitHost& toolkitHost() { return *installed; }

void toolkitHost(ToolkitHost* h) { installed = h ? h : &defaults; }

}  // namespace qel
