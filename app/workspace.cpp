#include "app/workspace.h"

#include "runtime/classrecord.h"

namespace qel {

QEL_DEFINE_CLASS(Workspace, "#@s");

Workspace* theWorkspace = nullptr;

Workspace* Workspace::compatMode(std::int16_t mode) {
    compatMode_ = mode;
    return this;
}

}  // namespace qel
