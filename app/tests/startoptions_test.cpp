#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/startoptions.h"

namespace qel {
namespace {

struct OptionCase {
    const char* what;
    std::vector<std::string> words;
    bool runOnly;
    std::optional<int> usage;
    std::function<bool(const StartSettings&)> holds;
};

// Each case: the words, the edition, and what the parse must give.
const OptionCase optionCases[] = {
    {"a plain word names the program", {"prog.qel"}, false, {},
     [](const StartSettings& s) { return s.programFile == "prog.qel" && !s.autoStart; }},
    {"the last program word wins", {"a.qel", "b.qel"}, false, {},
     [](const StartSettings& s) { return s.programFile == "b.qel"; }},
    {"-r runs and exits", {"-r", "prog.qel", "-autoexit"}, false, {},
     [](const StartSettings& s) { return s.runOption && s.autoStart && s.autoExit && s.programFile == "prog.qel"; }},
    {"-rx is -r with the program x", {"-rx"}, false, {},
     [](const StartSettings& s) { return s.runOption && s.programFile == "x"; }},
    {"-debug is -d with ebug", {"-debug"}, false, {},
     [](const StartSettings& s) { return s.installDir == "ebug"; }},
    {"-d takes the next word, less one trailing slash", {"-d", "/opt/qel/"}, false, {},
     [](const StartSettings& s) { return s.installDir == "/opt/qel"; }},
    {"-display is not -d", {"-display", ":1", "p"}, false, {},
     [](const StartSettings& s) { return s.display == ":1" && !s.installDir && s.programFile == "p"; }},
    {"-runonly is not -r", {"-runonly", "p"}, false, {},
     [](const StartSettings& s) { return s.runOnly && !s.runOption; }},
    {"-xxx counts three", {"-xxx", "p"}, false, {},
     [](const StartSettings& s) { return s.debugLevel == 3; }},
    {"-exit 3", {"-exit", "3"}, false, {}, [](const StartSettings& s) { return s.exitOption == 3; }},
    {"-exit 300 keeps a signed byte", {"-exit300"}, false, {},
     [](const StartSettings& s) { return s.exitOption == 44; }},
    {"-exit -1", {"-exit", "-1"}, false, {}, [](const StartSettings& s) { return s.exitOption == -1; }},
    {"-exit 2.9 truncates", {"-exit", "2.9"}, false, {}, [](const StartSettings& s) { return s.exitOption == 2; }},
    {"-geometry places the window", {"-geometry", "640x480"}, false, {},
     [](const StartSettings& s) { return s.geometry == "640x480" && s.windowPlaced; }},
    {"-geometry as the last word leaves it unset", {"-geometry"}, false, {},
     [](const StartSettings& s) { return !s.geometry; }},
    {"to-blank argument, scanning goes on in the word", {"-display :2 -iconic"}, false, {},
     [](const StartSettings& s) { return s.display == ":2" && s.iconicStart; }},
    {"-addmenu adds each file", {"-addmenu", "a.mnu", "-addmenub.mnu"}, false, {},
     [](const StartSettings& s) { return s.addMenuFiles == std::vector<std::string>{"a.mnu", "b.mnu"}; }},
    {"-vga16 must end the word", {"-vga16"}, false, {}, [](const StartSettings& s) { return s.vga16; }},
    {"-ep then -er: recording wins", {"-ep", "a", "-er", "b"}, false, {},
     [](const StartSettings& s) { return s.recordEvents && !s.playbackEvents && s.eventFile == "b"; }},
    {"-s2 without a port", {"-s2", "host"}, true, {},
     [](const StartSettings& s) { return s.serviceHost == "host" && !s.servicePort; }},
    {"-s1 with three words", {"-s1", "5.0", "host", "4000"}, true, {},
     [](const StartSettings& s) {
         return s.serviceVersionText == "5.0" && s.serviceHost == "host" && s.servicePort == "4000";
     }},
    {"-mem with and without a number", {"-mem", "64", "-mem", "p"}, false, {},
     [](const StartSettings& s) { return s.programFile == "p"; }},
    {"-force50, -nowarn, -install are whole words or accepted", {"-force50", "-nowarn", "-install", "p"}, false,
     {}, [](const StartSettings& s) { return s.force50 && s.programFile == "p"; }},
    {"leading blanks are skipped", {"  -iconic"}, false, {}, [](const StartSettings& s) { return s.iconicStart; }},
    {"-help", {"-help"}, false, 0, {}},
    {"-NOLOGO is unrecognised", {"-NOLOGO"}, false, 255, {}},
    {"-force51 is unrecognised", {"-force51"}, false, 255, {}},
    {"-vga16x is unrecognised", {"-vga16x"}, false, 255, {}},
    {"-secure without a program", {"-secure"}, false, 255, {}},
    {"-secure in the run-only edition", {"-secure", "p"}, true, 255, {}},
    {"-ioconfig in the development edition", {"-ioconfig"}, false, 255, {}},
    {"run-only without a program", {"-iconic"}, true, 255, {}},
    {"run-only with -ioconfig alone", {"-ioconfig"}, true, {}, [](const StartSettings& s) { return s.ioConfigOnly; }},
    {"-s2 without a host", {"-s2"}, true, 255, {}},
    {"-s1 without a host", {"-s1", "5.0"}, true, 255, {}},
};

TEST(StartOptions, Table) {
    for (const OptionCase& c : optionCases) {
        SCOPED_TRACE(c.what);
        const StartParse p = parseStartOptions(c.words, c.runOnly);
        EXPECT_EQ(p.usageStatus, c.usage);
        if (c.holds) {
            EXPECT_TRUE(c.holds(p.settings));
        }
    }
}

TEST(StartOptions, Messages) {
    EXPECT_EQ(parseStartOptions({"-NOLOGO"}, false).messages, "unrecognized option \"NOLOGO\"\n");
    EXPECT_EQ(parseStartOptions({"-xxx", "p"}, false).messages, "Using debug level 3\n");
}

TEST(StartOptions, UsageTextByEdition) {
    const std::string dev = startUsageText(false, "Xo Qel");
    const std::string run = startUsageText(true, "Xo Qel RunTime");
    EXPECT_EQ(dev.substr(0, dev.find('\n')), "Usage: qel [options]");
    EXPECT_NE(dev.find("  -r <filename>  --  load and run a program file\n"), std::string::npos);
    EXPECT_EQ(dev.find("-ioconfig"), std::string::npos);
    EXPECT_NE(run.find("  -ioconfig  --  edit the I/O configuration only\n"), std::string::npos);
    EXPECT_EQ(run.find("-secure"), std::string::npos);
    EXPECT_TRUE(run.ends_with("\nXo Qel RunTime 5.0 May 01, 1998\n"));
}

}  // namespace
}  // namespace qel
