/*
 * Checks the manager's settings without starting a manager: the command line, the words built for
 * a service, the search for the service program and the configuration file. parse() stands in for
 * main's argument list, and its result feeds serviceArguments() directly. The program search and
 * the configuration tests work on real files in temporary folders.
 */
#include "servicemgr/smoptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/testsupport/tempfolder.h"
#include "servicemgr/servicestarter.h"
#include "servicemgr/smconfig.h"

namespace qel {
namespace {

using Words = std::vector<std::string>;

// The pointers in argv borrow from words, which outlives the call; the result holds strings of its
// own. "qelsm" fills index 0, which the parser skips.
ManagerOptions parse(const Words& words) {
    std::vector<const char*> argv{"qelsm"};
    for (const std::string& w : words) argv.push_back(w.c_str());
    return parseManagerOptions(static_cast<int>(argv.size()), argv.data());
}

struct OptionCase {
    Words argv;
    bool keepAlive;
    int verbose;
    int debugCount;
    std::string installDir;  // "" for none
    Words passOn;
};

// The cases cover blanks and tabs before the dash, repeated flags that add up, and a folder in the
// same or the next argument, with its closing slash or backslash cut. A last -d without a folder
// changes nothing.
TEST(ManagerOptions, EachWordSetsItsSettingOrIsHandedOn) {
    const OptionCase cases[] = {
        {{}, false, 0, 0, "", {}},
        {{"-K"}, true, 0, 0, "", {}},
        {{"  -k"}, true, 0, 0, "", {}},
        {{"-v", "-v", "\t-v"}, false, 3, 0, "", {}},
        {{"-xx", "-x"}, false, 0, 3, "", {}},
        {{"-purify"}, false, 0, 0, "", {}},
        {{"-d/opt/qel\\"}, false, 0, 0, "/opt/qel", {}},
        {{"-d", "  /opt/my qel/"}, false, 0, 0, "/opt/my qel", {}},
        {{"-abc", "-r prog.qel -iconic"}, false, 0, 0, "", {"-abc", "-r prog.qel -iconic"}},
        // Not options: text without a '-', a flag with letters after it, -d with no folder.
        {{"plain", "-Kz", "-verbose", "-d"}, false, 0, 0, "", {}},
        {{"-xy"}, false, 0, 0, "", {"-xy"}},
    };
    for (const OptionCase& c : cases) {
        SCOPED_TRACE(c.argv.empty() ? std::string("(none)") : c.argv[0]);
        const ManagerOptions o = parse(c.argv);
        EXPECT_EQ(o.keepAlive, c.keepAlive);
        EXPECT_EQ(o.verbose, c.verbose);
        EXPECT_EQ(o.debugCount, c.debugCount);
        // An absent folder is compared as "", which is unambiguous because the parser never stores
        // an empty one.
        EXPECT_EQ(o.installDir.value_or(""), c.installDir);
        EXPECT_EQ(o.passOn, c.passOn);
    }
}

TEST(ManagerOptions, TheServiceIsToldWhereToCallTheClientBack) {
    const ManagerOptions o = parse({"-v", "-d", "/opt/qel\\", "-xx", "-abc"});
    // -v is missing from the expected words because it concerns the manager alone. The two letters
    // of -xx travel as a count and are written out again.
    EXPECT_EQ(serviceArguments(o, "10.1.2.3", 65000),
              (Words{"-nologo", "-d", "/opt/qel", "-xx", "-abc", "-s2", "10.1.2.3", "65000"}));
    EXPECT_EQ(serviceArguments(parse({}), "127.0.0.1", 5001), (Words{"-nologo", "-s2", "127.0.0.1", "5001"}));
}

TEST(ManagerOptions, TheInstallFolderIsSearchedForQelThenQelrun) {
    TempFolder folder;
    const std::string script = "#!/bin/sh\n";
    folder.write("qelrun", script);
    std::filesystem::permissions(folder.file("qelrun"), std::filesystem::perms::owner_all);
    ManagerOptions o;
    o.installDir = folder.path();
    // Only qelrun exists so far, so the search falls back to it.
    EXPECT_EQ(findServiceProgram(o).path, folder.file("qelrun"));
    EXPECT_EQ(findServiceProgram(o).workingDir, folder.path());
    folder.write("qel", script);
    std::filesystem::permissions(folder.file("qel"), std::filesystem::perms::owner_all);
    // Both programs are now in the folder and qel wins.
    EXPECT_EQ(findServiceProgram(o).path, folder.file("qel"));
}

struct ConfigCase {
    const char* text;
    int port;
    std::vector<std::string> allowed;
    const char* error;  // part of the error, "" for none
};

TEST(ManagerConfig, SettingsAreReadAndABadLineRefused) {
    const ConfigCase cases[] = {
        {"", 4789, {}, ""},
        {"# loopback only\n\nport 6000\n", 6000, {}, ""},
        {"allow lab-pc\nallow 10.0.0.7\n", 4789, {"lab-pc", "10.0.0.7"}, ""},
        {"port 0\n", 4789, {}, ":1: port must be"},
        {"port 70000\n", 4789, {}, "port must be"},
        {"port 12x\n", 4789, {}, "port must be"},
        {"allow\n", 4789, {}, "expected one value"},
        {"allow a b\n", 4789, {}, "expected one value"},
        {"\nlisten everywhere\n", 4789, {}, ":2: unknown setting \"listen\""},
    };
    for (const ConfigCase& c : cases) {
        SCOPED_TRACE(c.text);
        TempFolder folder;
        std::string error;
        const ManagerConfig config = readManagerConfig(folder.write("qelsm.conf", c.text), error);
        EXPECT_EQ(config.port, c.port);
        EXPECT_EQ(config.allowedHosts, c.allowed);
        if (*c.error) EXPECT_NE(error.find(c.error), std::string::npos) << error;
        else EXPECT_EQ(error, "");
    }
    std::string error;
    // A missing file is no error: the defaults come back and the error text stays empty.
    EXPECT_EQ(readManagerConfig("/nonexistent/qelsm.conf", error).port, 4789);
    EXPECT_EQ(error, "");
}

}  // namespace
}  // namespace qel
