/*
 * Checks how a start's command line is read and what usage text it can print, in both the
 * development and the run-only edition. Reading has two stages: takeEntryOptions first takes out
 * words such as -stdin: and -homeDir: and leaves the rest in passed, then parseStartOptions turns
 * such words into settings, a usage status and messages. The order matters, because the second
 * stage refuses a redirection it still finds. Each stage is tested alone on literal word lists
 * held in tables, so a new rule is usually one more row.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/startoptions.h"

namespace qel {
namespace {

// One row for parseStartOptions. A row that should parse gives no usage status and a check on the
// settings; a row that should end in the usage text gives a status and no check.
struct OptionCase {
    const char* what;
    // One element is one argument as the program receives it, so it may hold blanks and even
    // several options: "-display :2 -iconic" is a single element that sets both. An option's value
    // may be its own element or joined on, as in "-exit" "3" and "-exit300".
    std::vector<std::string> words;
    // True parses as the run-only edition, which changes the outcome for the same words:
    // "-ioconfig" alone is accepted there and gives 255 in the development edition, while
    // "-iconic" alone is the reverse.
    bool runOnly;
    // Empty means the start goes on; 0 is the answer to -help, and 255 goes with words that are
    // refused or incomplete.
    std::optional<int> usage;
    // Looks only at the fields its row is about, so other settings may change unnoticed. The value
    // can differ from the word: 300 kept as a signed byte is 300 - 256 = 44.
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
         // The three words are taken in the order version, host, port, and each is kept as text.
         // The port is the one that may be left out in the -s2 row; a missing host gives 255 for
         // either option.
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
    {"a redirection is no option of the main routine", {"-stdout:x"}, false, 255, {}},
};

TEST(StartOptions, Table) {
    for (const OptionCase& c : optionCases) {
        SCOPED_TRACE(c.what);
        const StartParse p = parseStartOptions(c.words, c.runOnly);
        // Compared for every row, so a row with a settings check also proves that no usage text
        // was asked for.
        EXPECT_EQ(p.usageStatus, c.usage);
        // The usage rows leave holds empty, and calling an empty std::function throws
        // std::bad_function_call.
        if (c.holds) {
            EXPECT_TRUE(c.holds(p.settings));
        }
    }
}

// The messages are compared whole, so an extra line or a lost line end fails too.
TEST(StartOptions, Messages) {
    // The option is quoted without its dash and in the case it was typed.
    EXPECT_EQ(parseStartOptions({"-NOLOGO"}, false).messages, "unrecognized option \"NOLOGO\"\n");
    // A message doesn't mean refusal: the table has these same words parsing with no usage status.
    EXPECT_EQ(parseStartOptions({"-xxx", "p"}, false).messages, "Using debug level 3\n");
}

// One row for takeEntryOptions: the words given and everything the call must return for them.
struct EntryCase {
    const char* what;
    std::vector<std::string> words;
    // Filled by position, in the order exit file, input, output, errors, home folder, run-only
    // flag, words passed on. Several neighbours take the same kind of value, so reordering the
    // members of EntryOptions could still compile and put the expectations on the wrong fields.
    EntryOptions taken;
};

// The words the entry takes out whole, before the main routine reads the rest.
const EntryCase entryCases[] = {
    {"each redirection keeps the rest of its word, blanks too",
     {"-exitfile:/tmp/a b", "-stdin:in", "-stdout:", "-stderr:e", "-homeDir:/h", "p.qel"},
     {"/tmp/a b", "in", "", "e", "/h", false, {"p.qel"}}},
    {"the last of a kind wins", {"-stdin:a", "-stdin:b"}, {{}, "b", {}, {}, {}, false, {}}},
    {"names compare with their case", {"-homedir:/h", "-STDIN:x"}, {{}, {}, {}, {}, {}, false, {"-homedir:/h", "-STDIN:x"}}},
    {"without the colon it is another option", {"-exitfile", "-stdout"}, {{}, {}, {}, {}, {}, false, {"-exitfile", "-stdout"}}},
    {"only a word that starts with it", {"-nologo -stdout:x"}, {{}, {}, {}, {}, {}, false, {"-nologo -stdout:x"}}},
    {"-runonly stays and counts", {"-secure", "p", "-runonly"}, {{}, {}, {}, {}, {}, true, {"-secure", "p", "-runonly"}}},
    {"-runonly must be the whole word", {"-runonlyx"}, {{}, {}, {}, {}, {}, false, {"-runonlyx"}}},
};

// Every field is compared in each row, so a word that lands in the wrong field shows up as well as
// one that is missed.
TEST(StartOptions, EntryWords) {
    for (const EntryCase& c : entryCases) {
        SCOPED_TRACE(c.what);
        const EntryOptions e = takeEntryOptions(c.words);
        EXPECT_EQ(e.exitFile, c.taken.exitFile);
        EXPECT_EQ(e.input, c.taken.input);
        EXPECT_EQ(e.output, c.taken.output);
        EXPECT_EQ(e.errors, c.taken.errors);
        EXPECT_EQ(e.homeDir, c.taken.homeDir);
        EXPECT_EQ(e.runOnly, c.taken.runOnly);
        // The words left over keep their order and spelling. -runonly is in this list although it
        // also sets the flag, because it is noted and not removed.
        EXPECT_EQ(e.passed, c.taken.passed);
    }
}

// The whole text of each edition, lines in their order.
TEST(StartOptions, UsageTextWhole) {
    // The adjacent literals join into one string, so blanks and line ends count. The flag picks
    // the command name and the option list; the title passed in appears in the last line.
    EXPECT_EQ(startUsageText(false, "Xo Qel"),
              "Usage: qel [options]\n\n"
              "Available Options:\n\n"
              "  -d <directory>  --  set the install directory\n"
              "  -geometry  --  set the initial window geometry\n"
              "  -help  --  print this message\n"
              "  -iconic  --  start up the window minimized\n"
              "  -maximize  --  start up the window maximized\n"
              "  -noerrdisp  --  don't display errors (use with -r)\n"
              "  -nologo  --  don't show copyright/Logo box\n"
              "  -r <filename>  --  load and run a program file\n"
              "  -secure <filename>  --  create secured program\n"
              "  -qelio <filename>  --  use qelio info from this file\n"
              "  <filename>  --  load a program file\n"
              "\n"
              "Xo Qel 5.0 May 01, 1998\n");
    // The blank after <filename> in the first line is part of the expected text. This list drops
    // -r, -secure, -nologo and -noerrdisp and gains -disallowclose and -ioconfig.
    EXPECT_EQ(startUsageText(true, "Xo Qel RunTime"),
              "Usage: qelrun [options] <filename> \n\n"
              "Available Options:\n\n"
              "  -d <directory>  --  set the install directory\n"
              "  -disallowclose  --  disallow closing of execution window\n"
              "  -geometry  --  set the initial window geometry\n"
              "  -help  --  print this message\n"
              "  -iconic  --  start up the window minimized\n"
              "  -maximize  --  start up the window maximized\n"
              "  -ioconfig  --  edit the I/O configuration only\n"
              "  -qelio <filename>  --  use qelio info from this file\n"
              "\n"
              "Xo Qel RunTime 5.0 May 01, 1998\n");
}

// Pins the differences between the editions by themselves, so they stay checked if the full texts
// above are reworded.
TEST(StartOptions, UsageTextByEdition) {
    const std::string dev = startUsageText(false, "Xo Qel");
    const std::string run = startUsageText(true, "Xo Qel RunTime");
    EXPECT_EQ(dev.substr(0, dev.find('\n')), "Usage: qel [options]");
    EXPECT_NE(dev.find("  -r <filename>  --  load and run a program file\n"), std::string::npos);
    // Matches the parser, which refuses -ioconfig in this edition, as it refuses -secure in the
    // run-only one.
    EXPECT_EQ(dev.find("-ioconfig"), std::string::npos);
    EXPECT_NE(run.find("  -ioconfig  --  edit the I/O configuration only\n"), std::string::npos);
    EXPECT_EQ(run.find("-secure"), std::string::npos);
    // The leading line end makes the title start its own line.
    EXPECT_TRUE(run.ends_with("\nXo Qel RunTime 5.0 May 01, 1998\n"));
}

}  // namespace
}  // namespace qel
