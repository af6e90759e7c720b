/*
 * Keeps one host pointer that is never null: it starts at the defaults, and nil restores them.
 */
#include "toolkit/toolkithost.h"

namespace qel {

namespace {

DefaultToolkitHost defaultHost;
ToolkitHost* installedHost = &defaultHost;

}  // namespace

ToolkitHost& toolkitHost() { return *installedHost; }

void toolkitHost(ToolkitHost* h) { installedHost = h ? h : &defaultHost; }

}  // namespace qel
