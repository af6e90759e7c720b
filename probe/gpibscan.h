#pragma once

// Finding the instruments of one interface: the listeners of a GPIB bus (without and
// with secondary addresses, and the instruments behind a GPIB-VXI command module), or the
// servants of a VXI interface. Other kinds find nothing.

#include "probe/discovery.h"

namespace qel::probe {

// Records what the interface holds in bus.instruments (a second report of an address is
// ignored); a bus failure during a GPIB scan adds nothing.
void scanInterface(KnownInterface& bus);

}  // namespace qel::probe
