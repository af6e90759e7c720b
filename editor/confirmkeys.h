#pragma once

// The display's function keys for the OK objects assigned one: each such object gets a
// receiver, never shown, that the display driver offers the keys to. An object given its
// key while no display is open (a program read before the first window) is offered the
// keys when one opens.

namespace qel {

class DispDriver;

void installConfirmKeys();
// The display now open: every OK object with a key not yet offered to it is.
void offerConfirmKeysTo(DispDriver* d);

}  // namespace qel
