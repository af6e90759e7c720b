// The whole qelrun process, from start to exit, on examples/countprint.qel (a For Count
// 10 into a Formula A*A into To StdOut), beside python3 running the same loop as a
// script, both spawned in each iteration with their output thrown away. The figures
// are the best wall time of each side: a start-up is mostly waiting on the loader and
// the file system, which processor time would leave out.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "bench/timedrun.h"

namespace qel {

const char* qelrunPath();
const char* programPath();

namespace {

// Runs argv with its output to /dev/null and answers whether it exited 0.
bool runQuietly(std::vector<const char*> argv) {
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int status = 0;
    const bool ok = posix_spawnp(&pid, argv[0], &actions, nullptr, const_cast<char**>(argv.data()), environ) == 0 &&
                    waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    posix_spawn_file_actions_destroy(&actions);
    return ok;
}

constexpr const char* pythonScript =
    "for a in range(1, 11):\n"
    "    b = a*a\n"
    "    print(a, 'squared is', b)\n";

void BM_QelrunStartToExit(benchmark::State& state) {
    double best = 1e9, pythonBest = 1e9;
    for (auto _ : state) {
        bool ok = true;
        best = std::min(best, seconds([&] { ok = runQuietly({qelrunPath(), programPath()}); }));
        pythonBest = std::min(pythonBest, seconds([&] { ok = runQuietly({"python3", "-c", pythonScript}) && ok; }));
        if (!ok) {
            state.SkipWithError("qelrun or python3 did not run to a 0 exit");
            return;
        }
    }
    state.counters["qelrun_ms"] = best * 1e3;
    state.counters["python_ms"] = pythonBest * 1e3;
    state.counters["times_python"] = best / pythonBest;
}
BENCHMARK(BM_QelrunStartToExit)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
}  // namespace qel
