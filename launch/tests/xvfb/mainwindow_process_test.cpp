#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/testsupport/simprocess.h"
#include "runtime/testsupport/tempfolder.h"
#include "toolkit/tests/xvfb/xvfbdisplay.h"
#include "toolkit/tests/xvfb/xwindowpicture.h"
#include "toolkit/tests/xvfb/xwindowsearch.h"

extern char** environ;

namespace qel {
const char* qelPath();
const char* qelrunPath();
const char* programPath();
const char* askingProgramPath();
const char* intfOpsProgramPath();
const char* askingValueProgramPath();
const char* redMessageProgramPath();
const char* bigPromptProgramPath();
const char* panelProgramPath();
const char* qelsimPath();
const char* xoidcPath();
const char* driversDir();
const char* tarqFolder();
}

namespace {

// qel as its own process on the X server, driven by xdotool.
class QelWindowProcess : public ::testing::Test {
protected:
    void SetUp() override {
        if (!qel::xServerReachable()) GTEST_SKIP() << "no X server could be started (is Xvfb installed?)";
    }
    void TearDown() override {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    void start(std::vector<std::string> args, const char* program = qel::qelPath()) {
        std::vector<char*> argv{const_cast<char*>(program)};
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, (folder_.path() + "/stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, (folder_.path() + "/stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_EQ(::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
    }
    // Runs a program to its end, its output and errors to a file of the folder; its exit status.
    int run(std::vector<std::string> words) {
        std::vector<char*> argv;
        for (std::string& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, (folder_.path() + "/run.out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        pid_t pid = 0;
        const bool spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
        int status = 0;
        if (!spawned || ::waitpid(pid, &status, 0) != pid) return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Runs xdotool to its end; its standard output.
    std::string xdotool(const std::vector<std::string>& args) {
        const std::string out = folder_.path() + "/xdotool.out";
        std::vector<std::string> words{"xdotool"};
        words.insert(words.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        pid_t pid = 0;
        const bool spawned = ::posix_spawnp(&pid, "xdotool", &actions, nullptr, argv.data(), environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
        EXPECT_TRUE(spawned) << "no xdotool";
        if (spawned) ::waitpid(pid, nullptr, 0);
        std::stringstream text;
        text << std::ifstream(out).rdbuf();
        return text.str();
    }
    // The main window's id once it is on the screen with that title (or class); empty after a minute
    // (a first start under the sanitizers on a busy machine can take over ten seconds).
    std::string window(const std::string& title = "^Xo Qel$", qel::WindowField by = qel::WindowField::name) {
        for (int i = 0; i < 600; ++i) {
            if (const unsigned long id = qel::findVisibleWindow(title, by)) return std::to_string(id);
            ::usleep(100000);
        }
        return "";
    }
    // Whether the window's picture comes to answer wanted within a minute.
    bool pictureBecomes(const std::string& id, const std::function<bool(const std::vector<std::uint32_t>&)>& wanted) {
        for (int i = 0; i < 1500; ++i) {
            if (wanted(qel::windowPixels(std::stoul(id)))) return true;
            ::usleep(40000);
        }
        return false;
    }
    // The window's picture once something is drawn on it (a window just mapped is one colour)
    // and it has not changed for a tenth of a second; empty when that does not come in a minute.
    std::vector<std::uint32_t> drawnPicture(const std::string& id) {
        std::vector<std::uint32_t> last;
        int same = 0;
        const auto settled = [&](const std::vector<std::uint32_t>& now) {
            same = !now.empty() && now == last && std::ranges::count(now, now[0]) != std::ssize(now) ? same + 1 : 0;
            last = now;
            return same == 3;
        };
        return pictureBecomes(id, settled) ? last : std::vector<std::uint32_t>{};
    }
    std::string printed() {
        std::stringstream text;
        text << std::ifstream(folder_.path() + "/stdout").rdbuf();
        return text.str();
    }
    // The exit status once the process ends; -1 when it is still running after the
    // given tenths of a second.
    int ended(int tenths = 100) {
        for (int i = 0; i < tenths; ++i) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = 0;
                endedHow_ = WIFEXITED(status) ? "qel ended with status " + std::to_string(WEXITSTATUS(status))
                                              : "qel ended by signal " + std::to_string(WTERMSIG(status));
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            ::usleep(100000);
        }
        return -1;
    }

    // What a failed wait saw: whether qel still runs, what it wrote to its standard error and
    // which titled windows the server shows, so a slow start can be told from a crash.
    std::string diagnosis() {
        if (pid_ > 0) ended(1);
        const std::string state = pid_ > 0 ? "qel still running" : endedHow_;
        std::stringstream err;
        err << std::ifstream(folder_.path() + "/stderr").rdbuf();
        std::string titles;
        for (const std::string& title : qel::visibleWindowTitles()) titles += "\n  " + title;
        return state + "; visible windows:" + titles + "\nstderr:\n" + err.str();
    }

    qel::TempFolder folder_;
    qel::ScopedEnv config_{"XDG_CONFIG_HOME", folder_.path().c_str()};
    // These processes are tested for how they end, not for leaks (the in-process tests check
    // those): at the end of a process with Qt's threads the leak checker's own tracer can
    // crash on a busy machine ("Tracer caught signal 11") and end the process with status 1.
    qel::ScopedEnv leaks_{"LSAN_OPTIONS", "detect_leaks=0"};
    pid_t pid_ = 0;
    std::string endedHow_;
};

// The window takes the geometry asked for; File > Exit ends the process with status 0.
TEST_F(QelWindowProcess, FileExitEndsWithStatusZero) {
    start({"-nologo", "-geometry", "640x480+0+0"});
    const std::string id = window();
    ASSERT_FALSE(id.empty()) << "no main window appeared; " << diagnosis();
    const std::string geometry = xdotool({"getwindowgeometry", id});
    EXPECT_NE(geometry.find("Geometry: 640x480"), std::string::npos) << geometry;
    // File is the menu bar's first title; Exit the last entry of its menu.
    // A menu drops the keys that came before it opened: they are typed until it takes them.
    xdotool({"mousemove", "--window", id, "12", "8", "click", "1"});
    int status = -1;
    for (int tries = 0; tries < 20 && status == -1 && qel::findVisibleWindow("^Xo Qel$"); ++tries) {
        xdotool({"key", "--window", id, "Up", "Return"});
        status = ended(5);
    }
    // Once the window has gone the process is ending, which a sanitizer build on a busy
    // machine can take many seconds to do.
    if (status == -1) status = ended(1200);
    EXPECT_EQ(status, 0) << diagnosis();
}

// The program named on the command line opens in the Main window: the title names it.
TEST_F(QelWindowProcess, OpensTheProgramNamedOnTheCommandLine) {
    start({"-nologo", "-geometry", "640x480+0+0", qel::programPath()});
    EXPECT_FALSE(window("^Xo Qel - drawnprogram.qel$").empty()) << "no window titled with the program; " << diagnosis();
}

// A program named on the command line whose interface is not configured is asked about as
// when it is opened from the File menu: the caution's OK, then "Select Interface", whose
// one entry is the serial interface of the configuration, open it.
TEST_F(QelWindowProcess, ACommandLineProgramWhoseInterfaceIsMissingOpensOnTheOneChosen) {
    const std::string io = folder_.write("qel.io", "(sysconfig\n (iodevice \"dvm\"\n  (type Serial)\n  (channel 9)\n))\n");
    start({"-nologo", "-geometry", "640x480+0+0", "-qelio" + io, qel::intfOpsProgramPath()});
    const std::string id = window();
    ASSERT_FALSE(id.empty()) << "no main window appeared; " << diagnosis();
    // Drawn and still, the window waits for an answer: the program is not open yet.
    ASSERT_FALSE(drawnPicture(id).empty()) << "nothing was drawn; " << diagnosis();
    EXPECT_EQ(qel::findVisibleWindow("^Xo Qel - intfops.qel$"), 0u) << "opened without asking";
    // A key typed before a dialog is up is lost: each is typed until the title names the program.
    bool opened = false;
    for (int tries = 0; tries < 60 && !opened; ++tries) {
        xdotool({"key", "--window", id, "Return"});
        for (int i = 0; i < 10 && !opened; ++i) {
            opened = qel::findVisibleWindow("^Xo Qel - intfops.qel$") != 0;
            if (!opened) ::usleep(100000);
        }
    }
    EXPECT_TRUE(opened) << "the program did not open; " << diagnosis();
    EXPECT_EQ(ended(1), -1) << diagnosis();
}

// A Message Box in a run without the editor's window opens the screen for its pop-up: a
// click on one of its buttons fires that button's output, and with nobody answering the
// time-out fires "Timeout". The program prints which output fired.
TEST_F(QelWindowProcess, MessageBoxOfARunWithoutTheEditorAsksOnTheScreen) {
    struct Point {
        const char* x;
        const char* y;
    };
    // The pop-up's buttons where the program places it in the window.
    const Point ok{"227", "275"}, cancel{"284", "275"};
    struct Case {
        const char* runner;
        std::vector<std::string> args;
        std::optional<Point> click;
        const char* printed;
    };
    const std::vector<Case> cases{
        {qel::qelrunPath(), {}, ok, "chose OK 1\n"},
        {qel::qelPath(), {"-r"}, cancel, "chose Cancel 1\n"},
        {qel::qelrunPath(), {}, std::nullopt, "timed out 1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.runner) + (c.click ? std::string(" clicking at ") + c.click->x : " unanswered"));
        std::vector<std::string> args = c.args;
        args.emplace_back(qel::askingProgramPath());
        start(args, c.runner);
        // The screen opened for a pop-up has no title.
        const std::string id = window("^qel$", qel::WindowField::windowClass);
        ASSERT_FALSE(id.empty()) << "no window appeared for the pop-up; " << diagnosis();
        int status = -1;
        if (c.click) {
            // A click that came before the pop-up stood is clicked again.
            for (int tries = 0; tries < 20 && status == -1 && qel::findVisibleWindow("^qel$", qel::WindowField::windowClass);
                 ++tries) {
                xdotool({"mousemove", "--window", id, c.click->x, c.click->y, "click", "1"});
                status = ended(10);
            }
        }
        // The time-out, or the end of a process whose pop-up has gone (see above).
        if (status == -1) status = ended(1200);
        EXPECT_EQ(status, 0) << diagnosis();
        EXPECT_EQ(printed(), c.printed);
    }
}

// An Input dialog asks for an integer from 0 to 10: a typed 12 is refused with a message
// box and the pop-up stays; after it, a typed 7 leaves on "Value" and the program prints it.
TEST_F(QelWindowProcess, InputDialogTakesOnlyAnAcceptedValue) {
    start({qel::askingValueProgramPath()}, qel::qelrunPath());
    const std::string id = window("^qel$", qel::WindowField::windowClass);
    ASSERT_FALSE(id.empty()) << "no window appeared for the pop-up; " << diagnosis();
    const std::vector<std::uint32_t> asking = drawnPicture(id);
    ASSERT_FALSE(asking.empty()) << "the pop-up was not drawn; " << diagnosis();
    // The field starts with its default value selected: typing replaces it.
    xdotool({"type", "--window", id, "--delay", "100", "12"});
    xdotool({"key", "--window", id, "Return"});
    // The refusal box over the pop-up changes far more pixels than the field's new text does;
    // keys sent once part of it shows go to it.
    constexpr std::size_t boxPixels = 2000;
    const auto refused = [&](const std::vector<std::uint32_t>& now) { return qel::differingPixels(asking, now) > boxPixels; };
    ASSERT_TRUE(pictureBecomes(id, refused)) << "no refusal box appeared; " << diagnosis();
    EXPECT_EQ(ended(1), -1) << "a refused value must not end the pop-up; " << diagnosis();
    // Return closes the refusal box; the focus is back in the field, its text selected, before
    // the pop-up is drawn again.
    xdotool({"key", "--window", id, "Return"});
    const auto asksAgain = [&](const std::vector<std::uint32_t>& now) { return !refused(now); };
    ASSERT_TRUE(pictureBecomes(id, asksAgain)) << "the refusal box did not close; " << diagnosis();
    xdotool({"type", "--window", id, "--delay", "100", "7"});
    xdotool({"key", "--window", id, "Return"});
    EXPECT_EQ(ended(1200), 0) << diagnosis();
    EXPECT_EQ(printed(), "value 7\n");
}

// A Message Box whose message area the program colours red is drawn so, in a run without
// the editor's window: by a colour's name, by a colour of the program's own (its Colors
// block, read before the pop-up's screen opened), or with the message area at its default
// and the program's Colors block pointing that default at its colour. Unanswered, its
// time-out ends the run.
TEST_F(QelWindowProcess, AMessageBoxIsDrawnInItsOwnColours) {
    const std::string named = qel::fileText(qel::redMessageProgramPath());
    const auto variant = [&](const char* colors, const char* background) {
        std::string text = named;
        text.insert(text.find("(device 0 ROOTCONTEXT"), colors);
        const std::string key = "\t(messageBGColor \"Red\")\n";
        return text.replace(text.find(key), key.size(), background);
    };
    const struct {
        const char* what;
        std::string program;
    } cases[] = {
        {"a named colour", named},
        {"the program's colour", variant("(Colors\n (Custom \"Alarm\" 255 0 0)\n)\n", "\t(messageBGColor \"Alarm\")\n")},
        {"the default, pointed at the program's colour",
         variant("(Colors\n (Custom \"Alarm\" 255 0 0)\n (Property \"Dialog Box\" \"Alarm\")\n)\n", "")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        start({folder_.write("message.qel", c.program)}, qel::qelrunPath());
        const std::string id = window("^qel$", qel::WindowField::windowClass);
        ASSERT_FALSE(id.empty()) << "no window appeared for the pop-up; " << diagnosis();
        // The message area is far larger than this; nothing else on the screen is red.
        constexpr std::ptrdiff_t areaPixels = 2000;
        const auto redArea = [&](const std::vector<std::uint32_t>& now) {
            return std::ranges::count(now, std::uint32_t{0xFF0000}) > areaPixels;
        };
        EXPECT_TRUE(pictureBecomes(id, redArea)) << "no red message area; " << diagnosis();
        EXPECT_EQ(ended(1200), 0) << diagnosis();
    }
}

// An Input dialog whose prompt font is large, in a run without the editor's window: its
// prompt and entry field are drawn in that font, so the pop-up is far larger than the same
// one in the default font. Each pop-up takes a typed 7.
TEST_F(QelWindowProcess, AnInputDialogsChosenFontReachesARunWithoutTheEditor) {
    std::vector<std::ptrdiff_t> popupPixels;
    for (const char* program : {qel::askingValueProgramPath(), qel::bigPromptProgramPath()}) {
        SCOPED_TRACE(program);
        start({program}, qel::qelrunPath());
        const std::string id = window("^qel$", qel::WindowField::windowClass);
        ASSERT_FALSE(id.empty()) << "no window appeared for the pop-up; " << diagnosis();
        const std::vector<std::uint32_t> asking = drawnPicture(id);
        ASSERT_FALSE(asking.empty()) << "the pop-up was not drawn; " << diagnosis();
        // The pop-up is all that is not the white screen behind it.
        popupPixels.push_back(std::ssize(asking) - std::ranges::count(asking, std::uint32_t{0xFFFFFF}));
        xdotool({"type", "--window", id, "--delay", "100", "7"});
        xdotool({"key", "--window", id, "Return"});
        EXPECT_EQ(ended(1200), 0) << diagnosis();
        EXPECT_EQ(printed(), "value 7\n");
    }
    ASSERT_EQ(popupPixels.size(), 2u);
    EXPECT_GT(popupPixels[1], 2 * popupPixels[0]);
}

// The example voltmeter's Panel Driver, its panel open, against the simulator's voltmeter on
// a serial line: a range chosen with the pointer from the list its field opens is sent to
// the instrument.
TEST_F(QelWindowProcess, ARangeChosenOnADriversPanelIsSentToTheInstrument) {
    qel::SimProcess sim(qel::qelsimPath(),
                        {folder_.write("dvm.qelsim", "(instrument \"dvm\" (idn \"Simulated,DVM-1,0001,1.0\") (serial)\n"
                                                     "  (setting \"VOLT:RANG\" \"10\" (allowed \"0.1\" \"1\" \"10\" \"100\"))\n"
                                                     "  (setting \"TRIG:SOUR\" \"IMM\" (allowed \"IMM\" \"BUS\" \"EXT\"))\n"
                                                     "  (command \"INIT\") (command \"*RST\") (command \"*CLS\")\n"
                                                     "  (query \"MEAS:VOLT?\" \"+1.23450000E+00\"))\n")});
    ASSERT_TRUE(sim.ready()) << sim.readyLine();
    ASSERT_EQ(run({qel::xoidcPath(), "-o", folder_.path(), std::string(qel::driversDir()) + "/dmm.id"}), 0);
    const qel::ScopedEnv units("QEL_TARQ_UNITS", folder_.write("tarq.units", "9 COM1 serial " + sim.value("pty.dvm") + "\n").c_str());
    const qel::ScopedEnv libraries("LD_LIBRARY_PATH", qel::tarqFolder());
    const std::string io = folder_.write("qel.io", "(sysconfig\n (iodevice \"dvm\"\n  (type Serial)\n  (channel 9)\n  (timeout 5)\n"
                                                   "  (idFileName \"" + folder_.file("dmm.cid") + "\")))\n");
    start({"-nologo", "-geometry", "640x480+0+0", "-qelio" + io, qel::panelProgramPath()});
    const std::string id = window("^Xo Qel - dvmpanel.qel$");
    ASSERT_FALSE(id.empty()) << "no window titled with the program; " << diagnosis();
    const std::vector<std::uint32_t> shown = drawnPicture(id);
    ASSERT_FALSE(shown.empty()) << "the panel was not drawn; " << diagnosis();
    // The range field at the panel's foot opens the list of ranges: "1 V" is its second
    // line, above the dialog's OK.
    constexpr std::size_t dialogPixels = 2000;
    const auto asking = [&](const std::vector<std::uint32_t>& now) { return qel::differingPixels(shown, now) > dialogPixels; };
    bool opened = false;
    for (int tries = 0; tries < 10 && !opened; ++tries) {
        xdotool({"mousemove", "--window", id, "70", "266", "click", "1"});
        opened = pictureBecomes(id, asking);
    }
    ASSERT_TRUE(opened) << "the range field opened no list; " << diagnosis();
    xdotool({"mousemove", "--window", id, "110", "320", "click", "1"});
    xdotool({"mousemove", "--window", id, "138", "377", "click", "1"});
    const std::string sent = "serial dvm in - \"VOLT:RANG 1\\n\"";
    std::string transcript;
    for (int i = 0; i < 600 && transcript.find(sent) == std::string::npos; ++i) {
        transcript = sim.control("transcript");
        ::usleep(100000);
    }
    EXPECT_NE(transcript.find(sent), std::string::npos) << transcript << diagnosis();
}

}  // namespace
