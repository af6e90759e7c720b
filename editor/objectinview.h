#pragma once

// Brings an object of the program into view for a run tool: its context's window opens
// and comes to the front, and the object's frame becomes the selection there. A user
// function, the main program and, with contextsOpen, a user object show their own
// window instead.

namespace qel {

class NPortDevice;

// False when the object has no window to show it in.
bool bringObjectIntoView(NPortDevice* object, bool contextsOpen = false);

}  // namespace qel
