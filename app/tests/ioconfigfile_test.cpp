/*
 * Exercises the I/O configuration from copying the default through choosing, reading and releasing
 * a file. Each test works in its own temporary folder, and ScopedDirs points the program's
 * directories there where the copy needs them. The configured paths and the error state outlive a
 * call, so a test that fills or raises them releases or clears them before it ends.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/ioconfigfile.h"
#include "runtime/errors.h"
#include "runtime/nvlist.h"
#include "textio/iopath.h"
#include "runtime/testsupport/raised.h"
#include "runtime/testsupport/scopeddirs.h"
#include "runtime/testsupport/tempfolder.h"

namespace qel {
namespace {

namespace fs = std::filesystem;

std::string readText(const fs::path& path) {
    std::ostringstream s;
    s << std::ifstream(path).rdbuf();
    return s.str();
}

class IoConfigFile : public ::testing::Test {
protected:
    fs::path install() const { return fs::path(folder_.path()) / "install"; }
    // The fixture creates neither this file nor its parent folders. The copy test makes only the
    // install folder, so copyDefaultIoConfig has to create config/qel itself.
    fs::path user() const { return fs::path(folder_.path()) / "config" / "qel" / "qel.io"; }
    TempFolder folder_;
};

TEST_F(IoConfigFile, TheDefaultIsCopiedOnce) {
    fs::create_directories(install());
    std::ofstream(install() / "dqel.io") << "(default)\n";
    ScopedDirs dirs(install().c_str(), folder_.path().c_str(), folder_.path().c_str());
    copyDefaultIoConfig(user());
    EXPECT_EQ(readText(user()), "(default)\n");
    std::ofstream(user()) << "(mine)\n";
    copyDefaultIoConfig(user());
    EXPECT_EQ(readText(user()), "(mine)\n") << "a user's file is never written over";
}

TEST_F(IoConfigFile, NoDefaultOrABadOneMakesNothing) {
    fs::create_directories(install());
    ScopedDirs dirs(install().c_str(), folder_.path().c_str(), folder_.path().c_str());
    EXPECT_EQ(raisedCode([&] { copyDefaultIoConfig(user()); }), 0);
    // A folder under the default's name is found but cannot be copied as a file, which raises 714;
    // with no default at all the code stays 0.
    fs::create_directories(install() / "dqel.io");
    EXPECT_EQ(raisedCode([&] { copyDefaultIoConfig(user()); }), 714);
    errClear();
    EXPECT_FALSE(fs::exists(user()));
}

TEST_F(IoConfigFile, TheFileFoundIsReadAndAMissingOneIsNoError) {
    EXPECT_EQ(raisedCode([&] { readIoConfig(user().string()); }), 0);
    // The list may be null when nothing has been configured, which counts as empty here.
    EXPECT_EQ(IOPath::configList() ? IOPath::configList()->size() : 0, 0);
    fs::create_directories(user().parent_path());
    std::ofstream(user()) << "(sysconfig (iodevice \"dvm\" (type Serial) (channel 9)))\n";
    readIoConfig(user().string());
    EXPECT_NE(IOPath::atName("dvm"), nullptr);
    releaseIoConfig();
    EXPECT_EQ(IOPath::atName("dvm"), nullptr);
}

TEST_F(IoConfigFile, ANamedFileIsUsedAsItIs) {
    EXPECT_EQ(ioConfigFilePath(std::string("/x/my.io")), "/x/my.io");
}

TEST_F(IoConfigFile, ANamedFileThatIsMissingIsAnErrorNamingIt) {
    const std::string named = (fs::path(folder_.path()) / "missing.io").string();
    // The second argument turns a missing file into an error; the same call without it returns
    // quietly in the test of a missing file above.
    const int code = raisedCode([&] { readIoConfig(named, true); });
    EXPECT_GE(code, 700);
    EXPECT_LE(code, 728);
    EXPECT_NE(std::string(errorState.errorMessageBuffer).find("missing.io"), std::string::npos) << errorState.errorMessageBuffer;
    errClear();
}

}  // namespace
}  // namespace qel
