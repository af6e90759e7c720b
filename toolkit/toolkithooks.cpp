#include "toolkit/toolkithooks.h"

#include "toolkit/dispdriver.h"

namespace qel {

void toolkitInstallHooks() {
    appearanceSource([]() -> Appearance* { return currentDispDriver; });
    eventServiceSource([]() -> EventService* { return currentDispDriver; });
}

}  // namespace qel
