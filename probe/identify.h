#pragma once

// Asking one instrument for its identification ("*IDN?") through the library of its
// interface, and a GPIB-VXI command module for the logical addresses behind it.

#include "probe/discovery.h"

namespace qel::probe {

// Fills the instrument's reply and model key; false (and nothing changed) when it did
// not answer. A VXI device that does not answer is named by its resource manager's model
// text.
bool identify(const KnownInterface& bus, FoundInstrument& instrument);

// The secondary addresses of the instruments a command module at (primary, 0) reaches;
// empty when the device there is no command module.
std::vector<int> commandModuleAt(const KnownInterface& bus, int primary);

}  // namespace qel::probe
