#pragma once

// Tests that talk to a running qelsim over its real transports.

#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "runtime/testsupport/simprocess.h"

namespace qel {
// The built simulator and its sample script, written into this test program by the build.
const char* qelsimPath();
const char* qelsimSampleScript();
}  // namespace qel

namespace qel::qelsim {

// The identity line the simulated DVM answers.
inline const std::string dvmIdn = "Simulated,DVM-1,0001,1.0\n";

class SimTest : public ::testing::Test {
protected:
    void SetUp() override {
        sim_ = std::make_unique<SimProcess>(qelsimPath(), std::vector<std::string>{qelsimSampleScript()});
        ASSERT_TRUE(sim_->ready()) << sim_->readyLine();
    }

    std::unique_ptr<SimProcess> sim_;
};

// Reads from fd until the text holds `lines` line feeds or the peer closes; a stalled
// peer fails the test after 10 s rather than hang the suite.
inline std::string readLines(int fd, int lines = 1) {
    std::string text;
    for (int seen = 0; seen < lines;) {
        pollfd wait{fd, POLLIN, 0};
        if (::poll(&wait, 1, 10000) != 1) {
            ADD_FAILURE() << "no answer; so far: " << text;
            return text;
        }
        char bytes[65536];
        const ssize_t n = ::read(fd, bytes, sizeof bytes);
        if (n <= 0) return text;
        for (ssize_t i = 0; i < n; ++i) seen += bytes[i] == '\n';
        text.append(bytes, static_cast<std::size_t>(n));
    }
    return text;
}

inline void send(int fd, const std::string& text) { ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size())); }

}  // namespace qel::qelsim
