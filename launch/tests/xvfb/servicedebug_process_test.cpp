// qel as a remote service on the X server: a call that asks for the debugger shows the
// service's main window, steps through the function at the user's keys and answers
// when the call has run to its end; the Stop button ends it with 294 and no outputs.
// The window shows the wait cursor while a call runs, and its own again once the call
// has ended, whichever way.

#include <gtest/gtest.h>
#include <utility>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/errors.h"
#include "runtime/owned.h"
#include "runtime/testsupport/tempfolder.h"
#include "textio/comlink.h"
#include "textio/farpeer.h"
#include "toolkit/tests/xvfb/xshowncursor.h"
#include "toolkit/tests/xvfb/xvfbdisplay.h"
#include "toolkit/tests/xvfb/xwindowsearch.h"
#include "values/container.h"
#include "values/netmsg.h"
#include "values/real.h"
#include "values/remotecodes.h"

extern char** environ;

namespace qel {
const char* qelPath();
const char* remoteLibraryPath();
}  // namespace qel

namespace {

using qel::ComLink;
using qel::NetMsg;
using qel::Owned;
using qel::RemoteCode;
using qel::RemoteStatus;

// Where the Stop button lies in the service's main window: its tool bar is the top row
// (a service's window shows no menu bar), and Stop the third of the run buttons (Run,
// Pause, Stop), which come first in a service's bar.
constexpr const char* stopX = "97";
constexpr const char* stopY = "13";

// A point of the main window's work area, away from the function's window.
constexpr const char* workAreaX = "400";
constexpr const char* workAreaY = "300";

// Whether two looks show one cursor, or frames of one: the wait cursor may be animated.
bool sameCursor(const qel::ShownCursor& a, const qel::ShownCursor& b) {
    return a.width == b.width && a.height == b.height && a.hotX == b.hotX && a.hotY == b.hotY;
}

NetMsg* serviceRequest(std::int32_t code, std::int32_t tag) {
    return NetMsg::new_()->msgCode(code)->msgStatus(+RemoteStatus::noStatus)->client(tag);
}

// The preferences' execution mode the service runs its calls in (compiled, or the 3.x
// mode's engine, which steps into a function by other means), and how the service was
// started: "-s2" host port, or an older client's "-s1" with a library to load first.
struct ServiceStart {
    const char* execMode;
    bool withLibrary;
};

class DebuggedService : public ::testing::TestWithParam<ServiceStart> {
protected:
    void SetUp() override {
        if (!qel::xServerReachable()) GTEST_SKIP() << "no X server could be started (is Xvfb installed?)";
        std::filesystem::create_directories(folder_.path() + "/qel");
        std::ofstream(folder_.path() + "/qel/qel.rc") << "(preferences\n    (execMode " << GetParam().execMode << ")\n)\n";
        Owned<qel::FarPeer> listener(qel::FarPeer::new_()->listenOn(0));
        std::vector<std::string> words{qel::qelPath(), "-nologo", "-geometry", "640x480+0+0"};
        if (GetParam().withLibrary)
            words.insert(words.end(), {"-s1", qel::remoteLibraryPath()});
        else
            words.push_back("-s2");
        words.insert(words.end(), {"127.0.0.1", std::to_string(listener->listeningPort())});
        std::vector<char*> argv;
        for (std::string& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, (folder_.path() + "/stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_EQ(::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        ASSERT_TRUE(listener->awaitConnection(120)) << stderrText();
        link_.reset(ComLink::new_()->peer(listener.release()->acceptConnection()));
        link_->setTimeOut(120);
        Owned<NetMsg> hello(link_->receiveAnyMessage());
        ASSERT_TRUE(hello && hello->msgCode() == +RemoteCode::win32);
        send(serviceRequest(+RemoteCode::displayParameters, 0)->appendText("default")->appendText("default"));
        Owned<NetMsg> ready(link_->receiveAnyMessage());
        ASSERT_TRUE(ready && ready->msgStatus() == +RemoteStatus::success) << stderrText();
        // An older client's service has its one library from the start; its calls name any alias.
        if (GetParam().withLibrary) return;
        send(serviceRequest(+RemoteCode::loadLibrary, 5)->appendText(qel::remoteLibraryPath())->appendText("lib"));
        Owned<NetMsg> loaded(replyWithin(5, 120));
        ASSERT_TRUE(loaded && loaded->msgStatus() == +RemoteStatus::success) << stderrText();
    }
    void TearDown() override {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }

    void send(NetMsg* msg) { link_->sendAMessage(Owned<NetMsg>(msg).get()); }
    // A call of Square (function 0), or another function of the library, with one real.
    void square(double x, bool debugged, std::int32_t tag, std::int32_t function = 0) {
        Owned<qel::Real> value(static_cast<qel::Real*>(qel::Real::new_()));
        value->realValue(x);
        send(serviceRequest(function, tag)->appendText("lib")->appendInt16(debugged ? 1 : 0)->appendValue(value.get()));
    }
    // The cursor the X server shows over the main window's work area, once it has settled: a
    // window that has just appeared may take a moment to show its cursor. A hidden window
    // keeps the cursor it was given: it is mapped for the look and unmapped again, which the
    // service, waiting for its next request, takes no part in.
    qel::ShownCursor cursorOver(const std::string& id, bool hidden) {
        if (hidden) xdotool({"windowmap", "--sync", id});
        // No --sync: it waits for a motion, and the pointer may already stand there. xdotool
        // has its requests carried out before it ends.
        xdotool({"mousemove", "--window", id, workAreaX, workAreaY});
        qel::ShownCursor shown = qel::shownCursor();
        for (int same = 0, looks = 0; same < 5 && looks < 100; ++looks) {
            ::usleep(100000);
            qel::ShownCursor again = qel::shownCursor();
            same = sameCursor(again, shown) ? same + 1 : 0;
            shown = std::move(again);
        }
        if (hidden) xdotool({"windowunmap", "--sync", id});
        return shown;
    }
    NetMsg* replyWithin(std::int32_t tag, double seconds) {
        link_->setTimeOut(seconds);
        return link_->receivedForWithID(tag);
    }
    // The service's main window once it shows; empty after two minutes.
    std::string mainWindow() {
        for (int i = 0; i < 1200; ++i) {
            if (const unsigned long id = qel::findVisibleWindow("^Xo Qel")) return std::to_string(id);
            ::usleep(100000);
        }
        return "";
    }
    bool hiddenWithin(int tenths) {
        for (int i = 0; i < tenths; ++i) {
            if (!qel::findVisibleWindow("^Xo Qel")) return true;
            ::usleep(100000);
        }
        return false;
    }
    void xdotool(std::vector<std::string> words) {
        words.insert(words.begin(), "xdotool");
        std::vector<char*> argv;
        for (std::string& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        ASSERT_EQ(::posix_spawnp(&pid, "xdotool", nullptr, nullptr, argv.data(), environ), 0) << "no xdotool";
        ::waitpid(pid, nullptr, 0);
    }
    // Steps with Ctrl+T until the call's reply comes; nil when none came in a minute.
    NetMsg* stepUntilAnswered(const std::string& id, std::int32_t tag) {
        for (int i = 0; i < 60; ++i) {
            xdotool({"key", "--window", id, "ctrl+t"});
            if (NetMsg* reply = replyWithin(tag, 1)) return reply;
        }
        return nullptr;
    }
    std::string stderrText() {
        std::stringstream text;
        text << std::ifstream(folder_.path() + "/stderr").rdbuf();
        return text.str();
    }

    qel::TempFolder folder_;
    qel::ScopedEnv config_{"XDG_CONFIG_HOME", folder_.path().c_str()};
    qel::ScopedEnv leaks_{"LSAN_OPTIONS", "detect_leaks=0"};
    pid_t pid_ = 0;
    Owned<ComLink> link_;
};

double realOf(NetMsg* reply) {
    Owned<qel::Container> value(reply->nextValue());
    return value ? value->realValue() : -1;
}

TEST_P(DebuggedService, ADebuggedCallIsSteppedToItsEndAndAnswersItsOutputs) {
    // Hidden until a call asks for the debugger.
    EXPECT_EQ(qel::findVisibleWindow("^Xo Qel"), 0u);
    square(1.5, true, 7);
    const std::string id = mainWindow();
    ASSERT_FALSE(id.empty()) << stderrText();
    const qel::ShownCursor busy = cursorOver(id, false);
    ASSERT_FALSE(busy.pixels.empty()) << "the X server shows no cursor";
    Owned<NetMsg> reply(stepUntilAnswered(id, 7));
    ASSERT_TRUE(reply) << stderrText();
    EXPECT_EQ(reply->msgStatus(), +RemoteStatus::success);
    EXPECT_EQ(reply->msgCode(), 0);
    EXPECT_EQ(realOf(reply.get()), 2.25);
    EXPECT_EQ(reply->remaining(), 0);
    EXPECT_TRUE(hiddenWithin(100));
    const qel::ShownCursor idle = cursorOver(id, true);
    EXPECT_FALSE(sameCursor(idle, busy)) << "one cursor during and after the call: no wait cursor, or it stayed";

    // The next call, debugged or not, starts afresh.
    square(3, false, 8);
    Owned<NetMsg> plain(replyWithin(8, 60));
    ASSERT_TRUE(plain);
    EXPECT_EQ(realOf(plain.get()), 9.0);
    square(4, true, 9);
    const std::string again = mainWindow();
    ASSERT_FALSE(again.empty());
    EXPECT_TRUE(sameCursor(cursorOver(again, false), busy));
    Owned<NetMsg> second(stepUntilAnswered(again, 9));
    ASSERT_TRUE(second);
    EXPECT_EQ(realOf(second.get()), 16.0);
    ASSERT_TRUE(hiddenWithin(100));
    EXPECT_EQ(cursorOver(again, true), idle);
}

TEST_P(DebuggedService, StopEndsADebuggedCallWith294AndNoOutputs) {
    square(2, true, 7);
    const std::string id = mainWindow();
    ASSERT_FALSE(id.empty()) << stderrText();
    // The call holds inside the function until the user steps or stops it.
    Owned<NetMsg> early(replyWithin(7, 2));
    ASSERT_FALSE(early) << "the call ended before it was stopped";
    const qel::ShownCursor busy = cursorOver(id, false);
    xdotool({"mousemove", "--window", id, stopX, stopY, "click", "1"});
    Owned<NetMsg> reply(replyWithin(7, 60));
    ASSERT_TRUE(reply) << stderrText();
    EXPECT_EQ(reply->msgStatus(), +RemoteStatus::debugTerminated);
    EXPECT_EQ(reply->msgCode(), 0);
    EXPECT_EQ(reply->remaining(), 0);
    ASSERT_TRUE(hiddenWithin(100));
    EXPECT_FALSE(sameCursor(cursorOver(id, true), busy)) << "one cursor during the call and after Stop: no wait cursor, or it stayed";

    square(5, false, 8);
    Owned<NetMsg> plain(replyWithin(8, 60));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->msgStatus(), +RemoteStatus::success);
    EXPECT_EQ(realOf(plain.get()), 25.0);
}

// A debugged call whose function fails as it is stepped is answered with the failure, and
// the wait cursor comes off although the error ended the event loop the call ran in.
TEST_P(DebuggedService, AFailedDebuggedCallIsReportedAndTakesTheWaitCursorBack) {
    // Broken (function 2) adds a variable that is declared nowhere.
    square(1, true, 7, 2);
    const std::string id = mainWindow();
    ASSERT_FALSE(id.empty()) << stderrText();
    const qel::ShownCursor busy = cursorOver(id, false);
    Owned<NetMsg> reply(stepUntilAnswered(id, 7));
    ASSERT_TRUE(reply) << stderrText();
    EXPECT_EQ(reply->msgStatus(), +RemoteStatus::entrypointFailed);
    EXPECT_EQ(reply->msgCode(), 2);
    qel::OwnedBlock<char> name(reply->nextText());
    ASSERT_TRUE(name);
    EXPECT_STREQ(name.get(), "Broken");
    ASSERT_TRUE(hiddenWithin(100));
    EXPECT_FALSE(sameCursor(cursorOver(id, true), busy)) << "one cursor during and after the failed call: no wait cursor, or it stayed";

    square(6, false, 8);
    Owned<NetMsg> plain(replyWithin(8, 60));
    ASSERT_TRUE(plain) << stderrText();
    EXPECT_EQ(realOf(plain.get()), 36.0);
}

INSTANTIATE_TEST_SUITE_P(Modes, DebuggedService,
                         ::testing::Values(ServiceStart{"ole", false}, ServiceStart{"compat", false},
                                           ServiceStart{"ole", true}),
                         [](const ::testing::TestParamInfo<ServiceStart>& info) {
                             return std::string(info.param.execMode) + (info.param.withLibrary ? "_s1" : "_s2");
                         });

}  // namespace
