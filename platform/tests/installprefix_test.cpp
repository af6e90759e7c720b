/*
 * Pins the rule that turns a program's path into its install prefix, on fixed paths and then on
 * the running test program.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <string>

#include "platform/installprefix.h"

namespace qel {
namespace {

// A folder is dropped when its whole name is bin, so /opt/xbin stays. A prefix never shrinks to
// nothing at the root: /bin/qel gives "/".
TEST(InstallPrefix, IsTheFolderAboveBinOrTheProgramsOwnFolder) {
    const struct {
        const char* program;
        const char* prefix;
    } cases[] = {
        {"/opt/qel/bin/qel", "/opt/qel"},     {"/usr/bin/qelrun", "/usr"},
        {"/bin/qel", "/"},                    {"/home/u/build/app/qel", "/home/u/build/app"},
        {"/opt/qel/binaries/qel", "/opt/qel/binaries"}, {"/qel", "/"},
        {"/opt/xbin/qel", "/opt/xbin"},       {"qel", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(installPrefixOf(c.program), c.prefix) << c.program;
}

TEST(InstallPrefix, OfThisProgramHoldsIt) {
    // readlink adds no terminator, hence the spare byte.
    char self[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(n, 0);
    self[n] = '\0';
    const std::string prefix = installPrefix();
    EXPECT_EQ(std::string(self).rfind(prefix + "/", 0), 0u) << prefix;
}

}  // namespace
}  // namespace qel
