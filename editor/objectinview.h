#pragma once

// Brings an object of the program into view for a run tool: its context's window opens
// and comes to the front, moved out from under the run tools' windows where it fits
// beside them, and the object's frame becomes the selection there. A user function,
// the main program and, with contextsOpen, a user object show their own window
// instead.

namespace qel {

class NPortDevice;
class Window;

// False when the object has no window to show it in.
bool bringObjectIntoView(NPortDevice* object, bool contextsOpen = false);
// A window brought forward moves out from under the tool windows: beside one it lies
// under, left or right, else above or below it, at the first place inside the main
// window's client area clear of every tool window; where none is, it stays.
void moveClearOfToolWindows(Window* w);

}  // namespace qel
