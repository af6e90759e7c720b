#pragma once

// What a plug-and-play driver needs of a configured instrument: its driver prefix, its
// resource text and the two choices init is called with, whichever kind of entry of
// the I/O configuration holds them.

#include <optional>
#include <string>

namespace qel {

struct PnpSettings {
    std::string prefix;
    std::string address;
    bool query = true;
    bool reset = true;
};

// The settings of the configured device of that name; none when no device has the name.
std::optional<PnpSettings> pnpSettingsOf(const char* deviceName);

}  // namespace qel
