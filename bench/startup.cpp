// The whole qelrun process, from start to exit, on examples/countprint.qel (a For Count
// 10 into a Formula A*A into To StdOut), beside python3 running the same loop as a
// script, both spawned in each iteration with their output thrown away. The figures
// are the best of each side: the processor time of the whole process (user and system,
// which a busy machine leaves alone) and the wall time from spawn to exit. python3 is
// the interpreter itself, not a version manager's shim in front of it, run with -I -S:
// what a machine's site folder loads (here a sandbox's certificate hook) is left out,
// which makes Python's side the fastest it can be.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/timedrun.h"

namespace qel {

const char* qelrunPath();
const char* programPath();

namespace {

struct Best {
    double cpu = 1e9;
    double wall = 1e9;
};

double toSeconds(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; }

// Runs argv with its output to /dev/null; answers whether it exited 0 and keeps its
// best times.
bool runQuietly(std::vector<const char*> argv, Best& best) {
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    bool ok = false;
    rusage usage{};
    const double wall = seconds([&] {
        pid_t pid = 0;
        int status = 0;
        ok = posix_spawnp(&pid, argv[0], &actions, nullptr, const_cast<char**>(argv.data()), environ) == 0 &&
             wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    });
    posix_spawn_file_actions_destroy(&actions);
    best.wall = std::min(best.wall, wall);
    best.cpu = std::min(best.cpu, toSeconds(usage.ru_utime) + toSeconds(usage.ru_stime));
    return ok;
}

// The interpreter that python3 on the PATH runs; "python3" when it cannot be asked.
std::string pythonInterpreter() {
    std::string path;
    if (std::FILE* p = popen("python3 -c 'import sys; sys.stdout.write(sys.executable)'", "r")) {
        char buffer[4096];
        while (std::fgets(buffer, sizeof buffer, p)) path += buffer;
        pclose(p);
    }
    return path.empty() ? "python3" : path;
}

constexpr const char* pythonScript =
    "for a in range(1, 11):\n"
    "    b = a*a\n"
    "    print(a, 'squared is', b)\n";

void BM_QelrunStartToExit(benchmark::State& state) {
    const std::string interpreter = pythonInterpreter();
    Best qelrun, python;
    for (auto _ : state) {
        if (!runQuietly({qelrunPath(), programPath()}, qelrun) ||
            !runQuietly({interpreter.c_str(), "-I", "-S", "-c", pythonScript}, python)) {
            state.SkipWithError("qelrun or python3 did not run to a 0 exit");
            return;
        }
    }
    state.counters["qelrun_cpu_ms"] = qelrun.cpu * 1e3;
    state.counters["python_cpu_ms"] = python.cpu * 1e3;
    state.counters["cpu_times_python"] = qelrun.cpu / python.cpu;
    state.counters["qelrun_wall_ms"] = qelrun.wall * 1e3;
    state.counters["python_wall_ms"] = python.wall * 1e3;
    state.counters["wall_times_python"] = qelrun.wall / python.wall;
}
BENCHMARK(BM_QelrunStartToExit)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
}  // namespace qel
