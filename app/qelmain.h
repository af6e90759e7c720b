#pragma once

// The main routine: reads the options, sets up the process and runs one start path.

#include <string>
#include <vector>

namespace qel {

struct MainResult {
    int status = 255;
    // The usage text ended the start: the exit file keeps 255 whatever the status.
    bool endedByUsage = false;
};

MainResult qelMain(const std::vector<std::string>& words);

}  // namespace qel
