#pragma once

// What the transaction editor offers for an instrument: the actions, encodings,
// status and control items, EXECUTE commands and WAIT kinds its bus has, the
// learn string's command prefix of an IEEE 488 or VXI instrument, and a VXI
// instrument's configured register and memory names. Direct I/O and MultiDevice
// Direct I/O share it.

namespace qel {

class IODevice;
class Object;
struct TransBuffer;

// withLearnString: WRITE STATE is offered where the bus has it (a single-instrument
// object keeps a learned state; a MultiDevice object has none). A bus the editor has no
// choices for raises 313 in who's name.
void offerDeviceChoices(const Object& who, IODevice& device, TransBuffer& record, bool withLearnString);

}  // namespace qel
