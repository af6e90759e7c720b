#pragma once

// Brings an object of the program into view for a run tool: its context's window opens
// and comes to the front, and the object's frame becomes the selection there. A user
// object or user function shows its own window.

namespace qel {

class NPortDevice;

// False when the object has no window to show it in.
bool bringObjectIntoView(NPortDevice* object);

}  // namespace qel
