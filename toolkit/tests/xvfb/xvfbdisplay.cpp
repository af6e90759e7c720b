#include "toolkit/tests/xvfb/xvfbdisplay.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace qel {

namespace {

bool startedServer = false;

class XvfbDisplay : public ::testing::Environment {
public:
    void SetUp() override {
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        if (const char* display = std::getenv("DISPLAY"); display && *display) return;
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t parent = ::getpid();
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // The server goes when the test program goes.
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (::getppid() != parent) ::_exit(1);
            ::close(ready[0]);
            const std::string fd = std::to_string(ready[1]);
            // Without -noreset the server resets when its last client leaves, and a client that
            // connects meanwhile is turned away: the next test's program could not start.
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                     "-noreset", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(ready[1]);
        // The server writes its display number once it accepts connections.
        std::string number;
        char c = 0;
        while (::read(ready[0], &c, 1) == 1 && c != '\n') number += c;
        ::close(ready[0]);
        // Without a server the tests that need one skip, saying why.
        if (number.empty()) return;
        ::setenv("DISPLAY", (":" + number).c_str(), 1);
        startedServer = true;
    }
};

const auto* const display = ::testing::AddGlobalTestEnvironment(new XvfbDisplay);

}  // namespace

bool ownXServer() { return startedServer; }

bool xServerReachable() {
    const char* display = std::getenv("DISPLAY");
    return display && *display;
}

}  // namespace qel
