// 100,000 calls of a remote user function of one Real (Square of examples/remotelib.qel)
// by a client on this machine, each a call message out and its reply back over loopback,
// beside the same calls through Python's xmlrpc.client to a SimpleXMLRPCServer doing the
// same in another python3 process. Only the calls are timed, not the start of either
// service. The best of the iterations on each side, and our time per call over Python's
// (lower is better).

#include <benchmark/benchmark.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bench/timedrun.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/owned.h"
#include "runtime/quietruntime.h"
#include "runtime/testsupport/simprocess.h"
#include "textio/comlink.h"
#include "textio/farpeer.h"
#include "values/netmsg.h"
#include "values/real.h"
#include "values/remotecodes.h"

extern char** environ;

namespace qel {

const char* qelrunPath();
const char* exampleFolder();

namespace {

constexpr int calls = 100000;

pid_t spawn(std::vector<std::string> words, int out = -1) {
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (out >= 0) posix_spawn_file_actions_adddup2(&actions, out, 1);
    pid_t pid = -1;
    ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

NetMsg* request(std::int32_t code, std::int32_t tag) {
    return NetMsg::new_()->msgCode(code)->msgStatus(+RemoteStatus::noStatus)->client(tag);
}

// A service of qelrun with the example library loaded; no link when it did not start.
struct Service {
    Service() {
        Owned<FarPeer> listener(FarPeer::new_()->listenOn(0));
        pid = spawn({qelrunPath(), "-nologo", "-s2", "127.0.0.1", std::to_string(listener->listeningPort())});
        if (!listener->awaitConnection(60)) return;
        link.reset(ComLink::new_()->peer(listener.release()->acceptConnection()));
        link->setTimeOut(60);
        Owned<NetMsg> hello(link->receiveAnyMessage());
        link->sendAMessage(Owned<NetMsg>(request(+RemoteCode::displayParameters, 0)->appendText("default")->appendText("default")).get());
        Owned<NetMsg> ready(link->receiveAnyMessage());
        const std::string library = std::string(exampleFolder()) + "/remotelib.qel";
        link->sendAMessage(Owned<NetMsg>(request(+RemoteCode::loadLibrary, 1)->appendText(library.c_str())->appendText("lib")).get());
        Owned<NetMsg> loaded(link->receivedForWithID(1));
        if (!loaded || loaded->msgStatus() != +RemoteStatus::success) link.reset();
    }
    ~Service() {
        if (link) escGuard([&] { link->sendAMessage(Owned<NetMsg>(request(+RemoteCode::killService, 0)).get()); }, [](int) { errClear(); });
        link.reset();
        ::waitpid(pid, nullptr, 0);
    }
    pid_t pid = -1;
    Owned<ComLink> link;
};

// The calls, answering whether every result was right.
bool callSquare(ComLink* link) {
    Owned<NetMsg> msg(NetMsg::new_());
    Owned<Real> argument(static_cast<Real*>(Real::new_()));
    bool right = true;
    for (int i = 0; i < calls; ++i) {
        const double x = i * 0.5;
        argument->realValue(x);
        msg->msgCode(0)->msgStatus(+RemoteStatus::noStatus)->client(7);
        msg->appendText("lib")->appendInt16(0)->appendValue(argument.get());
        link->sendAMessage(msg.get());
        Owned<NetMsg> reply(link->receivedForWithID(7));
        Owned<Container> result(reply ? reply->nextValue() : nullptr);
        right = right && result && result->realValue() == x * x;
    }
    return right;
}

constexpr const char* pythonServer =
    "import sys\n"
    "from xmlrpc.server import SimpleXMLRPCServer\n"
    "server = SimpleXMLRPCServer(('127.0.0.1', int(sys.argv[1])), logRequests=False)\n"
    "server.register_function(lambda x: x * x, 'square')\n"
    "server.serve_forever()\n";

constexpr const char* pythonClient =
    "import sys, time, xmlrpc.client\n"
    "calls, port = int(sys.argv[1]), int(sys.argv[2])\n"
    "proxy = xmlrpc.client.ServerProxy('http://127.0.0.1:%d/' % port)\n"
    "for _ in range(200):\n"
    "    try:\n"
    "        proxy.square(1.0); break\n"
    "    except OSError: time.sleep(0.05)\n"
    "start = time.perf_counter()\n"
    "for i in range(calls):\n"
    "    assert proxy.square(i * 0.5) == (i * 0.5) ** 2\n"
    "print(time.perf_counter() - start)\n";

// Python's seconds for the calls, as its client measured them; 0 when it failed.
double pythonSeconds() {
    const std::string port = std::to_string(freePort());
    const pid_t server = spawn({"python3", "-c", pythonServer, port});
    int out[2];
    if (::pipe(out) != 0) return 0;
    const pid_t client = spawn({"python3", "-c", pythonClient, std::to_string(calls), port}, out[1]);
    ::close(out[1]);
    std::string printed;
    char buffer[128];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) printed.append(buffer, static_cast<std::size_t>(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(client, &status, 0);
    ::kill(server, SIGTERM);
    ::waitpid(server, nullptr, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? std::atof(printed.c_str()) : 0;
}

void BM_RemoteCallsOfOneReal(benchmark::State& state) {
    startQuietRuntime();
    double ours = 1e9, python = 1e9;
    Service service;
    if (!service.link) {
        state.SkipWithError("the service did not start");
        return;
    }
    for (auto _ : state) {
        bool right = false;
        ours = std::min(ours, seconds([&] { right = callSquare(service.link.get()); }));
        const double p = pythonSeconds();
        if (!right || p <= 0) {
            state.SkipWithError("a call did not answer its square");
            return;
        }
        python = std::min(python, p);
    }
    state.counters["qel_us_per_call"] = ours / calls * 1e6;
    state.counters["python_us_per_call"] = python / calls * 1e6;
    state.counters["times_python"] = ours / python;
}
BENCHMARK(BM_RemoteCallsOfOneReal)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace qel
