#include "app/workspace.h"

#include "runtime/classrecord.h"

namespace qel {

QEL_DEFINE_CLASS(Workspace, nullptr);

Workspace* theWorkspace = nullptr;

Workspace* Workspace::compatMode(std::int16_t mode) {
    setCompatMode(mode);
    return this;
}

}  // namespace qel
