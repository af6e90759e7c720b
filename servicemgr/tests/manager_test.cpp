#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/owned.h"
#include "runtime/testsupport/raised.h"
#include "runtime/testsupport/simprocess.h"
#include "runtime/testsupport/tempfolder.h"
#include "textio/comlink.h"
#include "textio/farpeer.h"
#include "values/netmsg.h"
#include "values/remotecodes.h"

extern char** environ;

namespace qel {
const char* qelsmPath();

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string slurp(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// qelsm on a free loopback port, its configuration and log in a folder of its own, and
// an install folder whose "qel" writes the words it was started with to a file.
class Manager {
public:
    explicit Manager(const std::vector<std::string>& words, bool withProgram = true) : port_(freePort()) {
        fs::create_directories(folder_.file("config/qel"));
        fs::create_directories(folder_.file("install"));
        folder_.write("config/qel/qelsm.conf",
                      "port " + std::to_string(port_) + "\nlog " + folder_.file("qelsm.log") + "\n");
        if (withProgram) {
            folder_.write("install/qel", "#!/bin/sh\necho \"$@\" > " + folder_.file("started") + "\n");
            fs::permissions(folder_.file("install/qel"), fs::perms::owner_all);
        }
        std::vector<std::string> args{qelsmPath(), "-d", installDir()};
        args.insert(args.end(), words.begin(), words.end());
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> env{"XDG_CONFIG_HOME=" + folder_.file("config"), "PATH=/nonexistent"};
        for (char** e = environ; *e; ++e)
            if (std::string(*e).rfind("XDG_CONFIG_HOME=", 0) != 0 && std::string(*e).rfind("PATH=", 0) != 0) env.push_back(*e);
        std::vector<char*> envp;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        EXPECT_EQ(::posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), envp.data()), 0);
    }
    ~Manager() {
        if (pid_ > 0 && exitStatus(0ms) == running) {
            ::kill(pid_, SIGTERM);
            exitStatus(5s);
        }
    }

    static constexpr int running = -2;
    // The manager's exit status once it ended within the wait, else running.
    int exitStatus(std::chrono::milliseconds wait) {
        if (status_ != running) return status_;
        const auto end = std::chrono::steady_clock::now() + wait;
        do {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) return status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            std::this_thread::sleep_for(10ms);
        } while (std::chrono::steady_clock::now() < end);
        return running;
    }

    // A client connection, tried again while the manager is starting: a probe that
    // connected and said nothing would end it.
    ComLink* connect() const {
        for (int i = 0;; ++i) {
            Owned<FarPeer> peer(FarPeer::new_());
            const int code = raisedCode([&] { peer->connectToFarAt("127.0.0.1", port_, 5); });
            if (code == 0) return ComLink::new_()->peer(peer.release())->setTimeOut(5);
            errClear();
            if (i == 500) return nullptr;
            std::this_thread::sleep_for(10ms);
        }
    }
    std::string installDir() const { return folder_.file("install"); }
    std::string log() const { return slurp(folder_.file("qelsm.log")); }
    // The words the started program got, once it wrote them.
    std::string started() const {
        for (int i = 0; i < 500 && slurp(folder_.file("started")).empty(); ++i) std::this_thread::sleep_for(10ms);
        return slurp(folder_.file("started"));
    }
    void removeProgram() const { fs::remove(folder_.file("install/qel")); }

private:
    TempFolder folder_;
    int port_;
    pid_t pid_ = -1;
    int status_ = running;
};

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
    EXPECT_EQ(reply->msgCode(), code);
    EXPECT_EQ(reply->payloadLength(), 0);
    return reply->msgStatus();
}

std::int32_t identify(ComLink* link, std::int32_t tag = 11) {
    return exchange(link, request(+RemoteCode::authentication, tag)->appendText("someone")->appendText("someone"));
}

TEST(ServiceManager, StartsAServiceThatCallsTheClientBack) {
    Manager manager({"-v", "-xx", "-abc"});
    Owned<ComLink> link(manager.connect());
    EXPECT_EQ(identify(link.get()), +RemoteStatus::success);
    EXPECT_EQ(exchange(link.get(), request(+RemoteCode::findAndStartService, 12)->appendInt16(6001)),
              +RemoteStatus::success);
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
    EXPECT_EQ(manager.exitStatus(0ms), Manager::running);
}

TEST(ServiceManager, AClientThatDoesNotIdentifyItselfEndsTheManager) {
    Manager manager({});
    Owned<ComLink> link(manager.connect());
    link->sendAMessage(Owned<NetMsg>(request(+RemoteCode::killService, 1)).get());
    EXPECT_EQ(manager.exitStatus(10s), 1);
    EXPECT_NE(manager.log().find("client did not respond correctly"), std::string::npos);
}

TEST(ServiceManager, TheNextClientIsServedOnlyAfterTheFirstSaidGoodbye) {
    Manager manager({});
    Owned<ComLink> first(manager.connect());
    EXPECT_EQ(identify(first.get(), 1), +RemoteStatus::success);
    Owned<ComLink> second(manager.connect());
    second->setTimeOut(0.5);
    EXPECT_EQ(identify(second.get(), 2), 0);
    first->sendAMessage(Owned<NetMsg>(request(+RemoteCode::killService, 1)).get());
    second->setTimeOut(5);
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
        const std::int32_t newer = NetMsg::currentVersion + 1;
        std::memcpy(header + 20, &newer, 4);
        damaged->peer()->putBytesCount(header, sizeof header);
        damaged->setTimeOut(10);
        EXPECT_EQ(raisedCode([&] { damaged->receive(); }), 855);  // the manager hung up
        errClear();
    }
    Owned<ComLink> cutOff(manager.connect());
    EXPECT_EQ(identify(cutOff.get()), +RemoteStatus::success);
    cutOff->close();
    Owned<ComLink> next(manager.connect());
    EXPECT_EQ(identify(next.get()), +RemoteStatus::success);
    EXPECT_EQ(manager.exitStatus(0ms), Manager::running);
}

}  // namespace
}  // namespace qel
