#include "toolkit/help.h"

#include "runtime/classrecord.h"

namespace qel {

QEL_DEFINE_CLASS(Help, nullptr, QEL_CLASS_METHOD("help:", &Help::help));

namespace {
Help::Viewer installedViewer = nullptr;
}  // namespace

void Help::help(const char* key) {
    if (installedViewer) installedViewer(key);
}

void Help::viewer(Viewer v) { installedViewer = v; }

}  // namespace qel
