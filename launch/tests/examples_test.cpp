#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace qel {
const char* exampleScriptPath();
const char* qelrunPath();
}  // namespace qel

namespace {

// The example that queries an instrument, run as its README says: the script starts the
// simulator and qelrun on the build the tests use.
TEST(InstrumentExample, QueriesTheSimulatorAndReadsItsBlock) {
    const std::string build = std::string(qel::qelrunPath()) + "/../..";
    const std::string command = std::string(qel::exampleScriptPath()) + " " + build + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char chunk[4096];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) out.append(chunk, n);
    const int status = ::pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status)) << out;
    EXPECT_EQ(WEXITSTATUS(status), 0) << out;
    // The block's points are sin(2*pi*i/N) as big-endian reals: the first five, exactly.
    EXPECT_EQ(out,
              "Simulated,DVM-1,0001,1.0\n"
              "100000 points\n"
              "0 6.283185303045416E-005 0.0001256637058128581 0.0001884955580991616 0.0002513274096413145\n");
}

}  // namespace
