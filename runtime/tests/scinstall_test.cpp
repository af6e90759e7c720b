/*
 * Checks how the runtime finds its edition, install, home, working and temporary directories. Each
 * test sets the environment or registry, calls the function and compares the text it returns. Most
 * of the functions hand over allocated text, which takeText copies and frees; the install
 * directory goes into a caller's buffer of limited size.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <string>

#include "platform/installprefix.h"
#include "platform/registry.h"
#include "runtime/scinstall.h"
#include "runtime/scmemory.h"
#include "runtime/testsupport/scopeddirs.h"
#include "runtime/testsupport/tempfolder.h"

namespace qel {
namespace {

// Takes ownership of the text and frees it after copying. A null result becomes "(nil)", so that
// it differs from an empty text.
std::string takeText(char* text) {
    std::string s = text ? text : "(nil)";
    sc_free(text);
    return s;
}

class Install : public ::testing::Test {
protected:
    TempFolder config;
    ScopedEnv xdg{"XDG_CONFIG_HOME", config.path().c_str()};
    ScopedDirs dirs{"/opt/qel", "/home/u", "/work"};

    std::string installDirOf(int forEdition, int size = 300) {
        // The buffer is filled with 'x' so that a result without its terminating null would show
        // as extra characters.
        std::string buffer(static_cast<std::size_t>(size), 'x');
        EXPECT_EQ(sc_getinstalldir(forEdition, buffer.data(), size), buffer.data());
        return buffer.c_str();
    }
};

TEST_F(Install, EditionGlobals) {
    // edition is a global that the loop overwrites, so its value is put back afterwards.
    const std::int32_t saved = edition;
    const struct {
        std::int32_t edition;
        bool runOnly;
        const char* title;
    } cases[] = {{2, true, "Xo Qel RunTime"}, {1, false, "Xo Qel"}};
    for (const auto& c : cases) {
        edition = c.edition;
        sc_seteditionglobals();
        EXPECT_EQ(runOnly, c.runOnly);
        EXPECT_STREQ(productTitle, c.title);
        EXPECT_STREQ(installDir, "");
    }
    edition = saved;
    EXPECT_EQ(takeText(sc_productregkey(1)), "Software\\Tessaly\\Qel\\5.0");
    EXPECT_EQ(takeText(sc_productregkey(2)), "Software\\Tessaly\\Qel RunTime\\5.0");
}

TEST_F(Install, InstallDirComesFromTheEditionsRegistryKey) {
    // With no registry entry written yet, the answer is the install prefix.
    EXPECT_EQ(installDirOf(1), installPrefix());
    ASSERT_TRUE(registryWriteText(RegistryRoot::localMachine, "Software\\Tessaly\\Qel\\5.0", "BaseDir", "/opt/dev"));
    ASSERT_TRUE(registryWriteText(RegistryRoot::localMachine, "Software\\Tessaly\\Qel RunTime\\5.0", "BaseDir",
                                  "/opt/run"));
    EXPECT_EQ(installDirOf(1), "/opt/dev");
    EXPECT_EQ(installDirOf(2), "/opt/run");
    // "/opt/dev" has 8 characters and needs 9 bytes with its null. A buffer of 8 gets an empty
    // text, not a cut-off path.
    EXPECT_EQ(installDirOf(1, 9), "/opt/dev");
    EXPECT_EQ(installDirOf(1, 8), "");
}

TEST_F(Install, WorkingAndHomeDirectoriesLoseTheirTrailingSeparator) {
    char cwd[PATH_MAX];
    ASSERT_TRUE(::getcwd(cwd, sizeof cwd));
    EXPECT_EQ(takeText(sc_getcwd()), cwd);

    const struct {
        // The root directory keeps its only slash. An empty or unset HOME falls back on the first
        // directory given to dirs.
        const char* home;
        const char* answer;
    } cases[] = {{"/home/u/", "/home/u"}, {"/", "/"}, {"", "/opt/qel"}, {nullptr, "/opt/qel"}};
    for (const auto& c : cases) {
        ScopedEnv home("HOME", c.home);
        EXPECT_EQ(takeText(sc_gethomedir()), c.answer) << (c.home ? c.home : "(unset)");
    }
}

TEST_F(Install, TempDirIsAnAbsoluteTmpdirOrTmp) {
    const struct {
        const char* tmpdir;
        // A relative TMPDIR is ignored like an empty or unset one, and the answer is /tmp.
        const char* answer;
    } cases[] = {{"/var/tmp/", "/var/tmp"}, {"relative", "/tmp"}, {"", "/tmp"}, {nullptr, "/tmp"}};
    for (const auto& c : cases) {
        ScopedEnv tmp("TMPDIR", c.tmpdir);
        EXPECT_EQ(takeText(sc_tempdir()), c.answer);
    }
}

}  // namespace
}  // namespace qel
