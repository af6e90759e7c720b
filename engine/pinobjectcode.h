#pragma once

// The code of the pin objects inside a context: each moves one value across the
// context's boundary. The engine writes it, so the model keeps no opcodes.

namespace qel {

class NPortDevice;
class PCode;

// Writes the transfer of a context's input or output pin object; false for any other
// object.
bool genPinObjectInto(PCode& code, NPortDevice* device);

}  // namespace qel
