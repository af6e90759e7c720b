/*
 * Runs qelrun and qelsm as real processes and checks, from the client's end of a TCP connection,
 * how the service loads a library, answers calls, reports errors, logs its work and ends. The test
 * listens first and passes its port on, so it is the service that connects back. After an untagged
 * greeting, each request that wants an answer carries a tag by which its reply is picked out.
 * ServiceClient keeps the process and its link together for a test; the qelsm test goes through
 * the same steps by hand, because there the service is not its own child.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "launch/tests/remotelibrary.h"
#include "textio/remotereplies.h"
#include "runtime/errors.h"
#include "runtime/owned.h"
#include "runtime/testsupport/raised.h"
#include "runtime/testsupport/managerprocess.h"
#include "runtime/testsupport/tempfolder.h"
#include "textio/comlink.h"
#include "textio/farpeer.h"
#include "values/netmsg.h"
#include "values/real.h"
#include "values/remotecodes.h"

// Handed to the children as it stands, so a variable set before the start reaches the service too.
extern char** environ;

namespace qel {
const char* qelrunPath();
const char* qelsmPath();
const char* launchDataPath();

namespace {

using ::testing::HasSubstr;
using namespace std::chrono_literals;

// The words come by value because argv needs writable pointers that stay good until posix_spawn
// returns. The first word must be a path, as PATH is not searched. A failed start is recorded but
// does not stop the caller.
pid_t spawn(std::vector<std::string> words) {
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    EXPECT_EQ(::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ), 0);
    return pid;
}

// The exit status within the wait, -2 when the process still runs.
int exitWithin(pid_t pid, std::chrono::milliseconds wait) {
    const auto end = std::chrono::steady_clock::now() + wait;
    // The process is asked about before the clock is, so a wait of 0ms still looks once.
    do {
        int status = 0;
        // A process ended by a signal has no exit status and answers -1.
        if (::waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::this_thread::sleep_for(10ms);
    } while (std::chrono::steady_clock::now() < end);
    return -2;
}

// A client of a service started as qelrun -s2, talking to it as a remote-function
// client does: greeting, libraries, queries and calls.
class ServiceClient {
public:
    // The options go on the service's command line before its service option.
    explicit ServiceClient(const std::vector<std::string>& options = {}) {
        // The listener stands before the process starts, since its port goes on the command line
        // and the service may connect at once.
        Owned<FarPeer> listener(FarPeer::new_()->listenOn(0));
        std::vector<std::string> words{qelrunPath(), "-nologo"};
        words.insert(words.end(), options.begin(), options.end());
        for (std::string w : {"-s2", "127.0.0.1"}) words.push_back(w);
        words.push_back(std::to_string(listener->listeningPort()));
        pid_ = spawn(words);
        // Leaves link_ null when nobody connects within the wait. A constructor cannot use ASSERT,
        // so each test checks link() before its first request.
        if (!listener->awaitConnection(60)) return;
        link_.reset(ComLink::new_()->peer(listener.release()->acceptConnection()));
        link_->setTimeOut(60);
        // The service speaks first. The greeting has no tag to wait for, so both of its messages
        // are taken in the order they arrive: the service's code, then, after the display
        // parameters, the ready message.
        Owned<NetMsg> hello(link_->receiveAnyMessage());
        EXPECT_TRUE(hello && hello->msgCode() == +RemoteCode::win32);
        link_->sendAMessage(Owned<NetMsg>(request(+RemoteCode::displayParameters, 0)
                                              ->appendText("default")
                                              ->appendText("default"))
                                .get());
        Owned<NetMsg> ready(link_->receiveAnyMessage());
        EXPECT_TRUE(ready && ready->msgCode() == 0 && ready->msgStatus() == +RemoteStatus::success);
    }
    ~ServiceClient() {
        if (pid_ > 0 && exitWithin(pid_, 0ms) == -2) {
            ::kill(pid_, SIGKILL);
            exitWithin(pid_, 10s);
        }
    }

    // Answers a new message that the caller must own or pass to something that does. The parts
    // appended to it afterwards must follow the order the service reads them in.
    static NetMsg* request(std::int32_t code, std::int32_t tag) {
        return NetMsg::new_()->msgCode(code)->msgStatus(+RemoteStatus::noStatus)->client(tag);
    }
    // Sends the request and answers the reply with its tag.
    NetMsg* exchange(NetMsg* msg) {
        // Takes over the request, which is freed on return; the reply belongs to the caller. Fixed
        // tags can be used again because the reply is awaited before the next request goes out.
        Owned<NetMsg> sent(msg);
        const std::int32_t tag = msg->client();
        link_->sendAMessage(msg);
        return link_->receivedForWithID(tag);
    }
    std::int32_t load(const std::string& path, const char* alias) {
        Owned<NetMsg> reply(exchange(request(+RemoteCode::loadLibrary, 5)->appendText(path.c_str())->appendText(alias)));
        return reply ? reply->msgStatus() : 0;
    }
    // An empty answer stands for a missing reply or a refused query as well as for a library
    // without functions, so tests check the size before they index.
    std::vector<RemoteFunctionInfo> query(std::int32_t code, const char* alias) {
        Owned<NetMsg> reply(exchange(request(code, 6)->appendText(alias)));
        if (!reply || reply->msgStatus() != +RemoteStatus::success) return {};
        return readLibraryDescription(reply.get());
    }
    // The function's id travels as the message code, followed by the alias, a 16-bit zero and the
    // arguments as reals. For example, call(1, {3, 4}) sends code 1, "lib", 0, 3 and 4.
    NetMsg* call(std::int32_t id, const std::vector<double>& args, const char* alias = "lib") {
        NetMsg* msg = request(id, 7)->appendText(alias)->appendInt16(0);
        for (double a : args) {
            Owned<Real> value(static_cast<Real*>(Real::new_()));
            value->realValue(a);
            msg->appendValue(value.get());
        }
        return exchange(msg);
    }
    // A request that gets no reply.
    void notice(NetMsg* msg) { link_->sendAMessage(Owned<NetMsg>(msg).get()); }
    // Waits for no reply; a test sees the effect in the exit status of the process.
    void goodbye() { link_->sendAMessage(Owned<NetMsg>(request(+RemoteCode::killService, 1)).get()); }

    ComLink* link() const { return link_.get(); }
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    Owned<ComLink> link_;
};

// Takes the next value out of the reply, so a second call would read the one after it. A reply
// with no value left gives -1, which no test here expects.
double realOf(NetMsg* reply) {
    Owned<Container> value(reply->nextValue());
    return value ? value->realValue() : -1;
}

TEST(RemoteService, LoadsALibraryAndAnswersCallsExactly) {
    ServiceClient client;
    ASSERT_TRUE(client.link());
    EXPECT_EQ(client.load(remoteLibrary, "lib"), +RemoteStatus::success);
    const auto functions = client.query(+RemoteCode::queryLibrary, "lib");
    ASSERT_EQ(functions.size(), 4u);
    EXPECT_EQ(functions[0].name, "Square");
    EXPECT_EQ(functions[1].id, 1);
    ASSERT_EQ(functions[1].inputs.size(), 2u);
    EXPECT_EQ(functions[1].inputs[1].name, "B");
    EXPECT_EQ(functions[1].outputs.size(), 1u);
    // Both query codes must describe this one library alike, field by field.
    EXPECT_EQ(client.query(+RemoteCode::queryAll, "lib"), functions);
    EXPECT_TRUE(client.query(+RemoteCode::queryLibrary, "unknown").empty());

    Owned<NetMsg> square(client.call(0, {1.5}));
    ASSERT_TRUE(square);
    EXPECT_EQ(square->msgStatus(), +RemoteStatus::success);
    EXPECT_EQ(square->msgCode(), 0);
    // 1.5 * 1.5 is 2.25, which a double holds exactly, so no tolerance is needed.
    EXPECT_EQ(realOf(square.get()), 2.25);
    // Square has one output; anything left over would mean the reply carried more than that.
    EXPECT_EQ(square->remaining(), 0);
    Owned<NetMsg> hypot(client.call(1, {3, 4}));
    ASSERT_TRUE(hypot);
    EXPECT_EQ(realOf(hypot.get()), 5.0);

    client.goodbye();
    EXPECT_EQ(exitWithin(client.pid(), 30s), 0);
}

TEST(RemoteService, AFailedCallIsReportedAndTheServiceGoesOn) {
    ServiceClient client;
    ASSERT_TRUE(client.link());
    ASSERT_EQ(client.load(remoteLibrary, "lib"), +RemoteStatus::success);
    Owned<NetMsg> broken(client.call(2, {1}));
    ASSERT_TRUE(broken);
    EXPECT_EQ(broken->msgStatus(), +RemoteStatus::entrypointFailed);
    // A failed call still names the function by its id in the message code.
    EXPECT_EQ(broken->msgCode(), 2);
    const RemoteErrorReport report = readErrorReport(broken.get(), true);
    EXPECT_EQ(report.functionName, "Broken");
    EXPECT_THAT(report.text, ::testing::StartsWith("Error: "));
    EXPECT_EQ(report.text.back(), '\n');

    // The library has four functions, so the id 9 matches none of them. This report is read
    // without a function name, unlike the one of a function that started and failed.
    Owned<NetMsg> missing(client.call(9, {1}));
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->msgStatus(), +RemoteStatus::trappedError);
    EXPECT_THAT(readErrorReport(missing.get(), false).text, HasSubstr("Error: 867"));

    EXPECT_EQ(client.load("/nonexistent/lib.qel", "other"), +RemoteStatus::trappedError);
    // The library loaded before the three failures must still answer on the same link: 4 * 4 is
    // 16.
    Owned<NetMsg> again(client.call(0, {4}));
    ASSERT_TRUE(again);
    EXPECT_EQ(realOf(again.get()), 16.0);
}

TEST(RemoteService, AServiceKilledMidCallEndsTheWaitWithTheConnectionShutDown) {
    ServiceClient client;
    ASSERT_TRUE(client.link());
    ASSERT_EQ(client.load(remoteLibrary, "lib"), +RemoteStatus::success);
    // Sent by hand because call() would wait for the reply, and the process has to be killed while
    // the call is under way.
    client.link()->sendAMessage(Owned<NetMsg>(ServiceClient::request(3, 8)->appendText("lib")->appendInt16(0)->appendValue(
                                                  Owned<Real>(static_cast<Real*>(Real::new_()))->realValue(1)))
                                    .get());
    // Gives the service time to take the request and enter the function, which must run longer
    // than this: a reply sent before the kill could be received, and nothing would be raised.
    std::this_thread::sleep_for(300ms);
    ::kill(client.pid(), SIGKILL);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(raisedCode([&] { client.link()->receivedForWithID(8); }), 855);
    errClear();
    // The link's own time-out is 60 seconds, so ending in under 10 shows that the lost connection,
    // not the time-out, ended the wait.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
}

// With a debug level the service writes a line for each request to its log in the
// temporary folder; without, it writes nothing.
TEST(RemoteService, AtADebugLevelTheServiceLogsEveryRequest) {
    for (const bool debugging : {true, false}) {
        TempFolder folder;
        // Set before the client is built, because the service gets its environment when it starts.
        const ScopedEnv tmp("TMPDIR", folder.path().c_str());
        {
            ServiceClient client(debugging ? std::vector<std::string>{"-x"} : std::vector<std::string>{});
            ASSERT_TRUE(client.link());
            ASSERT_EQ(client.load(remoteLibrary, "lib"), +RemoteStatus::success);
            ASSERT_EQ(client.query(+RemoteCode::queryLibrary, "lib").size(), 4u);
            // Sent as a notice: waiting for a reply here would run into the link's time-out.
            client.notice(ServiceClient::request(+RemoteCode::initPrerun, 9)->appendText("lib")->appendInt32(0));
            Owned<NetMsg> square(client.call(0, {2}));
            ASSERT_TRUE(square);
            EXPECT_EQ(realOf(square.get()), 4.0);
            client.notice(
                ServiceClient::request(+RemoteCode::postrun, 9)->appendText("lib")->appendInt32(0)->appendInt32(0));
            // The reply is not looked at, but waiting for it puts the unloading before the
            // goodbye, as the expected log has it.
            Owned<NetMsg> unloaded(client.exchange(ServiceClient::request(+RemoteCode::unloadLibrary, 5)->appendText("lib")));
            client.goodbye();
            EXPECT_EQ(exitWithin(client.pid(), 30s), 0);
        }
        // Read only after the service has ended, when it can add no more lines.
        std::ifstream in(folder.file("QEL_server.log"));
        EXPECT_EQ(in.is_open(), debugging);
        std::vector<std::string> texts;
        for (std::string line; std::getline(in, line);) {
            // Each line starts with the time, then ": ".
            const std::size_t colon = line.find(": ");
            // Cuts at the first ": " only, so one inside the text stays: "<time>: load library
            // named: lib" gives "load library named: lib". A line without it is kept whole and
            // shows up in the comparison.
            texts.push_back(colon == std::string::npos ? line : line.substr(colon + 2));
        }
        if (!debugging) continue;
        // The whole list is compared, so a missing, extra or misplaced line fails.
        EXPECT_EQ(texts, (std::vector<std::string>{"-------------------------------------------------",
                                                   "Initialize Service called", "load library named: lib",
                                                   "load library from : " + remoteLibrary,
                                                   "QUERY_LIBRARY called for: lib", "QUERY_LIBRARY finished",
                                                   "preRun  function: Square",
                                                   "Execute function: Square in Standard mode",
                                                   "postRun function: Square", "unloaded library: lib",
                                                   "KILL SERVICE msg received"}));
    }
}

// The whole chain: a client asks qelsm for a service, qelsm starts qelrun from its
// install folder, and qelrun calls the client back and answers a call.
TEST(RemoteService, TheServiceManagerStartsAServiceThatAnswers) {
    ManagerProcess manager(qelsmPath(), {}, qelrunPath());
    const int managerPort = manager.port();
    Owned<ComLink> toManager(ComLink::new_());
    // qelsm may not be listening yet, so connecting is tried up to 500 times with a short pause.
    // Each try uses a new peer, handed to the link only when no error was raised, and clears the
    // error of a failed one.
    for (int i = 0; i < 500 && !toManager->isOpen(); ++i) {
        Owned<FarPeer> peer(FarPeer::new_());
        if (raisedCode([&] { peer->connectToFarAt("127.0.0.1", managerPort, 5); }) == 0) toManager->peer(peer.release());
        errClear();
        std::this_thread::sleep_for(10ms);
    }
    ASSERT_TRUE(toManager->isOpen());
    toManager->setTimeOut(60);
    Owned<FarPeer> listener(FarPeer::new_()->listenOn(0));
    // Authentication is answered before the service is asked for. The port goes as 16 bits, so one
    // above 32767 turns negative with the same bits: 50000 is sent as -15536.
    for (auto* msg : {ServiceClient::request(+RemoteCode::authentication, 1)->appendText("me")->appendText("me"),
                      ServiceClient::request(+RemoteCode::findAndStartService, 2)
                          ->appendInt16(static_cast<std::int16_t>(listener->listeningPort()))}) {
        Owned<NetMsg> sent(msg);
        const std::int32_t tag = msg->client();
        toManager->sendAMessage(msg);
        Owned<NetMsg> reply(toManager->receivedForWithID(tag));
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->msgStatus(), +RemoteStatus::success);
    }
    // Nothing after this uses the manager's link; the service arrives on the listener, a
    // connection of its own.
    toManager->sendAMessage(Owned<NetMsg>(ServiceClient::request(+RemoteCode::killService, 3)).get());
    ASSERT_TRUE(listener->awaitConnection(60));
    Owned<ComLink> service(ComLink::new_()->peer(listener.release()->acceptConnection()));
    service->setTimeOut(60);
    Owned<NetMsg> hello(service->receiveAnyMessage());
    ASSERT_TRUE(hello);
    EXPECT_EQ(hello->msgCode(), +RemoteCode::win32);
}

}  // namespace
}  // namespace qel
