#pragma once

// The one array of object-kind rows; IPFiler is its only user.

#include "model/ipfiler.h"

namespace qel {

extern DeviceTypeEntry deviceTypeTable[IPFiler::numKinds + 1];

}  // namespace qel
