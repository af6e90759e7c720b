#pragma once

// The Python side of the benchmarks that compare with Python in the same run: a script
// run by python3 with a data file and a result file as its arguments.

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "runtime/scfile.h"
#include "runtime/scmemory.h"

namespace qel {

// Writes data to a temporary file, runs script with its path and the path of a result
// file, and answers the number the script wrote there; 0 when Python cannot be run.
inline double pythonFigure(const char* script, const std::string& data) {
    char* in = sc_tempfilename();
    char* out = sc_tempfilename();
    std::ofstream(in, std::ios::binary) << data;
    char* argv[] = {const_cast<char*>("python3"), const_cast<char*>("-c"), const_cast<char*>(script), in, out, nullptr};
    pid_t pid = 0;
    double figure = 0;
    int status = 0;
    if (posix_spawnp(&pid, "python3", nullptr, nullptr, argv, environ) == 0 && waitpid(pid, &status, 0) == pid &&
        WIFEXITED(status) && WEXITSTATUS(status) == 0)
        std::ifstream(out) >> figure;
    std::remove(out);
    std::remove(in);
    sc_free(out);
    sc_free(in);
    return figure;
}

}  // namespace qel
