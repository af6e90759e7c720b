#pragma once

// The Python side of the benchmarks that compare with Python in the same run: a script
// run by python3 with a data file and a result file as its arguments.

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "runtime/scfile.h"
#include "runtime/scmemory.h"

namespace qel {

// A temporary file's name, the file removed with it.
struct TempFile {
    TempFile() : path(sc_tempfilename()) {}
    ~TempFile() {
        std::remove(path);
        sc_free(path);
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    char* path;
};

// Runs argv (searched on PATH) to its end and answers the number it wrote to the file
// named as its last argument; 0 when it cannot be run or fails.
inline double spawnForNumber(std::vector<const char*> argv) {
    TempFile out;
    argv.push_back(out.path);
    argv.push_back(nullptr);
    pid_t pid = 0;
    double number = 0;
    int status = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, const_cast<char**>(argv.data()), environ) == 0 &&
        waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0)
        std::ifstream(out.path) >> number;
    return number;
}

// Writes data to a temporary file, runs script with its path and the path of a result
// file in the interpreter named, and answers the number the script wrote there; 0 when
// Python cannot be run or the script fails.
inline double pythonFigure(const char* script, const std::string& data, const char* python = "python3") {
    TempFile in;
    std::ofstream(in.path, std::ios::binary) << data;
    return spawnForNumber({python, "-c", script, in.path});
}

// CPython's ns per turn of a loop: definitions define run(n), which runs n turns; the
// best processor time of five runs of n turns, in thread time as our side measures.
inline double pythonNsPerTurn(const std::string& definitions, long long n) {
    const std::string script = "import sys, time\n" + definitions +
                               "n = int(open(sys.argv[1]).read())\n"
                               "seconds = 1e9\n"
                               "for _ in range(5):\n"
                               "    start = time.thread_time()\n"
                               "    run(n)\n"
                               "    seconds = min(seconds, time.thread_time() - start)\n"
                               "open(sys.argv[2], 'w').write(repr(seconds / n * 1e9))\n";
    return pythonFigure(script.c_str(), std::to_string(n));
}

}  // namespace qel
