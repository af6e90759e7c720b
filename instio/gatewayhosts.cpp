/*
 * Gathers host names from two sources, those remembered under hostsLock and those of configured
 * devices, and removes duplicates only when the list is asked for.
 */
#include "instio/gatewayhosts.h"

#include <algorithm>
#include <mutex>

#include "instio/interfaceslots.h"
#include "instio/iodevice.h"
#include "runtime/nvlist.h"

namespace qel {

namespace {

std::mutex hostsLock;
std::vector<std::string> chosen;

}  // namespace

void rememberGateway(const std::string& host) {
    if (host.empty()) return;
    const std::lock_guard hold(hostsLock);
    chosen.push_back(host);
}

std::vector<std::string> gatewayHosts() {
    std::vector<std::string> hosts;
    {
        // Held for the copy alone; the configuration list is walked after the lock is released.
        const std::lock_guard hold(hostsLock);
        hosts = chosen;
    }
    hosts.emplace_back(InterfaceSlots::thisHost);
    if (NVList* list = IOPath::configList())
        for (int i = 0; i < list->size(); ++i)
            if (const auto* device = dynamic_cast<const IODevice*>(IOPath::atName(list->nameAt(i))))
                hosts.emplace_back(device->gatewayName());
    std::sort(hosts.begin(), hosts.end());
    // unique drops only adjacent equals, so the sort must come first.
    hosts.erase(std::unique(hosts.begin(), hosts.end()), hosts.end());
    return hosts;
}

}  // namespace qel
