#pragma once

// The program file of the benchmarks that time one object in a loop run by qelrun: a For
// Count whose count feeds the first input of the object, given as its saved text.

#include <string>

namespace qel {

inline std::string countLoopProgram(const char* mode, long long turns, const std::string& object) {
    return std::string("(saveFormat \"2.3\")\n(execMode ") + mode + ")\n(device 0 ROOTCONTEXT\n (deviceList\n" +
           "  (device 1 FORCOUNT (properties (count " + std::to_string(turns) + "))\n" +
           "   (interface (output 1 (name \"Count\") (lock name constraints))))\n" + object +
           "  (configuration (connect D0:1 D1:1))))\n";
}

}  // namespace qel
