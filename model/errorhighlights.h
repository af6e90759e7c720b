#pragma once

// The outlines that show where the last error happened. The error dialog forgets the
// error's source once it is shown, so a new run cannot walk back from it: it clears the
// outline of every object of the program instead.

namespace qel {

class NPortDevice;

// The object, everything inside it and, for the main program, its local functions.
void clearErrorHighlights(NPortDevice* program);

}  // namespace qel
