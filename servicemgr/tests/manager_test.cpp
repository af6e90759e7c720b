/*
 * Runs the real qelsm program and talks to it as its clients would, over TCP with NetMsg requests.
 * Manager wraps the process, with a small script in place of the service program; connect() opens
 * a link, identify() introduces the client and exchange() sends a request and checks its reply. A
 * client has to identify itself before it asks for anything else. The tests judge the manager by
 * reply statuses, its log, the words the script wrote down and whether the process still runs.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <ifaddrs.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/owned.h"
#include "runtime/testsupport/raised.h"
#include "runtime/testsupport/managerprocess.h"
#include "textio/comlink.h"
#include "textio/farpeer.h"
#include "values/netmsg.h"
#include "values/remotecodes.h"

namespace qel {
const char* qelsmPath();

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// qelsm with an install folder whose "qel" writes the words it was started with to a
// file; nothing else on PATH.
class Manager {
public:
    // The script can be written only after process_ is built, because process_ supplies the
    // folder. It writes its own words to "started", which started() reads back.
    explicit Manager(const std::vector<std::string>& words) : path_("PATH", "/nonexistent"), process_(qelsmPath(), words) {
        process_.folder().write("install/qel", "#!/bin/sh\necho \"$@\" > " + process_.folder().file("started") + "\n");
        fs::permissions(process_.folder().file("install/qel"), fs::perms::owner_all);
    }

    int exitStatus(std::chrono::milliseconds wait) { return process_.exitStatus(wait); }

    // A client connection, tried again while the manager is starting: a probe that
    // connected and said nothing would end it.
    ComLink* connect() const {
        // Makes up to 501 attempts with 10 ms between them, so about five seconds of waiting when
        // connections are refused at once. After the last failure the answer is null.
        for (int i = 0;; ++i) {
            Owned<FarPeer> peer(FarPeer::new_());
            const int code = raisedCode([&] { peer->connectToFarAt("127.0.0.1", process_.port(), 5); });
            if (code == 0) return ComLink::new_()->peer(peer.release())->setTimeOut(5);
            // The failed attempt's error is cleared, so it is not left over for the next attempt
            // or for the test.
            errClear();
            if (i == 500) return nullptr;
            std::this_thread::sleep_for(10ms);
        }
    }
    std::string installDir() const { return process_.installDir(); }
    std::string log() const { return fileText(process_.logPath()); }
    // The words the started program got, once it wrote them.
    std::string started() const {
        const std::string file = process_.folder().file("started");
        // The reply to the client can arrive before the script has written its file, hence the
        // polling. After about five seconds the empty text is returned and the caller's comparison
        // fails.
        for (int i = 0; i < 500 && fileText(file).empty(); ++i) std::this_thread::sleep_for(10ms);
        return fileText(file);
    }
    void removeProgram() const { fs::remove(process_.folder().file("install/qel")); }

private:
    // Members are built in declaration order: path_ has to stay ahead of process_ so that PATH is
    // already changed when the manager starts.
    ScopedEnv path_;
    ManagerProcess process_;
};

// The tag goes into the client field, and exchange() uses it to pick out the reply that belongs to
// this request.
NetMsg* request(std::int32_t code, std::int32_t tag) {
    return NetMsg::new_()->msgCode(code)->msgStatus(+RemoteStatus::noStatus)->client(tag);
}

// Sends the request and answers the reply's status, 0 when none came.
std::int32_t exchange(ComLink* link, NetMsg* msg) {
    Owned<NetMsg> sent(msg);
    const std::int32_t code = msg->msgCode(), tag = msg->client();
    link->sendAMessage(msg);
    Owned<NetMsg> reply(link->receivedForWithID(tag));
    if (!reply) return 0;
    // A reply repeats the request's code and carries no payload; the outcome is in its status
    // alone.
    EXPECT_EQ(reply->msgCode(), code);
    EXPECT_EQ(reply->payloadLength(), 0);
    return reply->msgStatus();
}

// The two texts are the user names that the manager logs, as the first test checks.
std::int32_t identify(ComLink* link, std::int32_t tag = 11) {
    return exchange(link, request(+RemoteCode::authentication, tag)->appendText("someone")->appendText("someone"));
}

TEST(ServiceManager, StartsAServiceThatCallsTheClientBack) {
    Manager manager({"-v", "-xx", "-abc"});
    Owned<ComLink> link(manager.connect());
    EXPECT_EQ(identify(link.get()), +RemoteStatus::success);
    EXPECT_EQ(exchange(link.get(), request(+RemoteCode::findAndStartService, 12)->appendInt16(6001)),
              +RemoteStatus::success);
    // The manager keeps -v to itself, writes its debug count out again as -xx and hands on the
    // unknown -abc. The address is the one the client connected from, the port the one it sent;
    // the newline comes from echo.
    EXPECT_EQ(manager.started(), "-nologo -d " + manager.installDir() + " -xx -abc -s2 127.0.0.1 6001\n");
    link->sendAMessage(Owned<NetMsg>(request(+RemoteCode::killService, 13)).get());
    const std::string log = manager.log();
    for (const char* line : {"client user name = 'someone', server user name = 'someone'",
                             "server() loop got msg: 'XOV1_FIND_AND_START_SERVICE'",
                             "forkService() returned status = XOV2_SUCCESS", "  argv[4] = '-xx'"})
        EXPECT_NE(log.find(line), std::string::npos) << line << " in\n" << log;
}

TEST(ServiceManager, WithoutAProgramToStartTheRequestIsRefused) {
    Manager manager({});
    manager.removeProgram();
    Owned<ComLink> link(manager.connect());
    EXPECT_EQ(identify(link.get()), +RemoteStatus::success);
    EXPECT_EQ(exchange(link.get(), request(+RemoteCode::findAndStartService, 12)->appendInt16(6001)),
              +RemoteStatus::serviceNotStarted);
    EXPECT_NE(manager.log().find("qeltest or qelrunonly was not found."), std::string::npos);
    // A refused request is the client's trouble only: the manager goes on running.
    EXPECT_EQ(manager.exitStatus(0ms), ManagerProcess::running);
}

TEST(ServiceManager, AClientThatDoesNotIdentifyItselfEndsTheManager) {
    Manager manager({});
    Owned<ComLink> link(manager.connect());
    // The first message is not an authentication, so the manager gives up with exit status 1
    // instead of waiting for another client.
    link->sendAMessage(Owned<NetMsg>(request(+RemoteCode::killService, 1)).get());
    EXPECT_EQ(manager.exitStatus(10s), 1);
    EXPECT_NE(manager.log().find("client did not respond correctly"), std::string::npos);
}

TEST(ServiceManager, TheNextClientIsServedOnlyAfterTheFirstSaidGoodbye) {
    Manager manager({});
    Owned<ComLink> first(manager.connect());
    EXPECT_EQ(identify(first.get(), 1), +RemoteStatus::success);
    Owned<ComLink> second(manager.connect());
    // The short limit keeps the expected silence from holding up the test. The connection itself
    // succeeds, but nobody answers on it while the first client is being served.
    second->setTimeOut(0.5);
    EXPECT_EQ(identify(second.get(), 2), 0);
    first->sendAMessage(Owned<NetMsg>(request(+RemoteCode::killService, 1)).get());
    second->setTimeOut(5);
    // Nothing is sent again: this is the late answer to the request with tag 2 that timed out
    // above, still waiting for the manager to reach it.
    Owned<NetMsg> reply(second->receivedForWithID(2));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->msgStatus(), +RemoteStatus::success);
}

TEST(ServiceManager, AClientWhoseLinkFailsIsDroppedAndTheNextServed) {
    Manager manager({});
    {
        Owned<ComLink> damaged(manager.connect());
        EXPECT_EQ(identify(damaged.get()), +RemoteStatus::success);
        // A header of another version: the manager can no longer read this stream.
        unsigned char header[NetMsg::headerSize] = {1, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 0xff, 0xff};
        // The version sits in the four bytes at offset 20; one above the current version is enough
        // to make the header unreadable. Header bytes not listed in the initializer are zero.
        const std::int32_t newer = NetMsg::currentVersion + 1;
        std::memcpy(header + 20, &newer, 4);
        damaged->peer()->putBytesCount(header, sizeof header);
        damaged->setTimeOut(10);
        EXPECT_EQ(raisedCode([&] { damaged->receive(); }), 855);  // the manager hung up
        errClear();
    }
    Owned<ComLink> cutOff(manager.connect());
    EXPECT_EQ(identify(cutOff.get()), +RemoteStatus::success);
    // The second way to fail: the link closes without a killService message, and the next client
    // must still be served.
    cutOff->close();
    Owned<ComLink> next(manager.connect());
    EXPECT_EQ(identify(next.get()), +RemoteStatus::success);
    EXPECT_EQ(manager.exitStatus(0ms), ManagerProcess::running);
}

// An IPv4 address of this machine other than loopback; empty when it has none.
std::string outsideAddress() {
    ifaddrs* all = nullptr;
    if (::getifaddrs(&all) != 0) return {};
    std::string found;
    for (const ifaddrs* a = all; a && found.empty(); a = a->ifa_next)
        if (a->ifa_addr && a->ifa_addr->sa_family == AF_INET) {
            // The address has to be read here, while the list from getifaddrs still exists.
            // ifa_addr can be null for an interface without an address, so it is tested first.
            const in_addr at = reinterpret_cast<const sockaddr_in*>(a->ifa_addr)->sin_addr;
            if ((ntohl(at.s_addr) >> 24) != 127) found = ::inet_ntoa(at);
        }
    ::freeifaddrs(all);
    return found;
}

// How a connection to the manager at this machine's outside address fares: the error
// of connecting or of identifying (0 when served).
int outsideClient(const std::string& address, int port) {
    Owned<FarPeer> peer(FarPeer::new_());
    if (const int code = raisedCode([&] { peer->connectToFarAt(address.c_str(), port, 5); })) {
        errClear();
        return code;
    }
    Owned<ComLink> link(ComLink::new_()->peer(peer.release()));
    link->setTimeOut(5);
    // An error raised inside identify() leaves the lambda before EXPECT_EQ compares anything, so a
    // link the manager closed comes back as its error code, not as a failed check here.
    const Raised r = raised([&] { EXPECT_EQ(identify(link.get()), +RemoteStatus::success); });
    errClear();
    return r.code;
}

TEST(ServiceManager, OnlyLoopbackAndTheAllowedHostsAreServed) {
    const std::string address = outsideAddress();
    if (address.empty()) GTEST_SKIP() << "this machine has no address but loopback";
    struct Case {
        std::string config;
        int outside;  // the outside client's error, 0 when served
    };
    const Case cases[] = {
        {"", 866},                             // listening on loopback only
        {"allow 198.51.100.7\n", 855},         // listening everywhere, closed unread
        {"allow " + address + "\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.config);
        ManagerProcess manager(qelsmPath(), {}, "", "", c.config);
        // outsideClient() connects once, without retrying. Without this wait, a manager still
        // starting up would look like the refusal that the first case expects.
        manager.awaitListening();
        EXPECT_EQ(outsideClient(address, manager.port()), c.outside);
        Owned<FarPeer> peer(FarPeer::new_()->connectToFarAt("127.0.0.1", manager.port(), 5));
        Owned<ComLink> local(ComLink::new_()->peer(peer.release()));
        local->setTimeOut(5);
        // Loopback is served in all three cases, also when the allow line names only another host,
        // and a turned-away outside client does not stop the manager.
        EXPECT_EQ(identify(local.get()), +RemoteStatus::success);
        EXPECT_EQ(manager.exitStatus(0ms), ManagerProcess::running);
    }
}

}  // namespace
}  // namespace qel
