#pragma once

// Deleting a pin of an object or a context so that its views follow: they hear of it
// before (30 input, 31 output, so its lines go) and after (6, 7, so the later pins'
// records move down); the object is then uncompiled.

#include <cstdint>

namespace qel {

class NPortDevice;

void deletePinAnnounced(NPortDevice* object, bool input, std::int16_t n);

}  // namespace qel
