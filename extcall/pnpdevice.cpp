/*
 * Looks up a configured device by name and copies its driver prefix, address text and init
 * choices, whichever of the two device classes holds them.
 */
#include "extcall/pnpdevice.h"

#include "instio/iodevice.h"
#include "instio/ppdevice.h"

namespace qel {

namespace {

template <class Device>
PnpSettings settingsOf(const Device& d) {
    const char* prefix = d.vxippPrefix();
    const char* address = d.vxippAddrString();
    return {prefix ? prefix : "", address ? address : "", d.performQuery(), d.performReset()};
}

}  // namespace

std::optional<PnpSettings> pnpSettingsOf(const char* deviceName) {
    IOPath* path = deviceName ? IOPath::atName(deviceName) : nullptr;
    if (const auto* pp = dynamic_cast<const PPDevice*>(path)) return settingsOf(*pp);
    if (const auto* device = dynamic_cast<const IODevice*>(path)) return settingsOf(*device);
    // The name exists but is neither kind, so the result is default settings, not nullopt.
    if (path) return PnpSettings{};
    return std::nullopt;
}

}  // namespace qel
