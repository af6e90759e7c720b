#include "engine/pcodeenginehost.h"

#include "runtime/errors.h"
#include "toolkit/dispdriver.h"

namespace qel {

namespace {
const std::atomic<std::uint32_t> stillHeart{0};
}

const std::atomic<std::uint32_t>* PCodeEngineHost::heartBeatCounter() {
    return currentDispDriver ? currentDispDriver->getHeartBeatCount() : &stillHeart;
}

void PCodeEngineHost::serviceUserNoTimeCheck() {
    if (currentDispDriver) currentDispDriver->serviceUserNoTimeCheck();
}

void PCodeEngineHost::serviceUserWait() {
    if (!currentDispDriver) errNumberWithStr(999, "every thread is blocked and no event can wake one");
    currentDispDriver->serviceUserWait();
}

PCodeEngineHost* PCodeEngineHost::standard() {
    static PCodeEngineHost host;
    return &host;
}

}  // namespace qel
