#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kinds/tests/kindrun.h"
#include "model/rootcontext.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/testsupport/tempfolder.h"

namespace qel {
namespace {

using Log = std::vector<std::string>;

// The print spooler is a script on a PATH of the test's own: one that keeps the job in
// a file, or one that has no printer to send it to.
class Printing : public KindRunTest {
protected:
    void SetUp() override {
        KindRunTest::SetUp();
        oldPath_ = std::getenv("PATH") ? std::getenv("PATH") : "";
        ::setenv("PATH", (folder_.path() + ":/usr/bin:/bin").c_str(), 1);
    }
    void TearDown() override {
        ::setenv("PATH", oldPath_.c_str(), 1);
        KindRunTest::TearDown();
    }
    void spooler(const std::string& body) {
        const std::string path = folder_.path() + "/lp";
        std::ofstream(path) << "#!/bin/sh\n" << body;
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    }
    std::string job() const {
        std::ifstream in(folder_.path() + "/job.txt");
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    TempFolder folder_;
    std::string oldPath_;
};

// Both objects write into one job, printed once when the run ends.
TEST_P(Printing, ObjectsShareOneJobPrintedAtTheRunsEnd) {
    spooler("cat >> " + folder_.path() + "/job.txt\n");
    RootContext* program = load("toprinter.qel");
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(run(program), (Log{"-> stop"}));
    EXPECT_EQ(job(), "");
    program->postRun(false);
    EXPECT_EQ(job(), "line 0\nline 1\nline 2\nafter\n");
}

TEST_P(Printing, WithoutAPrinterTheJobIsRefusedWithTheSpoolersWord) {
    spooler("cat > /dev/null\necho 'lp: Error - No default destination.' >&2\nexit 1\n");
    RootContext* program = load("toprinter.qel");
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(run(program), (Log{"-> stop"}));
    int code = 0;
    escGuard([&] { program->postRun(false); }, [&](int c) { code = c; });
    EXPECT_EQ(code, 801);
    const std::vector<std::string> info = errorInfoLines();
    EXPECT_NE(std::find(info.begin(), info.end(), "lp: Error - No default destination."), info.end());
    errClear();
}

INSTANTIATE_TEST_SUITE_P(Modes, Printing, ::testing::Values(COMPAT_4X, COMPAT_50), modeName);

}  // namespace
}  // namespace qel
