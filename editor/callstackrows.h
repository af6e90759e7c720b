#pragma once

// What the call-stack window shows: a status line naming the object where the run
// stands, and one numbered line per user function or user object on the chain of calls
// from the main program (0) to the innermost frame, each with the object to bring into
// view when the line is chosen.

#include <string>
#include <vector>

namespace qel {

class NPortDevice;

struct CallStackRows {
    std::string status;
    // The status is written only for a start object that is not itself a frame.
    bool statusSet = false;
    std::vector<std::string> lines;
    // Per line, the object inside that frame where execution stands.
    std::vector<NPortDevice*> frameObjects;
};

// The chain from start outwards; error: start raised the run's error.
CallStackRows callStackRowsFrom(NPortDevice* start, bool error);
// The rows of the run as it stands: its state, then the error's object or the object
// that runs next.
CallStackRows callStackRowsNow();
// "f(a, b)" becomes "f[a, b]", as user objects are shown.
std::string translateParensToBrackets(std::string text);

}  // namespace qel
