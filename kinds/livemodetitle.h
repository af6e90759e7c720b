#pragma once

// The title of an object that uses a configured instrument, as the device shows it for its
// live mode: a default title is the device's full name, a title of the user's own says
// "(NOT LIVE)" while the device is not live.

#include <string>

namespace qel {

class IODevice;

// True when the device shows the title otherwise (not merely in letter case): `shown` then
// holds the title to take, which the object announces as a changed title.
bool titleForLiveMode(const IODevice* device, const char* title, std::string& shown);

}  // namespace qel
